// The eight-stage walker that turns the gate and the shape into the envelope, and the idle routine.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// Watches a stretch of gate samples for an edge. A sample with the same bits as the one before has
// none, so the full test runs only where the gate changes, and the previous gate is always exactly the
// last sample taken.
class GateWatch {
public:
    explicit GateWatch(float previous) : previous_(previous), bits_(std::bit_cast<uint32_t>(previous)) {}
    // Whether the sample at `at` is an edge after the previous gate; when it is not, it becomes the
    // previous gate. Read as bits first, so that the usual sample costs one integer comparison.
    bool edgeAt(const float* at) {
        uint32_t bits;
        std::memcpy(&bits, at, sizeof bits);
        if (bits == bits_) [[likely]]
            return false;
        const float g = *at;
        if (isGateEdge(previous_, g)) return true;
        previous_ = g;
        bits_ = bits;
        return false;
    }
    float previous() const { return previous_; }

private:
    float previous_;
    uint32_t bits_;
};

// Runs samples [i, end) on which the gate has no edge and the stage is not done: each writes the
// level and steps it. `notDone` is the stage's own test. Returns the first sample it did not run.
template <bool inverted, class NotDone>
int32_t rampStretch(const float* gate, float* out, int32_t i, int32_t end, float& previous, float& level,
                    float inc, NotDone notDone) {
    GateWatch watch(previous);
    float l = level;
    for (; i < end; ++i) {
        if (watch.edgeAt(gate + i) || !notDone(l)) break;
        out[i] = inverted ? 1.0f - l : l;
        l += inc;
    }
    previous = watch.previous();
    // Only the last step can leave the float range (the stage test fails after it): stop it there, as
    // the per-sample step does.
    level = std::isinf(l) ? std::copysign(largestFloat, l) : l;
    return i;
}

// Writes `shown` to samples [i, end) up to the first gate edge; returns the first sample not written.
int32_t holdStretch(const float* gate, float* out, int32_t i, int32_t end, float& previous, float shown) {
    GateWatch watch(previous);
    for (; i < end && !watch.edgeAt(gate + i); ++i) out[i] = shown;
    previous = watch.previous();
    return i;
}

}  // namespace

Module::StageBounds Module::boundsOf(int16_t sustainPin, int16_t endPin) {
    // Stage numbers the editor never sends are pinned inside the eight stages: a sustain stage outside
    // them means none, an end stage is clamped to 0..7, so no stage index leaves the arrays.
    StageBounds b;
    b.sustainPin = sustainPin;
    b.endPin = endPin;
    b.sustain = sustainPin >= 0 && sustainPin < stageCount ? sustainPin : noStage;
    b.end = endPin < 0 ? 0 : (endPin >= stageCount ? stageCount - 1 : endPin);
    b.release = b.sustain < b.end ? b.sustain + 1 : b.end;
    return b;
}

const Module::StageBounds& Module::stageBounds() {
    // The reference form derives them on every call, so a cache that missed a change shows.
    if (perSampleReference || sustainSeg != bounds_.sustainPin || endSeg != bounds_.endPin)
        bounds_ = boundsOf(sustainSeg, endSeg);
    return bounds_;
}

Module::WalkState Module::savedState() const {
    return {currentLevel, previousGate, stage, holdCounter, rampCounter, idleCountdown, running};
}

void Module::saveState(const WalkState& s) {
    currentLevel = s.level;
    previousGate = s.previous;
    stage = s.stage;
    holdCounter = s.hold;
    rampCounter = s.ramp;
    idleCountdown = s.idle;
    running = s.running;
}

