// Random numbers for validate from the generator's own words. std::mt19937_64's sequence is fixed by the
// C++ standard, but the standard distributions are not: each standard library maps the words to values
// its own way. These mappings are ours, so a seed gives the same checks on every library and platform.
#pragma once

#include <cstdint>
#include <random>
#include <type_traits>

// A whole number from `low` to `high`, both included, every value equally likely (words that would
// favour some values are drawn again).
template <class T>
T drawInteger(std::mt19937_64& random, T low, T high) {
    static_assert(std::is_integral_v<T>);
    const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low);
    if (span == UINT64_MAX) return static_cast<T>(random());
    const uint64_t count = span + 1;
    const uint64_t unusable = (0 - count) % count;  // 2^64 mod count: the words of an incomplete round
    for (;;) {
        const uint64_t word = random();
        if (word >= unusable) return static_cast<T>(static_cast<uint64_t>(low) + word % count);
    }
}

// A float from `low` up to `high`: the top 24 bits of a word as a fraction of 2^24, scaled.
inline float drawUniform(std::mt19937_64& random, float low, float high) {
    const float fraction = static_cast<float>(random() >> 40) * 0x1p-24f;
    return low + fraction * (high - low);
}
