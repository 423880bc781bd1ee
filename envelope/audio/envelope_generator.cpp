// The eight-stage walker that turns the gate and the shape into the envelope, and the idle routine.
#include <cmath>
#include <cstdint>
#include <limits>

#include "envelope_module.h"

namespace {

constexpr int32_t amplitudeFadeSamples = 1000;
constexpr float amplitudeFadeStep = 0.001f;

}  // namespace

namespace {

bool isGateEdge(float previous, float g) {
    return (previous <= 0.0f && g > 0.0f) || (g == 0.0f && previous > 0.0f);
}

constexpr float largestFloat = std::numeric_limits<float>::max();

// A modulated product beyond the float range stops at the largest float instead of becoming infinite.
float saturateToFloat(double value) {
    if (value > largestFloat) return largestFloat;
    if (value < -largestFloat) return -largestFloat;
    return static_cast<float>(value);
}

// One step of the level. A step past the float range (a ramp overshooting a target near it, or a rate
// that runs the level away) stops at the largest float, so no later edge or output ever sees infinity.
float steppedLevel(float level, float inc) {
    const float next = level + inc;
    return std::isinf(next) ? std::copysign(largestFloat, next) : next;
}

int32_t saturatingSubtract(int32_t counter, int32_t n) {
    const int64_t result = static_cast<int64_t>(counter) - n;
    return result < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                        : static_cast<int32_t>(result);
}

// Runs samples [i, end) on which the gate has no edge and the stage is not done: each writes the
// level and steps it. `notDone` is the stage's own test. Returns the first sample it did not run.
template <bool inverted, class NotDone>
int32_t rampStretch(const float* gate, float* out, int32_t i, int32_t end, float& previous, float& level,
                    float inc, NotDone notDone) {
    float p = previous;
    float l = level;
    for (; i < end; ++i) {
        const float g = gate[i];
        if (isGateEdge(p, g) || !notDone(l)) break;
        p = g;
        out[i] = inverted ? 1.0f - l : l;
        l += inc;
    }
    previous = p;
    // Only the last step can leave the float range (the stage test fails after it): stop it there, as
    // the per-sample step does.
    level = std::isinf(l) ? std::copysign(largestFloat, l) : l;
    return i;
}

}  // namespace