// A stretch from sample i on which the full rule would only move the level; returns where it ends.
template <bool modulated>
int32_t Module::stretch(WalkState& s, const StretchSettings& settings, const float* gate, float* out,
                        int32_t i, int32_t count, bool idleInstalled) {
    const int32_t sustain = settings.sustain;
    const bool inverted = settings.inverted;
    if (s.running) {
        if (modulated && s.stage == settings.modulatedStage) return i;
        const float inc = increments[s.stage];
        const float target = levels[s.stage];
        int32_t limit = count;
        int32_t next;
        if (s.stage == sustain && ((inc > 0.0f && s.level >= target) || (inc < 0.0f && s.level <= target))) {
            // Held at a sustain stage that ramped to its level: every sample is done again and shows the
            // target; the step after it is 0.
            next = holdStretch(gate, out, i, count, s.previous, inverted ? 1.0f - target : target);
            if (next > i) s.level = target + 0.0f;
            s.hold = saturatingSubtract(s.hold, next - i);
            return next;
        }
        if (inc == 0.0f && s.stage != sustain) {
            // A flat stage is done on the sample where the counter falls below 0.
            if (s.hold <= 0) return i;
            if (s.hold < count - i) limit = i + s.hold;
        }
        auto below = [target](float l) { return l < target; };
        auto above = [target](float l) { return l > target; };
        auto always = [](float) { return true; };
        if (inc > 0.0f) {
            next = inverted ? rampStretch<true>(gate, out, i, limit, s.previous, s.level, inc, below)
                            : rampStretch<false>(gate, out, i, limit, s.previous, s.level, inc, below);
        } else if (inc < 0.0f) {
            next = inverted ? rampStretch<true>(gate, out, i, limit, s.previous, s.level, inc, above)
                            : rampStretch<false>(gate, out, i, limit, s.previous, s.level, inc, above);
        } else if (inc == 0.0f) {
            next = inverted ? rampStretch<true>(gate, out, i, limit, s.previous, s.level, inc, always)
                            : rampStretch<false>(gate, out, i, limit, s.previous, s.level, inc, always);
        } else {
            return i;
        }
        s.hold = saturatingSubtract(s.hold, next - i);
        return next;
    }
    // Not running: the output holds, the tail counts down until the idle routine takes over.
    int32_t limit = count;
    if (!idleInstalled) {
        if (s.idle <= 1) return i;
        if (s.idle - 1 < count - i) limit = i + s.idle - 1;
    }
    const float shown = settings.holdsLevel ? s.level : 0.0f;
    const int32_t j = holdStretch(gate, out, i, limit, s.previous, shown);
    if (j > i) s.level = shown;
    s.idle = s.idle > j - i ? s.idle - (j - i) : 0;
    return j;
}

