// The steps of the per-sample rule that every render form shares: crossfade, phase, modulator, tap.
#pragma once

#include <cstdint>

#include "ensemble_constants.h"

namespace ensemble {

// The crossfade position after one On/Off sample. Any value but 0.0 is on (negative ones and NaN too);
// an edge restarts its ramp from its fixed start; the ramps stop at the first value past their end.
inline float nextWetAmount(float wet, float onOff, float previous) {
    const bool on = onOff != 0.0f;
    const bool wasOn = previous != 0.0f;
    if (on) {
        if (!wasOn) return 0.0f + crossfadeStep;
        return wet < 1.0f ? wet + crossfadeStep : wet;
    }
    if (wasOn) return 1.0f - crossfadeStep;
    return wet > 0.0f ? wet - crossfadeStep : wet;
}

// One step of a modulator's phase; a phase of exactly 8000 stays.
inline float advancePhase(float phase, float increment) {
    phase += increment;
    if (phase > tablePeriod) phase -= tablePeriod;
    return phase;
}

// The table read at `phase` (0..8000) with linear interpolation. At 8000 the fraction is 0 and the
// guard entry after the table, equal to entry 8000, adds exactly nothing.
inline float modulatorValue(const float* table, float phase) {
    const auto j = static_cast<int32_t>(phase);
    const float f = phase - static_cast<float>(j);
    return table[j] + f * (table[j + 1] - table[j]);
}

// Where a voice reads the line: the written slot minus the centre delay plus the swing, wrapped once.
inline float readPosition(float modulator, float depth, float writeMinusBase) {
    float p = modulator * depth + writeMinusBase;
    if (p < 0.0f) p += lineLengthF;
    return p;
}

// The tap at a position outside 0..128 (see tapValue): taken round the line as often as needed.
float tapOutsideLine(const float* line, float position);

// The line read at `position` with linear interpolation, slot 127 leading to slot 0.
inline float tapValue(const float* line, float position) {
    if (!(position >= 0.0f && position < lineLengthF)) return tapOutsideLine(line, position);
    const auto k = static_cast<int32_t>(position);
    const float g = position - static_cast<float>(k);
    return line[k] + g * (line[(k + 1) & (lineLength - 1)] - line[k]);
}

// The output sample: the dry input faded against the ensemble sum.
inline float mixOutput(float input, float ensembleSum, float wet) {
    return (1.0f - wet) * input + ensembleSum * wet * ensembleOutputGain;
}

}  // namespace ensemble

namespace ensemble {

// Step 4 of the rule for one sample while the ensemble runs: the line takes the input, each voice
// moves its phase and reads the line, and the taps are added to the input in voice order.
inline float runningSample(float input, float* line, int32_t& writeIndex, float* phases,
                           const float* increments, float baseDelay, const float* table) {
    line[writeIndex] = input * lineInputGain;
    const float writeMinusBase = static_cast<float>(writeIndex) - baseDelay;
    float sum = input;
    for (int32_t v = 0; v < voiceCount; ++v) {
        phases[v] = advancePhase(phases[v], increments[v]);
        const float m = modulatorValue(table, phases[v]);
        sum += tapValue(line, readPosition(m, voiceDepths[v], writeMinusBase));
    }
    writeIndex = (writeIndex + 1) & (lineLength - 1);
    return sum;
}

}  // namespace ensemble
