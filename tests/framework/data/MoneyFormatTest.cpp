/*
 * Pins down the text that the money and number formatters and the string helpers return, mostly
 * through tables of input and expected output. The double and integer overloads of the short money
 * format have separate tables because they treat the quotient differently: one cuts it, the other
 * rounds it. One test changes the shared decimal separator and puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/data/GameStrings.h"
#include "framework/data/NumberFormat.h"
#include "framework/data/StringUtils.h"

using Movra::Utils::GameStrings;
using Movra::Utils::StringUtils;

namespace {

// The type of the value field picks the overload under test: double here, int32_t in IntCase.
struct DoubleCase {
    double value;
    const char* expected;
};
struct IntCase {
    int32_t value;
    const char* expected;
};

}  // namespace

// Values under 1000, negative ones included, go through the given pattern, so 999.99 with "0"
// becomes "1000" without a suffix. From 1000 up three digits are kept and the rest is cut: 999999
// / 1000 = 999.999 gives "999 k".
TEST(GameStrings, ShortMoneyFromDoubles) {
    const DoubleCase cases[] = {
        // The documented examples.
        {0, "0"}, {999.99, "1000"}, {-5000, "-5000"}, {1000, "1.00 k"}, {1234, "1.23 k"}, {12345, "12.3 k"},
        {123456, "123 k"}, {999999, "999 k"}, {999999.9, "0.99 m"}, {1000000, "1.00 m"}, {1500000, "1.50 m"},
        {2500000000.0, "2.50 bil"}, {1e12, "1.00 tri"},
        // Around each power of 1000: just below counts as the power when the
        // single-precision logarithm reaches it, and the quotient is cut.
        {999, "999"}, {1001, "1.00 k"}, {1000001, "1.00 m"},
        {999999999, "0.99 bil"}, {1e9, "1.00 bil"}, {1e9 + 1, "1.00 bil"},
        {1e12 - 1, "0.99 tri"}, {1e12 + 1, "1.00 tri"},
        {1e15 - 1, "0.99 qua"}, {1e15, "1.00 qua"}, {1e15 + 1, "1.00 qua"},
        {1999, "1.99 k"}, {-1e9, "-1000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(GameStrings::GetMoneyShortVariant(c.value, "0"), c.expected) << c.value;
}

// The same amounts can differ from the double overload: 1999 / 1000 = 1.999 rounds to "2.00 k"
// here but is cut to "1.99 k" there. The unit is chosen before rounding, so 999999 gives "1000 k"
// and not "1.00 m".
TEST(GameStrings, ShortMoneyFromIntegersRoundsTheQuotient) {
    const IntCase cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1.00 k"}, {1001, "1.00 k"}, {1999, "2.00 k"}, {1234, "1.23 k"},
        {12345, "12.3 k"}, {999999, "1000 k"}, {1000000, "1.00 m"}, {1000001, "1.00 m"}, {1500000, "1.50 m"},
        // 999999999 is 1e9 once it is a float.
        {999999999, "1.00 bil"}, {1000000000, "1.00 bil"}, {1000000001, "1.00 bil"}, {-5000, "-5000"},
    };
    for (const auto& c : cases) EXPECT_EQ(GameStrings::GetMoneyShortVariant(c.value, "0"), c.expected) << c.value;
}

TEST(GameStrings, MagnitudeNamesAndCulture) {
    EXPECT_EQ(GameStrings::NUMBERS_NAMES[9], "nonillion");
    EXPECT_EQ(GameStrings::NUMBERS_NAMES[100], "centillion");
    // 2e30 is 2 times 1000 to the power 10; the suffix is the first three letters of "nonillion".
    EXPECT_EQ(GameStrings::GetMoneyShortVariant(2e30, "0"), "2.00 non");
    EXPECT_EQ(GameStrings::GetMoneyShortVariant(12.5, "0.00"), "12.50");

    // This reference changes the setting the formatter reads, so the point must be put back for
    // later tests. The EXPECT checks let the test go on to that line after a mismatch.
    auto& culture = Movra::Utils::CurrentCulture();
    culture.decimalSeparator = ',';
    EXPECT_EQ(GameStrings::GetMoneyShortVariant(1234.0, "0"), "1,23 k");
    EXPECT_EQ(GameStrings::GetMoneyShortVariant(123456.0, "0"), "123 k");
    culture.decimalSeparator = '.';
}

// 1.005 is stored in binary as slightly less than 1.005 and must still give "1.01". A result that
// rounds to zero loses its minus sign, "#" drops a digit that is not needed, and "00" pads with a
// leading zero.
TEST(NumberFormat, PatternsRoundHalvesAwayFromZero) {
    using Movra::Utils::FormatNumber;
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {0.125, "0.00", "0.13"}, {-0.125, "0.00", "-0.13"}, {2.5, "0", "3"},   {-2.5, "0", "-3"},
        {1.005, "0.00", "1.01"}, {-0.001, "0", "0"},         {7, "0.00", "7.00"}, {1.5, "0.##", "1.5"},
        {99.999, "0.00", "100.00"}, {0.5, "00", "01"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
}

TEST(StringUtils, SimpleFormatterAndStringHelpers) {
    EXPECT_EQ(StringUtils::ToFormatedValue(int32_t{999}), "999");
    EXPECT_EQ(StringUtils::ToFormatedValue(int32_t{1000}), "1.00K");
    EXPECT_EQ(StringUtils::ToFormatedValue(int64_t{1500000}), "1.50M");
    // The unit is fixed before rounding: 999.999 becomes "1000.00K" and does not move up to
    // "1.00M".
    EXPECT_EQ(StringUtils::ToFormatedValue(int32_t{999999}), "1000.00K");
    EXPECT_EQ(StringUtils::ToFormatedValue(1999.9), "2.00K");  // cut to 1999 first
    EXPECT_EQ(StringUtils::ToFormatedValue(int32_t{-5}), "-5");

    // In a run of capitals the last one starts the next word, so "HTMLParser" splits before the
    // "P".
    EXPECT_EQ(StringUtils::PascalToKebabCase("HTMLParser"), "html-parser");
    EXPECT_EQ(StringUtils::PascalToKebabCase("PlayerDataModel"), "player-data-model");
    EXPECT_EQ(StringUtils::PascalToKebabCase("already"), "already");
    EXPECT_EQ(StringUtils::PascalToKebabCase(""), "");

    EXPECT_EQ(StringUtils::ReplaceSubstr("Hello world", 6, 11, "there"), "Hello there");
    EXPECT_EQ(StringUtils::ReplaceSubstr("abc", 1, 99, "X"), "aX");  // clamped, not a crash
    using Movra::Utils::StringComparison;
    // Matching is case-sensitive unless the caller asks otherwise, and text without the suffix or
    // prefix comes back unchanged.
    EXPECT_EQ(StringUtils::RemoveSuffix("Panel.prefab", ".PREFAB", StringComparison::OrdinalIgnoreCase), "Panel");
    EXPECT_EQ(StringUtils::RemoveSuffix("Panel.prefab", ".PREFAB"), "Panel.prefab");
    EXPECT_EQ(StringUtils::RemovePrefix("m_levels", "m_"), "levels");
    EXPECT_EQ(StringUtils::RemovePrefix("m", "m_"), "m");
}
