// A float's bit pattern, for tests that compare samples to the last bit.
#pragma once

#include <cstdint>
#include <cstring>

namespace ensemble_test {

inline uint32_t bitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace ensemble_test
