/*
 * Shortens a money amount to a mantissa of about three digits plus an abbreviated magnitude name.
 * Both overloads find the power of 1000, divide by it, format with two decimals and let Finish cut
 * the text and add the name. Amounts below 1000, negatives, NaN and infinity take the caller's
 * default format instead.
 */
#include "framework/data/GameStrings.h"

#include <cmath>
#include <limits>

#include "framework/data/NumberFormat.h"

namespace Movra::Utils {

// Position carries the meaning, so inserting or removing an entry renames every later magnitude.
const std::array<std::string_view, 101> GameStrings::NUMBERS_NAMES = {
    "k", "m", "billion", "trillion", "quadrillion", "quintillion", "sextillion", "septillion", "octillion",
    "nonillion", "decillion", "undecillion", "dodecillion", "tredecillion", "Quattuordecillion", "quindecillion",
    "seksdetsillionion", "septemdecillion", "octodecillion", "new million", "vigintillion", "unvigintillion",
    "duovigintillion", "trevigintillion", "quattuorvigintillion", "quinvigintillion", "sexvigintillion",
    "septenvigintillion", "octovigintillion", "novemvigintillion", "trigintillion", "untrigintillion",
    "duotrigintillion", "trestrigintillion", "quattuortrigintillion", "quintrigintillion", "sextrigintillion",
    "septentrigintillion", "octotrigintillion", "novemtrigintillion", "quadragintillion", "unquadragintillion",
    "duoquadragintillion", "trequadragintillion", "quattuorquadragintillion", "quinquadragintillion",
    "sexquadragintillion", "septenquadragintillion", "octoquadragintillion", "novemquadragintillion",
    "quinquagintillion", "unquinquagintillion", "duoquinquagintillion", "trequinquagintillion",
    "quattuorquinquagintillion", "quinquinquagintillion", "sexquinquagintillion", "septenquinquagintillion",
    "octoquinquagintillion", "novemquinquagintillion", "sexagintillion", "unsexagintillion", "duosexagintillion",
    "tresexagintillion", "quattuorsexagintillion", "quinsexagintillion", "sexsexagintillion",
    "septensexagintillion", "octosexagintillion", "novemsexagintillion", "septuagintillion", "unseptuagintillion",
    "duoseptuagintillion", "treseptuagintillion", "quattuorseptuagintillion", "quinseptuagintillion",
    "sexseptuagintillion", "septenseptuagintillion", "octoseptuagintillion", "novemseptuagintillion",
    "octogintillion", "unoctogintillion", "duooctogintillion", "treoctogintillion", "quattuoroctogintillion",
    "quinoctogintillion", "sexoctogintillion", "septoctogintillion", "octooctogintillion", "novemoctogintillion",
    "nonagintillion", "unnonagintillion", "duononagintillion", "trenonagintillion", "quattuornonagintillion",
    "quinnonagintillion", "sexnonagintillion", "septennonagintillion", "octononagintillion",
    "novemnonagintillion", "centillion",
};

namespace {

// floor(log1000(value)) with the logarithm rounded to single precision first,
// so exact powers land on their own exponent. Values with no logarithm
// (negative, NaN) give 0.
int MagnitudeOf(double value) {
    double log = std::log(value) / std::log(1000.0);
    if (std::isnan(log)) return 0;
    // A quotient such as 4.9999999999 becomes 5 here; flooring the double would give 4.
    float rounded = static_cast<float>(log);
    // Zero has a logarithm of minus infinity, which must not reach the integer cast.
    if (!std::isfinite(rounded)) return 0;
    return static_cast<int>(std::floor(rounded));
}

// Steps 6 to 9 shared by both forms: cut the mantissa text to four characters
// with a separator or three without, trim separators, add the magnitude name.
std::string Finish(std::string s, int magnitude) {
    // Decided before the cut: "12.34" becomes "12.3", and "123.45" becomes "123.", whose trailing
    // separator is trimmed below. Only '.' and ',' count, so the culture's separator must be one
    // of them.
    bool hasSeparator = s.find_first_of(".,") != std::string::npos;
    if (hasSeparator) {
        if (s.size() >= 5) s.resize(4);
    } else if (s.size() >= 4) {
        s.resize(3);
    }
    size_t first = s.find_first_not_of(".,");
    size_t last = s.find_last_not_of(".,");
    s = first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
    // Beyond the last name there is nothing to say; keep the largest one.
    size_t index = static_cast<size_t>(std::min(magnitude, static_cast<int>(GameStrings::NUMBERS_NAMES.size()))) - 1;
    // Needs a magnitude of at least 1, which both callers ensure by returning early. The largest
    // doubles reach magnitude 102 and are capped to index 100.
    std::string_view name = GameStrings::NUMBERS_NAMES[index];
    // Shortened names are not unique: "quintillion" and "quindecillion" both show "qui".
    if (name.size() > 3) name = name.substr(0, 3);
    return s + " " + std::string(name);
}

}  // namespace

std::string GameStrings::GetMoneyShortVariant(double value, std::string_view defaultFormat) {
    if (std::fabs(value) < std::numeric_limits<float>::denorm_min()) return FormatNumber(value, defaultFormat);
    int p = MagnitudeOf(value);
    if (p <= 0) return FormatNumber(value, defaultFormat);
    double m = value / std::pow(1000.0, p);
    // Truncates so that formatting cannot round up: 999999 gives 999.999, then 999.99, and ends as
    // "999 k" instead of "1000 k".
    m = std::trunc(m * 100.0) * 0.01;
    return Finish(FormatNumber(m, "0.00"), p);
}

std::string GameStrings::GetMoneyShortVariant(int32_t value, std::string_view defaultFormat) {
    if (value == 0) return FormatNumber(0.0, defaultFormat);
    int p = MagnitudeOf(static_cast<double>(static_cast<float>(value)));
    if (p <= 0) return FormatNumber(static_cast<double>(value), defaultFormat);
    float m = static_cast<float>(value) / static_cast<float>(std::pow(1000.0, p));
    return Finish(FormatNumber(m, "0.00"), p);
}

}  // namespace Movra::Utils
