// The eight-stage walker that turns the gate and the shape into the envelope, and the idle routine.
#include <cstdint>
#include <limits>

#include "envelope_module.h"

namespace {

constexpr int32_t amplitudeFadeSamples = 1000;
constexpr float amplitudeFadeStep = 0.001f;

}  // namespace

template <bool modulated>
void Module::walk(int32_t offset, int32_t count) {
    const float* const gate = gateIn + offset;
    const float* const modulation = modulationIn + offset;
    float* const out = envelopeOut + offset;

    // Stage numbers the editor never sends are pinned inside the eight stages: a sustain stage outside
    // them means none, an end stage is clamped to 0..7, so no stage index leaves the arrays.
    const int32_t sustain = sustainSeg >= 0 && sustainSeg < stageCount ? sustainSeg : noStage;
    const int32_t end = endSeg < 0 ? 0 : (endSeg >= stageCount ? stageCount - 1 : endSeg);
    const int32_t releaseStage = sustain < end ? sustain + 1 : end;
    const bool inverted = invert != 0;
    const bool holdsLevel = ampMod != 0;
    const int32_t modStage = modulatedSeg;
    const int32_t modType = modulationType;
    const int32_t tail = blockSize();
    bool idleInstalled = isProcessRoutine(&Module::processIdle);

    float level = currentLevel;
    float previous = previousGate;
    int32_t st = stage;
    int32_t hold = holdCounter;
    int32_t ramp = rampCounter;
    int32_t idle = idleCountdown;
    bool run = running;

    for (int32_t i = 0; i < count; ++i) {
        const float g = gate[i];
        if (previous <= 0.0f && g > 0.0f) [[unlikely]] {
            idle = 0;
            st = 0;
            if constexpr (modulated) ramp = 0;
            if (increments[0] == 0.0f) {
                // A flat first stage holds for its own length, not for a counter left over.
                level = levels[0];
                hold = holdCounts[0];
            }
            run = true;
            const int64_t now = currentTime();
            announceOutput(envelopeOutPin, SE_STATE_STREAMING, now + i);
        } else if (g == 0.0f && previous > 0.0f) [[unlikely]] {
            st = releaseStage;
            if (increments[st] == 0.0f) level = levels[st];
            if constexpr (modulated) ramp = 0;
        }
        previous = g;

        if (run) {
            float inc = increments[st];
            // Saturating, so that hours of sustain cannot overflow the counter.
            hold -= hold != std::numeric_limits<int32_t>::min() ? 1 : 0;
            const float target = levels[st];
            const bool done = inc > 0.0f   ? level >= target
                              : inc < 0.0f ? level <= target
                                           : (inc == 0.0f && st != sustain && hold < 0);
            if (done) [[unlikely]] {
                level = target;
                if (st == sustain) {
                    inc = 0.0f;
                } else {
                    ++st;
                    if (st < stageCount) {
                        hold = holdCounts[st];
                        inc = increments[st];
                        if (inc == 0.0f) level = levels[st];
                    }
                    if constexpr (modulated) ramp = 0;
                    if (st > end) {
                        run = false;
                        level = levels[end];
                        idle = tail;
                    }
                }
            }
            if (run) {
                float value = level;
                if constexpr (modulated) {
                    if (st == modStage) {
                        const double m = modulation[i];
                        if (modType == 0) {
                            double depth = m;
                            if (ramp < amplitudeFadeSamples) {
                                ++ramp;
                                depth = static_cast<double>(ramp) * m * static_cast<double>(amplitudeFadeStep);
                            }
                            value = static_cast<float>(static_cast<double>(level) * (1.0 + depth));
                        } else if (modType == 1) {
                            inc = static_cast<float>(static_cast<double>(inc) * (10.0 * m + 1.0));
                        }
                    }
                }
                out[i] = inverted ? 1.0f - value : value;
                level += inc;
                continue;
            }
        }

        // Not running, including the sample on which the envelope finished.
        if (!holdsLevel) level = 0.0f;
        out[i] = level;
        if (idle > 0) --idle;
        if (idle <= 0 && !idleInstalled) [[unlikely]] {
            setProcessRoutine(SE_ROUTINE(Module, processIdle));
            idleInstalled = true;
        }
    }

    currentLevel = level;
    previousGate = previous;
    stage = st;
    holdCounter = hold;
    rampCounter = ramp;
    idleCountdown = idle;
    running = run;
}

void Module::processPlain(int32_t offset, int32_t count) { walk<false>(offset, count); }

void Module::processModulated(int32_t offset, int32_t count) { walk<true>(offset, count); }

void Module::processIdle(int32_t offset, int32_t count) {
    const bool modulated = wantsModulated();
    if (modulated) walk<true>(offset, count);
    else walk<false>(offset, count);
    if (running) {
        installWalker();
        return;
    }
    if (idleCountdown > 0) return;
    const int64_t now = currentTime();
    announceOutput(envelopeOutPin, SE_STATE_ONE_OFF, now);
    allowSuspend();
}