// The samples from i on, in the full rule where a stretch cannot run them: gate edges, stage ends, the
// modulated stage. Out of line, so that a call that one stretch covers carries none of its set-up.
template <bool modulated>
void Module::walkFrom(int32_t offset, int32_t i, int32_t count) {
    const float* const gate = gateIn + offset;
    const float* const modulation = modulationIn + offset;
    float* const out = envelopeOut + offset;
    const StageBounds bounds = bounds_;
    const int32_t sustain = bounds.sustain;
    const int32_t end = bounds.end;
    const bool inverted = invert != 0;
    const bool holdsLevel = ampMod != 0;
    const int32_t modStage = modulatedSeg;
    const int32_t modType = modulationType;
    const int32_t tail = blockSize();
    bool idleInstalled = isProcessRoutine(&Module::processIdle);
    const StretchSettings settings{sustain, modStage, inverted, holdsLevel};
    // A local copy, so that the stores to the output cannot make the compiler reload it.
    WalkState s = savedState();

    // The full rule for sample i.
    auto fullSample = [&](int32_t i) {
        const float g = gate[i];
        if (s.previous <= 0.0f && g > 0.0f) {
            s.idle = 0;
            s.stage = 0;
            if constexpr (modulated) s.ramp = 0;
            if (increments[0] == 0.0f) {
                // A flat first stage holds for its own length, not for a counter left over.
                s.level = levels[0];
                s.hold = holdCounts[0];
            }
            s.running = true;
            const int64_t now = currentTime();
            announceOutput(envelopeOutPin, SE_STATE_STREAMING, now + i);
        } else if (g == 0.0f && s.previous > 0.0f) {
            s.stage = bounds.release;
            if (increments[s.stage] == 0.0f) {
                // A flat release stage holds for its own length, as a flat first stage does.
                s.level = levels[s.stage];
                s.hold = holdCounts[s.stage];
            }
            if constexpr (modulated) s.ramp = 0;
        }
        s.previous = g;

        if (s.running) {
            float inc = increments[s.stage];
            // Saturating, so that hours of sustain cannot overflow the counter.
            s.hold = saturatingSubtract(s.hold, 1);
            const float target = levels[s.stage];
            const bool done = inc > 0.0f   ? s.level >= target
                              : inc < 0.0f ? s.level <= target
                                           : (inc == 0.0f && s.stage != sustain && s.hold < 0);
            if (done) {
                s.level = target;
                if (s.stage == sustain) {
                    inc = 0.0f;
                } else {
                    ++s.stage;
                    if (s.stage < stageCount) {
                        s.hold = holdCounts[s.stage];
                        inc = increments[s.stage];
                        if (inc == 0.0f) s.level = levels[s.stage];
                    }
                    if constexpr (modulated) s.ramp = 0;
                    if (s.stage > end) {
                        s.running = false;
                        s.level = levels[end];
                        s.idle = tail;
                    }
                }
            }
            if (s.running) {
                float value = s.level;
                if constexpr (modulated) {
                    if (s.stage == modStage) {
                        const double m = modulation[i];
                        if (modType == 0) {
                            // The depth fades in over the stage's first samples; the counter stops there.
                            double depth = m;
                            if (s.ramp < amplitudeFadeSamples) {
                                ++s.ramp;
                                depth =
                                    static_cast<double>(s.ramp) * m * static_cast<double>(amplitudeFadeStep);
                            }
                            value = saturateToFloat(static_cast<double>(s.level) * (1.0 + depth));
                        } else if (modType == 1) {
                            inc = saturateToFloat(static_cast<double>(inc) * (10.0 * m + 1.0));
                        }
                    }
                }
                out[i] = inverted ? 1.0f - value : value;
                s.level = steppedLevel(s.level, inc);
                return;
            }
        }

        // Not running, including the sample on which the envelope finished.
        if (!holdsLevel) s.level = 0.0f;
        out[i] = s.level;
        if (s.idle > 0) --s.idle;
        if (s.idle <= 0 && !idleInstalled) {
            setProcessRoutine(SE_ROUTINE(Module, processIdle));
            idleInstalled = true;
        }
    };

    if (perSampleReference) {
        for (; i < count; ++i) fullSample(i);
    } else {
        while (i < count) {
            fullSample(i++);
            if (i < count) i = stretch<modulated>(s, settings, gate, out, i, count, idleInstalled);
        }
    }
    saveState(s);
}

// The walker runs stretches of samples on which only the level moves in tight loops, and every other
// sample (gate edges, stage ends, the modulated stage) through the full per-sample rule, so that both
// give the same result to the last bit. A call that one stretch covers, the usual one in small blocks,
// runs nothing else.
template <bool modulated>
void Module::walk(int32_t offset, int32_t count) {
    // A host that gave no buffer for a pin (too few pins, or a null address) gets nothing rendered.
    if (gateIn == nullptr || modulationIn == nullptr || envelopeOut == nullptr) return;
    const StageBounds& bounds = stageBounds();
    WalkState s = savedState();
    int32_t i = 0;
    if (!perSampleReference) {
        const StretchSettings settings{bounds.sustain, modulatedSeg, invert != 0, ampMod != 0};
        // Only the hold after the envelope has finished asks which routine runs.
        const bool idleInstalled = !s.running && isProcessRoutine(&Module::processIdle);
        i = stretch<modulated>(s, settings, gateIn + offset, envelopeOut + offset, 0, count, idleInstalled);
    }
    saveState(s);
    if (i < count) walkFrom<modulated>(offset, i, count);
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
