// Float-to-integer conversion for indices computed from pin values: truncation toward zero that
// saturates at the 32-bit range and takes NaN as 0, so no pin value can overflow an index.
#pragma once

#include <cstdint>

inline int32_t truncateToInt(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}
