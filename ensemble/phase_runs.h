// A modulator's phases over a run of samples without the sample-to-sample chain of additions, equal
// to the per-sample rule's to the last bit.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "engine_steps.h"

namespace ensemble {

// While a phase stays inside one binade [2^(e-1), 2^e) every float there is a multiple of the same
// ulp u, so adding the increment rounds to the same step each time (unless the increment's remainder
// against u is exactly u/2, a tie that rounds to even and so alternates). Phases then follow
// phase + n * step exactly, and n * step is itself exact. This returns how many samples from `phase`
// that closed form covers (at most `most`), stopping before the binade's end and before a wrap past
// 8000; 0 when it does not apply and the next sample must take the per-sample step.
inline int32_t stepsInBinade(float phase, float increment, int32_t most, float& step) {
    if (!(phase >= FLT_MIN) || !(increment >= 0.0f)) return 0;
    // The binade's bottom is the phase with its mantissa bits cleared; its ulp is 2^-23 of that.
    uint32_t bits = 0;
    std::memcpy(&bits, &phase, sizeof bits);
    bits &= 0xFF800000u;
    float bottom = 0.0f;
    std::memcpy(&bottom, &bits, sizeof bottom);
    const double ulp = static_cast<double>(bottom) * 0x1p-23;
    const double top = static_cast<double>(bottom) * 2.0;
    const double last =
        top - ulp < static_cast<double>(tablePeriod) ? top - ulp : static_cast<double>(tablePeriod);
    step = (phase + increment) - phase;
    if (__builtin_fabs(static_cast<double>(increment) - static_cast<double>(step)) == ulp * 0.5) return 0;
    if (step == 0.0f) return most;
    // Usually the whole run fits (sums of a few multiples of the ulp are exact in double). Otherwise:
    // both sides are whole numbers of ulps, so the quotient truncates to the exact count.
    if (static_cast<double>(phase) + static_cast<double>(most) * static_cast<double>(step) <= last)
        return most;
    const double room = (last - static_cast<double>(phase)) / static_cast<double>(step);
    if (!(room >= 1.0)) return 0;
    return room < static_cast<double>(most) ? static_cast<int32_t>(room) : most;
}

// Whether stepsInBinade would cover all `most` samples for each of the four voices at once (their
// phases and increments), with each voice's step in `steps`: the same operations on all four in
// vectors, so that a run's usual set-up is one pass instead of four.
inline bool allVoicesInBinade(const float* phases, const float* increments, int32_t most, float* steps) {
    static_assert(voiceCount == 4);
    using Floats = float __attribute__((vector_size(16)));
    using Bits = uint32_t __attribute__((vector_size(16)));
    using Doubles = double __attribute__((vector_size(32)));
    using Wide = int64_t __attribute__((vector_size(32)));
    Floats phase;
    Floats increment;
    std::memcpy(&phase, phases, sizeof phase);
    std::memcpy(&increment, increments, sizeof increment);
    Bits bits;
    std::memcpy(&bits, &phase, sizeof bits);
    bits &= 0xFF800000u;
    Floats bottomF;
    std::memcpy(&bottomF, &bits, sizeof bottomF);
    const Doubles bottom = __builtin_convertvector(bottomF, Doubles);
    const Doubles ulp = bottom * 0x1p-23;
    const Doubles top = bottom * 2.0;
    const Doubles period = Doubles{} + static_cast<double>(tablePeriod);
    const Doubles last = top - ulp < period ? top - ulp : period;
    const Floats step = (phase + increment) - phase;
    const Doubles stepD = __builtin_convertvector(step, Doubles);
    const Doubles incrementD = __builtin_convertvector(increment, Doubles);
    const Doubles half = ulp * 0.5;
    const Wide tie = (incrementD - stepD == half) | (stepD - incrementD == half);
    const Wide fits = __builtin_convertvector(phase, Doubles) + static_cast<double>(most) * stepD <= last;
    const Wide valid = __builtin_convertvector((phase >= FLT_MIN) & (increment >= 0.0f), Wide);
    // A step of 0 fits too: a phase is never past its binade's last value.
    const Wide ok = valid & ~tie & fits;
    std::memcpy(steps, &step, sizeof step);
    return (ok[0] & ok[1] & ok[2] & ok[3]) != 0;
}

// The longest run fillPhases takes.
constexpr int32_t longestPhaseRun = 64;

// 1, 2, 3, ... as floats, for the closed form's multiples of the step.
struct StepCounts {
    float n[longestPhaseRun];
    constexpr StepCounts() : n() {
        for (int32_t i = 0; i < longestPhaseRun; ++i) n[i] = static_cast<float>(i + 1);
    }
};
inline constexpr StepCounts stepCounts{};

// Writes the phases of the next `length` samples (at most longestPhaseRun) to `phases` and returns the last
// one, exactly as `length` calls of advancePhase would.
__attribute__((always_inline)) inline float fillPhases(float phase, float increment, float* phases,
                                                       int32_t length) {
    for (int32_t k = 0; k < length;) {
        float step = 0.0f;
        const int32_t n = stepsInBinade(phase, increment, length - k, step);
        if (n == 0) {
            phase = advancePhase(phase, increment);
            phases[k++] = phase;
            continue;
        }
        for (int32_t i = 0; i < n; ++i) phases[k + i] = phase + stepCounts.n[i] * step;
        k += n;
        phase = phases[k - 1];
    }
    return phase;
}

}  // namespace ensemble
