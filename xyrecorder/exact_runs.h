// Runs of one float added again and again, worked out in closed form and equal to the chain of
// additions to the last bit, so that the recorder's counter needs no sample-to-sample chain.
#pragma once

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
    const double estimate =
        std::ceil((static_cast<double>(limit) - static_cast<double>(counter)) / static_cast<double>(step));
    int32_t k =
        estimate < 1.0 ? 1 : (estimate > static_cast<double>(most) ? most : static_cast<int32_t>(estimate));
    // The division may be a step off either way; the sums themselves are exact.
    while (k > 1 && counter + static_cast<float>(k - 1) * step >= limit) --k;
    while (k < most && counter + static_cast<float>(k) * step < limit) ++k;
    return k;
}

// Adds `increment` to `counter` until it reaches `limit` (at most `most` times), as a loop of additions
// would; answers the additions made. Runs inside a binade go in one step each.
inline int32_t countUpTo(float& counter, float increment, float limit, int32_t most) {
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

}  // namespace exact_runs
