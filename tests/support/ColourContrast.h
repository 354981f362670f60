/*
 * Turns hex colours into numbers and computes their contrast ratio. Luminance ignores alpha, so a
 * translucent colour has to go through Over first.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

// WCAG contrast of authored colours ("#rrggbb" or "#rrggbbaa").
namespace TestSupport {

using Rgba = std::array<double, 4>;

inline Rgba ParseColour(const std::string& hex) {
    EXPECT_TRUE(hex.size() == 7 || hex.size() == 9) << hex;
    Rgba out{0, 0, 0, 1};
    // "#ff000080" gives about {1, 0, 0, 0.502}; with seven characters the loop ends before alpha,
    // which stays 1.
    for (size_t i = 0; i * 2 + 1 < hex.size() && i < 4; ++i) out[i] = std::stoi(hex.substr(1 + i * 2, 2), nullptr, 16) / 255.0;
    return out;
}

// `top` drawn over the opaque `below`.
inline Rgba Over(const Rgba& top, const Rgba& below) {
    Rgba out{0, 0, 0, 1};
    for (int i = 0; i < 3; ++i) out[i] = top[i] * top[3] + below[i] * (1.0 - top[3]);
    return out;
}

inline double Luminance(const Rgba& c) {
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c[0]) + 0.7152 * linear(c[1]) + 0.0722 * linear(c[2]);
}

inline double Contrast(const Rgba& a, const Rgba& b) {
    const double la = Luminance(a), lb = Luminance(b);
    // The lighter goes on top, so argument order does not matter: black and white give 1.05 / 0.05
    // = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace TestSupport
