// The steady stretches against the plain per-sample rule: over random scripts of button presses, pin
// changes, tempo changes and inputs that move, rest and turn NaN, both forms give the same samples bit
// for bit, the same host calls at the same clocks and the same state, in any block size.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>

#include "recorder_fixture.h"

namespace {

using namespace recorder_test;

struct Step {
    int64_t sample;
    std::function<void(RecorderHost&)> action;
};

struct Script {
    float rate;
    int64_t length;
    std::vector<std::pair<float, float>> inputs;
    std::vector<Step> steps;  // by sample
};

Script randomScript(uint32_t seed, float rate, int64_t length) {
    std::mt19937 random(seed);
    auto uniform = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    auto below = [&](int64_t n) { return std::uniform_int_distribution<int64_t>(0, n - 1)(random); };
    Script script{rate, length, {}, {}};
    // Inputs in segments: still at one point, moving, or NaN.
    while (static_cast<int64_t>(script.inputs.size()) < length) {
        const int64_t segment = 1 + below(rate < 2000 ? 300 : 60000);
        const int64_t kind = below(10);
        const float x = uniform(-1, 1), y = uniform(-1, 1);
        for (int64_t i = 0; i < segment; ++i) {
            if (kind < 5)
                script.inputs.push_back({x, y});
            else if (kind < 9)
                script.inputs.push_back({uniform(-1, 1), uniform(-1, 1)});
            else
                script.inputs.push_back({std::numeric_limits<float>::quiet_NaN(), y});
        }
    }
    script.inputs.resize(static_cast<size_t>(length));
    const int64_t steps = 20 + below(40);
    for (int64_t k = 0; k < steps; ++k) {
        const int64_t at = below(length);
        switch (below(10)) {
            case 0:
            case 1:
                script.steps.push_back({at, [](RecorderHost& r) { r.press(record); }});
                break;
            case 2:
                script.steps.push_back({at, [](RecorderHost& r) { r.press(play); }});
                break;
            case 3: {
                const bool on = below(2) == 0;
                script.steps.push_back({at, [on](RecorderHost& r) { r.set(startRecOnMove, on); }});
                break;
            }
            case 4: {
                const bool on = below(2) == 0;
                script.steps.push_back({at, [on](RecorderHost& r) { r.set(loop, on); }});
                break;
            }
            case 5: {
                // Half the time a whole speed: 5 at the recording's tempo plays at exactly one point
                // period a point, the counter counting whole samples.
                const float value = below(2) == 0 ? static_cast<float>(below(11)) : uniform(-1, 11);
                script.steps.push_back({at, [value](RecorderHost& r) { r.set(speed, value); }});
                break;
            }
            case 6: {
                const float a = uniform(-2, 12), b = uniform(-2, 12);
                script.steps.push_back({at, [a, b](RecorderHost& r) {
                                            r.set(startAdj, a);
                                            r.set(endAdj, b);
                                        }});
                break;
            }
            case 7: {
                const auto beats = static_cast<int16_t>(1 + below(8));
                script.steps.push_back({at, [beats](RecorderHost& r) { r.set(beatsToStop, beats); }});
                break;
            }
            case 8: {
                const double tempo = below(2) == 0 ? 120.0 : uniform(40, 300);
                script.steps.push_back({at, [tempo](RecorderHost& r) { r.host.tempo = tempo; }});
                break;
            }
            default: {
                const int32_t state = below(2) == 0 ? SE_STATE_STREAMING : SE_STATE_ONE_OFF;
                script.steps.push_back({at, [state](RecorderHost& r) { r.host.pinState(0, state); }});
                break;
            }
        }
    }
    std::stable_sort(script.steps.begin(), script.steps.end(),
                     [](const Step& a, const Step& b) { return a.sample < b.sample; });
    return script;
}

struct Outcome {
    Frames frames;
    std::vector<FakeHost::Call> calls;
    std::vector<int64_t> state;
};

// Runs the script in blocks, split at every step so it lands on its exact sample, as a host does.
Outcome play(const Script& script, int32_t blockSize, bool reference) {
    RecorderHost r;
    r.start(blockSize, script.rate);
    RecorderModule& m = r.module();
    m.perSampleReference = reference;
    const Input input = [&script](int64_t clock) { return script.inputs[static_cast<size_t>(clock)]; };
    Outcome outcome;
    size_t next = 0;
    while (r.host.clock < script.length) {
        const int64_t blockStart = r.host.clock;
        const auto frames = static_cast<int32_t>(std::min<int64_t>(blockSize, script.length - blockStart));
        for (int32_t offset = 0; offset < frames;) {
            for (; next < script.steps.size() && script.steps[next].sample == r.host.clock; ++next)
                script.steps[next].action(r);
            int32_t end = frames;
            if (next < script.steps.size() && script.steps[next].sample < blockStart + frames)
                end = static_cast<int32_t>(script.steps[next].sample - blockStart);
            r.runBlock(offset, end - offset, input, outcome.frames);
            offset = end;
        }
    }
    outcome.calls = r.host.calls;
    outcome.state = {m.mode,
                     m.lastMode,
                     m.position,
                     m.recordedLength,
                     m.holdCountdown,
                     m.moveCount,
                     m.sameCount,
                     m.startIndex,
                     m.endIndex,
                     bitsOf(m.stepCounter),
                     bitsOf(m.currentX),
                     bitsOf(m.currentY),
                     bitsOf(m.previousX),
                     bitsOf(m.previousY),
                     bitsOf(m.slopeX),
                     bitsOf(m.indicatorLevel)};
    return outcome;
}

void expectSameCalls(const std::vector<FakeHost::Call>& fast, const std::vector<FakeHost::Call>& plain) {
    ASSERT_EQ(fast.size(), plain.size());
    for (size_t k = 0; k < fast.size(); ++k) {
        ASSERT_EQ(fast[k].opcode, plain[k].opcode) << "call " << k;
        ASSERT_EQ(fast[k].clock, plain[k].clock) << "call " << k;
        ASSERT_EQ(fast[k].index, plain[k].index) << "call " << k;
        ASSERT_EQ(fast[k].value, plain[k].value) << "call " << k;
        if (fast[k].opcode == SE_HOST_ANNOUNCE_OUTPUT) {
            ASSERT_EQ(fast[k].pointer, plain[k].pointer) << "call " << k;
        }
    }
}

TEST(RecorderStretch, MatchesThePerSampleFormBitForBit) {
    struct Case {
        float rate;
        int64_t length;
        int scripts;
        int32_t smallestBlock;
    };
    // At 1000 Hz a point is due every 11 samples and the buffer fills in 1474: every path comes up often.
    // At 44.1 kHz points come every 441 samples, so stretches of playback run long.
    const Case cases[] = {{1000.0f, 15000, 10, 1}, {44100.0f, 100000, 8, 7}};
    for (const Case& c : cases) {
        for (int seed = 1; seed <= c.scripts; ++seed) {
            const Script script = randomScript(static_cast<uint32_t>(seed), c.rate, c.length);
            const Outcome plain = play(script, 64, true);
            std::mt19937 random(static_cast<uint32_t>(seed) * 7919u);
            for (int32_t block : {c.smallestBlock, 7, 64, 1024, static_cast<int32_t>(1 + random() % 3000)}) {
                SCOPED_TRACE(::testing::Message()
                             << "rate " << c.rate << " seed " << seed << " block " << block);
                // The hold lasts one block, so the reference runs in the same block size.
                const Outcome reference = block == 64 ? plain : play(script, block, true);
                const Outcome fast = play(script, block, false);
                ASSERT_EQ(bitsOf(fast.frames.x), bitsOf(reference.frames.x));
                ASSERT_EQ(bitsOf(fast.frames.y), bitsOf(reference.frames.y));
                ASSERT_EQ(bitsOf(fast.frames.rec), bitsOf(reference.frames.rec));
                expectSameCalls(fast.calls, reference.calls);
                ASSERT_EQ(fast.state, reference.state);
            }
        }
    }
}

// Calls of 1 to 40 samples with the host tempo (0, -0, NaN and infinity among its values), Speed and
// Beats to Stop changing between them. The engine keeps m and L from block to block while their inputs
// stay the same; the per-sample form makes them on every block, so a change the fast form missed shows.
TEST(RecorderStretch, MatchesThePerSampleFormWhenTheTempoChangesBetweenSmallCalls) {
    const double tempos[] = {120.0,
                             60.0,
                             0.0,
                             -0.0,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             90.5,
                             119.99999999999999};
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        auto run = [seed, &tempos](bool reference) {
            std::mt19937 random(seed);
            auto below = [&](uint32_t n) { return static_cast<int32_t>(random() % n); };
            RecorderHost r;
            r.start(40, 1000.0f);
            r.module().perSampleReference = reference;
            r.set(loop, true);
            Outcome outcome;
            const Input input = moving();
            while (r.host.clock < 12000) {
                switch (below(12)) {
                    case 0:
                    case 1:
                    case 2:
                        r.host.tempo = tempos[below(8)];
                        break;
                    case 3:
                        r.set(speed, static_cast<float>(below(11)));
                        break;
                    case 4:
                        r.set(beatsToStop, static_cast<int16_t>(1 + below(8)));
                        break;
                    case 5:
                        r.press(below(2) == 0 ? Pin::record : Pin::play);
                        break;
                    default:
                        break;
                }
                r.runBlock(0, 1 + below(40), input, outcome.frames);
            }
            const RecorderModule& m = r.module();
            outcome.calls = r.host.calls;
            outcome.state = {m.mode,
                             m.position,
                             m.recordedLength,
                             bitsOf(m.stepCounter),
                             bitsOf(m.currentX),
                             bitsOf(m.playbackIncrement),
                             bitsOf(m.stopThreshold)};
            return outcome;
        };
        const Outcome fast = run(false);
        const Outcome reference = run(true);
        ASSERT_EQ(bitsOf(fast.frames.x), bitsOf(reference.frames.x));
        ASSERT_EQ(bitsOf(fast.frames.rec), bitsOf(reference.frames.rec));
        expectSameCalls(fast.calls, reference.calls);
        ASSERT_EQ(fast.state, reference.state);
    }
}

}  // namespace
