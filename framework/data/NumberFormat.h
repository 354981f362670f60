#pragma once

#include <string>
#include <string_view>

namespace Movra::Utils {

// Numeric patterns as the UI writes them: "0", "0.00", "0.0#", "#0.000".
// Digits come from the value's shortest decimal form at 15 significant digits
// for doubles (7 for floats), and halves round away from zero, so 0.125 with
// "0.00" gives "0.13" and 999.99 with "0" gives "1000".
struct NumberCulture {
    char decimalSeparator = '.';
};

// The culture every formatter uses unless given one; "." by default.
NumberCulture& CurrentCulture();

std::string FormatNumber(double value, std::string_view pattern, const NumberCulture& culture = CurrentCulture());
std::string FormatNumber(float value, std::string_view pattern, const NumberCulture& culture = CurrentCulture());

}  // namespace Movra::Utils
