/*
 * Formats numbers by printing them in scientific notation at a fixed count of significant digits,
 * then placing the point, rounding and trimming on the digit characters themselves. FormatNumber
 * picks 15 digits for doubles and 7 for floats. The default culture is one shared mutable object,
 * so changing it affects later calls that pass none.
 */
#include "framework/data/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Movra::Utils {

namespace {

struct Pattern {
    int minIntegerDigits = 1;
    int minDecimals = 0;
    int maxDecimals = 0;
};

// Counts only '0' and '#': "0.0#" gives one integer digit, at least one decimal and at most two.
// Other characters are ignored, as is '#' before the point.
Pattern ParsePattern(std::string_view pattern) {
    Pattern p;
    auto dot = pattern.find('.');
    std::string_view integer = pattern.substr(0, dot);
    int zeros = 0;
    for (char c : integer)
        if (c == '0') ++zeros;
    p.minIntegerDigits = zeros;
    if (dot != std::string_view::npos) {
        for (char c : pattern.substr(dot + 1)) {
            if (c == '0') {
                ++p.minDecimals;
                ++p.maxDecimals;
            } else if (c == '#') {
                ++p.maxDecimals;
            }
        }
    }
    return p;
}

// Formats |value| (already reduced to `significant` digits) with the pattern.
std::string Format(double value, int significant, std::string_view patternText, const NumberCulture& culture) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    const Pattern pattern = ParsePattern(patternText);
    const bool negative = std::signbit(value) && value != 0.0;

    // Decimal digits of the value as the platform would print them.
    char buffer[64];
    // This first rounding hides binary error: 1.005 is stored slightly low but prints as
    // 1.00500000000000, so "0.00" gives "1.01".
    std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, std::fabs(value));
    std::string digits;
    const char* c = buffer;
    // Collecting digits alone keeps the C locale's decimal separator out of the result.
    for (; *c && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9') digits.push_back(*c);
    int exponent = *c == 'e' ? std::atoi(c + 1) : 0;
    // digits[0] has weight 10^exponent. Place the decimal point: integer part
    // has exponent+1 digits.
    int pointPosition = exponent + 1;  // digits before the point (may be <= 0)
    if (pointPosition <= 0) {
        // For 0.00125 the exponent is -3, so three zeros go in front and the point follows the
        // first.
        digits.insert(0, static_cast<size_t>(-pointPosition + 1), '0');
        pointPosition = 1;
    }
    if (static_cast<int>(digits.size()) < pointPosition)
        digits.append(static_cast<size_t>(pointPosition - static_cast<int>(digits.size())), '0');

    // Round half away from zero at maxDecimals.
    const int keep = pointPosition + pattern.maxDecimals;
    if (static_cast<int>(digits.size()) > keep) {
        bool roundUp = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (roundUp) {
            // Carries leftwards through nines. 999.99 with "0" keeps "999", turns it into "000",
            // runs off the front and gains a '1', giving "1000".
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[static_cast<size_t>(i)] == '9') {
                    digits[static_cast<size_t>(i)] = '0';
                } else {
                    ++digits[static_cast<size_t>(i)];
                    break;
                }
            }
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++pointPosition;
            }
        }
    }
    std::string integer = digits.substr(0, static_cast<size_t>(pointPosition));
    std::string fraction = digits.substr(static_cast<size_t>(pointPosition));
    // Pads to the maximum first, then drops optional zeros down to the minimum: 12.5 with "0.0#"
    // goes from "50" to "5".
    fraction.append(static_cast<size_t>(std::max(0, pattern.maxDecimals - static_cast<int>(fraction.size()))), '0');
    while (static_cast<int>(fraction.size()) > pattern.minDecimals && fraction.back() == '0') fraction.pop_back();

    size_t firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? "" : integer.substr(firstNonZero);
    if (static_cast<int>(integer.size()) < pattern.minIntegerDigits)
        integer.insert(0, static_cast<size_t>(pattern.minIntegerDigits - static_cast<int>(integer.size())), '0');

    // A negative that rounds to zero loses its sign: -0.001 with "0.00" gives "0.00".
    bool allZero = integer.find_first_not_of('0') == std::string::npos &&
                   fraction.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !allZero) ? "-" : "";
    out += integer;
    if (!fraction.empty()) {
        out.push_back(culture.decimalSeparator);
        out += fraction;
    }
    // Zero with a pattern such as "#" leaves no digits at all.
    if (out.empty() || out == "-") out += "0";
    return out;
}

}  // namespace

NumberCulture& CurrentCulture() {
    static NumberCulture culture;
    return culture;
}

std::string FormatNumber(double value, std::string_view pattern, const NumberCulture& culture) {
    return Format(value, 15, pattern, culture);
}

std::string FormatNumber(float value, std::string_view pattern, const NumberCulture& culture) {
    // At 15 digits the widened 0.1f would show its binary tail, 0.100000001490116; seven digits
    // give 0.1000000.
    return Format(static_cast<double>(value), 7, pattern, culture);
}

}  // namespace Movra::Utils