// The walker runs stretches of samples on which only the level moves in tight loops, and every other
// sample (gate edges, stage ends, the modulated stage) through the full per-sample rule, so that both
// give the same result to the last bit.
template <bool modulated>
void Module::walk(int32_t offset, int32_t count) {
    // A host that gave no buffer for a pin (too few pins, or a null address) gets nothing rendered.
    if (gateIn == nullptr || modulationIn == nullptr || envelopeOut == nullptr) return;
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

    // The full rule for sample i.
    auto fullSample = [&](int32_t i) {
        const float g = gate[i];
        if (previous <= 0.0f && g > 0.0f) {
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
        } else if (g == 0.0f && previous > 0.0f) {
            st = releaseStage;
            if (increments[st] == 0.0f) {
                // A flat release stage holds for its own length, as a flat first stage does.
                level = levels[st];
                hold = holdCounts[st];
            }
            if constexpr (modulated) ramp = 0;
        }
        previous = g;

        if (run) {
            float inc = increments[st];
            // Saturating, so that hours of sustain cannot overflow the counter.
            hold = saturatingSubtract(hold, 1);
            const float target = levels[st];
            const bool done = inc > 0.0f   ? level >= target
                              : inc < 0.0f ? level <= target
                                           : (inc == 0.0f && st != sustain && hold < 0);
            if (done) {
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
                            // The depth fades in over the stage's first samples; the counter stops there.
                            double depth = m;
                            if (ramp < amplitudeFadeSamples) {
                                ++ramp;
                                depth =
                                    static_cast<double>(ramp) * m * static_cast<double>(amplitudeFadeStep);
                            }
                            value = saturateToFloat(static_cast<double>(level) * (1.0 + depth));
                        } else if (modType == 1) {
                            inc = saturateToFloat(static_cast<double>(inc) * (10.0 * m + 1.0));
                        }
                    }
                }
                out[i] = inverted ? 1.0f - value : value;
                level = steppedLevel(level, inc);
                return;
            }
        }

        // Not running, including the sample on which the envelope finished.
        if (!holdsLevel) level = 0.0f;
        out[i] = level;
        if (idle > 0) --idle;
        if (idle <= 0 && !idleInstalled) {
            setProcessRoutine(SE_ROUTINE(Module, processIdle));
            idleInstalled = true;
        }
    };

    // A stretch from sample i on which the full rule would only move the level; returns where it ends.
    auto stretch = [&](int32_t i) -> int32_t {
        if (run) {
            if (modulated && st == modStage) return i;
            const float inc = increments[st];
            const float target = levels[st];
            int32_t limit = count;
            int32_t next;
            if (st == sustain && ((inc > 0.0f && level >= target) || (inc < 0.0f && level <= target))) {
                // Held at a sustain stage that ramped to its level: every sample is done again and
                // shows the target; the step after it is 0.
                const float shown = inverted ? 1.0f - target : target;
                float p = previous;
                next = i;
                for (; next < count; ++next) {
                    const float g = gate[next];
                    if (isGateEdge(p, g)) break;
                    p = g;
                    out[next] = shown;
                }
                previous = p;
                if (next > i) level = target + 0.0f;
                hold = saturatingSubtract(hold, next - i);
                return next;
            }
            if (inc == 0.0f && st != sustain) {
                // A flat stage is done on the sample where the counter falls below 0.
                if (hold <= 0) return i;
                if (hold < count - i) limit = i + hold;
            }
            auto below = [target](float l) { return l < target; };
            auto above = [target](float l) { return l > target; };
            auto always = [](float) { return true; };
            if (inc > 0.0f) {
                next = inverted ? rampStretch<true>(gate, out, i, limit, previous, level, inc, below)
                                : rampStretch<false>(gate, out, i, limit, previous, level, inc, below);
            } else if (inc < 0.0f) {
                next = inverted ? rampStretch<true>(gate, out, i, limit, previous, level, inc, above)
                                : rampStretch<false>(gate, out, i, limit, previous, level, inc, above);
            } else if (inc == 0.0f) {
                next = inverted ? rampStretch<true>(gate, out, i, limit, previous, level, inc, always)
                                : rampStretch<false>(gate, out, i, limit, previous, level, inc, always);
            } else {
                return i;
            }
            hold = saturatingSubtract(hold, next - i);
            return next;
        }
        // Not running: the output holds, the tail counts down until the idle routine takes over.
        int32_t limit = count;
        if (!idleInstalled) {
            if (idle <= 1) return i;
            if (idle - 1 < count - i) limit = i + idle - 1;
        }
        const float shown = holdsLevel ? level : 0.0f;
        float p = previous;
        int32_t j = i;
        for (; j < limit; ++j) {
            const float g = gate[j];
            if (isGateEdge(p, g)) break;
            p = g;
            out[j] = shown;
        }
        previous = p;
        if (j > i) level = shown;
        idle = idle > j - i ? idle - (j - i) : 0;
        return j;
    };

    if (perSampleReference) {
        for (int32_t i = 0; i < count; ++i) fullSample(i);
    } else {
        for (int32_t i = 0; i < count;) {
            i = stretch(i);
            if (i < count) fullSample(i++);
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

void Module::processPlain(int32_t offset, int32_t count) {
    walk<false>(offset, count);
}

void Module::processModulated(int32_t offset, int32_t count) {
    walk<true>(offset, count);
}

void Module::processIdle(int32_t offset, int32_t count) {
    const bool modulated = wantsModulated();
    if (modulated)
        walk<true>(offset, count);
    else
        walk<false>(offset, count);
    if (running) {
        installWalker();
        return;
    }
    if (idleCountdown > 0) return;
    const int64_t now = currentTime();
    announceOutput(envelopeOutPin, SE_STATE_ONE_OFF, now);
    allowSuspend();
}
