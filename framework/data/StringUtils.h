#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Movra::Utils {

enum class StringComparison { Ordinal, OrdinalIgnoreCase };

class StringUtils {
public:
    static constexpr int64_t C_MILLION = 1000000;
    static constexpr int64_t C_THOUSAND = 1000;

    // "1.50M", "1.00K" or the plain integer.
    static std::string ToFormatedValue(int32_t value);
    static std::string ToFormatedValue(int64_t value);
    static std::string ToFormatedValue(double value);  // cut toward zero first

    // Removes [startIndex, endIndex) and inserts newString at startIndex.
    // Indexes outside the string are clamped to it.
    static std::string ReplaceSubstr(std::string_view s, int startIndex, int endIndex, std::string_view newString);
    static std::string RemoveSuffix(std::string_view s, std::string_view suffix,
                                    StringComparison comparison = StringComparison::Ordinal);
    static std::string RemovePrefix(std::string_view s, std::string_view prefix,
                                    StringComparison comparison = StringComparison::Ordinal);
    // "HTMLParser" -> "html-parser", "PlayerData" -> "player-data".
    static std::string PascalToKebabCase(std::string_view s);
};

}  // namespace Movra::Utils
