#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Movra::Utils {

// Short forms of large money amounts: "1.23 k", "12.3 k", "123 k", "2.50 bil".
class GameStrings {
public:
    // Entry p - 1 names the magnitude 1000^p; only the first three letters show.
    static const std::array<std::string_view, 101> NUMBERS_NAMES;

    static std::string GetMoneyShortVariant(double value, std::string_view defaultFormat);
    static std::string GetMoneyShortVariant(int32_t value, std::string_view defaultFormat);
};

}  // namespace Movra::Utils
