// Runs of one float added again and again, worked out in closed form and equal to the chain of
// additions to the last bit, so that the recorder's counter needs no sample-to-sample chain.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace exact_runs {

// Inside one binade every float is a whole number of the same ulp u. While a value and every sum
// after it stay an ulp clear of the binade's ends (same sign, same exponent), adding `increment`
// rounds each time to the value plus `step`, the increment rounded to a whole number of ulps (unless
// the increment lies exactly half an ulp off one, a tie that alternates). The k-th sum is then
// value + k * step, and k * step is exact. Returns how many additions (at most `most`) that closed
// form covers; 0 when the next addition must be made on its own.
inline int32_t exactAdditions(float value, float increment, int32_t most, float& step) {
    const float magnitude = std::fabs(value);
    if (!(magnitude >= FLT_MIN) || !std::isfinite(magnitude) || !std::isfinite(increment) || most < 1)
        return 0;
    uint32_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    bits &= 0x7F800000u;
    float bottom = 0.0f;
    std::memcpy(&bottom, &bits, sizeof bottom);
    const double ulp = static_cast<double>(bottom) * 0x1p-23;
    step = (value + increment) - value;
    if (std::fabs(static_cast<double>(increment) - static_cast<double>(step)) == ulp * 0.5) return 0;
    if (step == 0.0f) return most;
    // Magnitudes move by the step, up or down according to the value's sign.
    const double low = static_cast<double>(bottom) + ulp;
    const double high = 2.0 * static_cast<double>(bottom) - ulp;
    const double move = value < 0.0f ? -static_cast<double>(step) : static_cast<double>(step);
    const double last = static_cast<double>(magnitude) + static_cast<double>(most) * move;
    if (last >= low && last <= high) return most;
    const double room = move > 0.0 ? (high - static_cast<double>(magnitude)) / move
                                   : (static_cast<double>(magnitude) - low) / -move;
    if (!(room >= 1.0)) return 0;
    return room < static_cast<double>(most) ? static_cast<int32_t>(room) : most;
}

// For a counter at `counter` (below `limit`) that follows counter + k * step exactly for k up to `most`:
// the first k from 1 to `most` at which it reaches `limit`, or `most` when it does not by then.
inline int32_t additionsToReach(float counter, float step, float limit, int32_t most) {
    if (!(step > 0.0f)) return most;
    // The usual case in a small block: the last sum is still below the limit. A sum that reaches it
    // may round, but never back below a limit it has passed; `most` is a whole float up to 2^24.
    if (most <= 0x1000000 && counter + static_cast<float>(most) * step < limit) return most;
    const double estimate =
        std::ceil((static_cast<double>(limit) - static_cast<double>(counter)) / static_cast<double>(step));
    int32_t k =
        estimate < 1.0 ? 1 : (estimate > static_cast<double>(most) ? most : static_cast<int32_t>(estimate));
    // The division may be a step off either way; the sums themselves are exact.
    while (k > 1 && counter + static_cast<float>(k - 1) * step >= limit) --k;
    while (k < most && counter + static_cast<float>(k) * step < limit) ++k;
    return k;
}

// The exponent of the lowest set bit of a finite, nonzero float: the value is a whole multiple of
// 2 to that power.
inline int32_t lowestBitExponent(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const auto biased = static_cast<int32_t>((bits >> 23) & 0xFFu);
    const uint32_t mantissa = (bits & 0x7FFFFFu) | (biased == 0 ? 0u : 0x800000u);
    return __builtin_ctz(mantissa) + (biased == 0 ? 1 : biased) - 150;
}

// Whether counting up from `counter` by a positive `increment` until `limit` is passed rounds at no
// addition: both are whole multiples of one power of two u and every sum, and every multiple of the
// increment up to it, stays below 2^24 u, where every multiple of u is a float. A counter of whole samples
// counting by 1 is the usual case.
inline bool countsExactly(float counter, float increment, float limit) {
    if (!(increment > 0.0f) || !std::isfinite(increment) || !std::isfinite(counter) || !std::isfinite(limit))
        return false;
    int32_t e = lowestBitExponent(increment);
    if (counter != 0.0f) e = std::min(e, lowestBitExponent(counter));
    // Bounds every sum and every multiple k * increment up to it.
    const double reach = std::fabs(static_cast<double>(counter)) + std::fabs(static_cast<double>(limit)) +
                         static_cast<double>(increment);
    // 2^(e + 24) built from its bits (e + 24 lies between -125 and 128): no library call.
    const uint64_t powerBits = static_cast<uint64_t>(e + 24 + 1023) << 52;
    double power = 0.0;
    std::memcpy(&power, &powerBits, sizeof power);
    return reach < power;
}

// Adds `increment` to `counter` until it reaches `limit` (at most `most` times), as a loop of additions
// would; answers the additions made. Runs inside a binade go in one step each, and a count that rounds
// nowhere in one step.
inline int32_t countUpTo(float& counter, float increment, float limit, int32_t most) {
    if (most >= 1 && !(counter >= limit) && countsExactly(counter, increment, limit)) {
        const int32_t k = additionsToReach(counter, increment, limit, most);
        counter += static_cast<float>(k) * increment;
        return k;
    }
    int32_t n = 0;
    while (n < most && !(counter >= limit)) {
        float step = 0.0f;
        const int32_t run = exactAdditions(counter, increment, most - n, step);
        if (run == 0) {
            counter += increment;
            ++n;
            continue;
        }
        const int32_t k = additionsToReach(counter, step, limit, run);
        counter += static_cast<float>(k) * step;
        n += k;
    }
    return n;
}

// Writes the sums of `count` additions of `increment` to `value` to `sums` (the k-th sum at k - 1) and
// returns the last, as the loop of additions would. Runs inside a binade have no chain from one sample
// to the next, so they go at the width of the vector unit.
inline float fillSums(float* sums, float value, float increment, int32_t count) {
    for (int32_t k = 0; k < count;) {
        float step = 0.0f;
        const int32_t run = exactAdditions(value, increment, count - k, step);
        if (run == 0) {
            value += increment;
            sums[k++] = value;
            continue;
        }
        float* const to = sums + k;
        for (int32_t j = 0; j < run; ++j) to[j] = value + static_cast<float>(j + 1) * step;
        k += run;
        value = sums[k - 1];
    }
    return value;
}

}  // namespace exact_runs
