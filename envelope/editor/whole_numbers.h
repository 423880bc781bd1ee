// Float-to-integer conversions that cannot overflow: node values from a text or a file may be anything.
#pragma once

#include <cmath>
#include <cstdint>

namespace wholenumber {

// Truncates toward zero, clamped to [-limit, limit]; NaN gives 0.
inline int32_t truncate(double value, double limit = 2147483647.0) {
    if (std::isnan(value)) return 0;
    if (value >= limit) return static_cast<int32_t>(limit);
    if (value <= -limit) return static_cast<int32_t>(-limit);
    return static_cast<int32_t>(value);
}

// Rounds to the nearest integer, halves to the even neighbour, whatever the rounding mode; clamped and
// NaN-safe as truncate.
inline int32_t roundHalfEven(double value, double limit = 2147483647.0) {
    if (std::isnan(value)) return 0;
    if (value >= limit) return static_cast<int32_t>(limit);
    if (value <= -limit) return static_cast<int32_t>(-limit);
    const double below = std::floor(value);
    const double rest = value - below;  // exact for |value| < 2^52
    double result = below;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0)) result += 1.0;
    return static_cast<int32_t>(result);
}

}  // namespace wholenumber
