/*
 * Formats numbers for display and edits short strings, with each function returning a new string
 * and keeping no state. The number overloads funnel into the 64-bit one, which picks the M, K or
 * plain form. The prefix and suffix removers share one comparison helper and return the input
 * unchanged when nothing matches.
 */
#include "framework/data/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "framework/data/NumberFormat.h"

namespace Movra::Utils {

namespace {

bool Equal(std::string_view a, std::string_view b, StringComparison comparison) {
    // Equal sizes are settled first, so the loop can index both views with one counter.
    if (a.size() != b.size()) return false;
    if (comparison == StringComparison::Ordinal) return a == b;
    // The casts to unsigned char are needed because std::tolower is undefined for negative char
    // values other than EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

std::string StringUtils::ToFormatedValue(int32_t value) { return ToFormatedValue(static_cast<int64_t>(value)); }

std::string StringUtils::ToFormatedValue(double value) {
    // NaN passes through std::clamp unchanged, and casting it to an integer is undefined.
    if (std::isnan(value)) return "0";
    double cut = std::trunc(value);
    // The largest int64_t rounds up to 2^63 as a double, which no longer fits the integer.
    // Subtracting 1024 gives the next double below it, so the cast stays in range.
    cut = std::clamp(cut, static_cast<double>(std::numeric_limits<int64_t>::min()),
                     static_cast<double>(std::numeric_limits<int64_t>::max()) - 1024.0);
    return ToFormatedValue(static_cast<int64_t>(cut));
}

std::string StringUtils::ToFormatedValue(int64_t value) {
    // 1500000 gives 1.5 in the first test and becomes "1.50M"; 999 fails both tests and is printed
    // as it is.
    const float f = static_cast<float>(value);
    if (f / static_cast<float>(C_MILLION) >= 1.0f) return FormatNumber(f / static_cast<float>(C_MILLION), "0.00") + "M";
    if (f / static_cast<float>(C_THOUSAND) >= 1.0f) return FormatNumber(f / static_cast<float>(C_THOUSAND), "0.00") + "K";
    return std::to_string(value);
}

std::string StringUtils::ReplaceSubstr(std::string_view s, int startIndex, int endIndex, std::string_view newString) {
    const int size = static_cast<int>(s.size());
    const int start = std::clamp(startIndex, 0, size);
    // The lower bound is start, so an end before the start removes nothing: "abcd" with 3, 1 and
    // "X" gives "abcXd".
    const int end = std::clamp(endIndex, start, size);
    std::string out(s.substr(0, static_cast<size_t>(start)));
    out += newString;
    out += s.substr(static_cast<size_t>(end));
    return out;
}

std::string StringUtils::RemoveSuffix(std::string_view s, std::string_view suffix, StringComparison comparison) {
    // The size test must come first, because the unsigned subtraction would wrap for a suffix
    // longer than the string.
    if (suffix.size() <= s.size() && Equal(s.substr(s.size() - suffix.size()), suffix, comparison))
        return std::string(s.substr(0, s.size() - suffix.size()));
    return std::string(s);
}

std::string StringUtils::RemovePrefix(std::string_view s, std::string_view prefix, StringComparison comparison) {
    if (prefix.size() <= s.size() && Equal(s.substr(0, prefix.size()), prefix, comparison))
        return std::string(s.substr(prefix.size()));
    return std::string(s);
}

std::string StringUtils::PascalToKebabCase(std::string_view s) {
    if (s.empty()) return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    // Neighbours are read from the input, not from the output being built. In "getURL" only the U
    // follows a lower-case letter, so the result is "get-url".
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // A capital that starts a capitalised word, or one right after a lower-case letter.
        bool startsWord = i > 0 && IsUpper(c) &&
                          ((i + 1 < s.size() && IsLower(s[i + 1])) || IsLower(s[i - 1]));
        if (startsWord) out.push_back('-');
        out.push_back(c);
    }
    size_t first = out.find_first_not_of(" \t\r\n");
    size_t last = out.find_last_not_of(" \t\r\n");
    // A string of whitespace alone has no first position, and substr would throw on npos.
    out = first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace Movra::Utils
