// The chunked render forms against the plain per-sample rule: same output bit for bit and same state,
// over block sizes from 1 up, random On/Off patterns, rates and long runs through every phase wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "engine_fixture.h"
#include "ensemble_fixture.h"
#include "phase_runs.h"
#include "sine_table.h"

namespace {

using namespace ensemble_test;
using ensemble::RenderForm;

std::vector<RenderForm> fastForms() {
    std::vector<RenderForm> forms{RenderForm::chunked, RenderForm::chunkedVector128};
    if (__builtin_cpu_supports("avx2")) forms.push_back(RenderForm::chunkedAvx2);
    return forms;
}

const char* nameOf(RenderForm form) {
    return form == RenderForm::chunkedAvx2        ? "avx2"
           : form == RenderForm::chunkedVector128 ? "vector128"
                                                  : "portable";
}

// On/Off as runs of one value each: long ones that let the ramps finish, short ones that cut them.
std::vector<float> randomSwitch(std::mt19937& rng, size_t length) {
    const float values[] = {0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 0.5f, -0.0f, 1e-20f};
    std::uniform_int_distribution<int> which(0, 7), kind(0, 3), shortRun(1, 40), longRun(900, 3000);
    std::vector<float> sw(length);
    for (size_t i = 0; i < length;) {
        const float v = values[which(rng)];
        for (int n = kind(rng) == 0 ? shortRun(rng) : longRun(rng); n > 0 && i < length; --n) sw[i++] = v;
    }
    return sw;
}

std::vector<float> randomInput(std::mt19937& rng, size_t length) {
    std::normal_distribution<float> noise(0.0f, 0.5f);
    std::vector<float> in(length);
    for (size_t i = 0; i < length; ++i) in[i] = noise(rng) + 0.7f * std::sin(0.03f * static_cast<float>(i));
    return in;
}

void expectSameState(const ensemble::EnsembleEngine& a, const ensemble::EnsembleEngine& b,
                     const std::string& where) {
    EXPECT_EQ(a.writeIndex, b.writeIndex) << where;
    EXPECT_EQ(bitsOf(a.previousSwitch), bitsOf(b.previousSwitch)) << where;
    EXPECT_EQ(bitsOf(a.wetAmount), bitsOf(b.wetAmount)) << where;
    for (int v = 0; v < ensemble::voiceCount; ++v)
        EXPECT_EQ(bitsOf(a.lfoPhase[v]), bitsOf(b.lfoPhase[v])) << where;
    for (int k = 0; k < ensemble::lineLength; ++k)
        ASSERT_EQ(bitsOf(a.delayLine[k]), bitsOf(b.delayLine[k])) << where << " slot " << k;
}

// Runs both engines over the same signals in blocks of `block` and compares every output sample.
void expectSameRender(PreparedEngine& plain, PreparedEngine& fast, const std::vector<float>& in,
                      const std::vector<float>& sw, int32_t block, const std::string& where) {
    std::vector<float> a(in.size()), b(in.size());
    for (size_t at = 0; at < in.size(); at += static_cast<size_t>(block)) {
        const auto n = static_cast<int32_t>(std::min(in.size() - at, static_cast<size_t>(block)));
        plain.engine.processPerSample(in.data() + at, sw.data() + at, a.data() + at, n);
        fast.engine.process(in.data() + at, sw.data() + at, b.data() + at, n);
    }
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(bitsOf(a[i]), bitsOf(b[i])) << where << " sample " << i;
    expectSameState(plain.engine, fast.engine, where);
}

TEST(EnsembleRenderForms, MatchThePerSampleRuleBitForBit) {
    std::mt19937 rng(20261222);
    const int32_t blocks[] = {1, 2, 3, 5, 7, 13, 31, 64, 65, 100, 333, 1024};
    // Every rate a host offers, and those where the longest delay passes the line's end (above 138 kHz)
    // or a whole line (above 276 kHz).
    const float rates[] = {8000.0f,  11025.0f,  22050.0f,  44100.0f,  48000.0f,  88200.0f,
                           96000.0f, 129000.0f, 130000.0f, 176400.0f, 192000.0f, 384000.0f};
    for (RenderForm form : fastForms()) {
        for (int trial = 0; trial < 48; ++trial) {
            const int32_t block = blocks[trial % 12];
            const float rate = rates[(trial + trial / 12) % 12];
            PreparedEngine plain(rate), fast(rate, form);
            ASSERT_GT(fast.engine.chunkLimit, 0) << rate;
            const auto in = randomInput(rng, 24000);
            const auto sw = randomSwitch(rng, in.size());
            expectSameRender(plain, fast, in, sw, block,
                             std::string(nameOf(form)) + " trial " + std::to_string(trial) + " block " +
                                 std::to_string(block) + " rate " + std::to_string(rate));
        }
    }
}

// Fully on for long enough that every voice wraps its phase (voice 2 takes 94,000 samples at 44.1 kHz),
// then on again after a re-activation, which restarts the phases from 0 with the line cleared.
// At 192 and 384 kHz the delays sweep across the line's end and across whole lines (a tap then reads
// the slot just written and its successor, the oldest slot).
TEST(EnsembleRenderForms, MatchThroughEveryPhaseWrapAndAReactivation) {
    std::mt19937 rng(5);
    for (const float rate : {44100.0f, 192000.0f, 384000.0f}) {
        for (RenderForm form : fastForms()) {
            const std::string where = std::string(nameOf(form)) + " rate " + std::to_string(rate);
            PreparedEngine plain(rate), fast(rate, form);
            const auto in = randomInput(rng, 200000);
            std::vector<float> sw(in.size(), 1.0f);
            expectSameRender(plain, fast, in, sw, 1024, where);
            plain.engine.prepare(rate);
            fast.engine.prepare(rate);
            fast.engine.form = form;
            expectSameRender(plain, fast, in, sw, 64, where + " after re-activation");
        }
    }
}

// Voice 0 held at phase 0 reads at slot 22 - 22.000002, which rounds to 128.0 once the line wraps;
// voices 1 to 3 land on phase 8000 exactly inside a chunk.
TEST(EnsembleRenderForms, MatchOnTheLineEndAndTheTableEnd) {
    for (RenderForm form : fastForms()) {
        PreparedEngine plain, fast(44100.0f, form);
        for (PreparedEngine* e : {&plain, &fast}) {
            e->setFullyOn();
            e->engine.baseDelay = 22.000002f;
            e->engine.lfoIncrement[0] = 0.0f;
            for (int v = 1; v < 4; ++v) {
                e->engine.lfoIncrement[v] = 0.5f;
                e->engine.lfoPhase[v] = 8000.0f - 0.5f * static_cast<float>(4 * v + 3);
            }
        }
        std::mt19937 rng(11);
        const auto in = randomInput(rng, 512);
        const std::vector<float> sw(in.size(), 1.0f);
        expectSameRender(plain, fast, in, sw, 64, nameOf(form));
    }
}

// At 44.1 kHz, fully on from activation, voice 3's read position first rounds to exactly 128.0 on sample
// 3,009,569 (68 s in). The phases and write position are brought there directly (they do not depend on
// the audio), the line is filled with noise, and both forms render across that sample.
TEST(EnsembleRenderForms, MatchWhereAReadPositionRoundsToTheLineEndAt44100) {
    constexpr int64_t start = 3009500;
    constexpr int64_t hit = 3009569;
    for (RenderForm form : fastForms()) {
        PreparedEngine plain, fast(44100.0f, form);
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> any(-1.0f, 1.0f);
        const ensemble::EnsembleEngine& reference = plain.engine;
        float phases[ensemble::voiceCount] = {};
        for (int64_t n = 0; n < start; ++n)
            for (int v = 0; v < ensemble::voiceCount; ++v)
                phases[v] = ensemble::advancePhase(phases[v], reference.lfoIncrement[v]);
        float line[ensemble::lineLength];
        for (float& slot : line) slot = any(rng);
        for (PreparedEngine* e : {&plain, &fast}) {
            e->setFullyOn();
            e->engine.writeIndex = static_cast<int32_t>(start % ensemble::lineLength);
            std::copy(std::begin(phases), std::end(phases), e->engine.lfoPhase);
            std::copy(std::begin(line), std::end(line), e->engine.delayLine);
        }
        // The rule's own read position for voice 3 on the sample of the hit.
        float phase = phases[3];
        for (int64_t n = start; n <= hit; ++n)
            phase = ensemble::advancePhase(phase, reference.lfoIncrement[3]);
        const float position = ensemble::readPosition(
            ensemble::modulatorValue(ensemble::sharedSineTable()->entries, phase), ensemble::voiceDepths[3],
            static_cast<float>(hit % ensemble::lineLength) - reference.baseDelay);
        ASSERT_EQ(position, 128.0f);

        const auto in = randomInput(rng, 256);
        const std::vector<float> sw(in.size(), 1.0f);
        expectSameRender(plain, fast, in, sw, 256, nameOf(form));
    }
}

// A phase and an increment in every binade, at binade ends, at the wrap, and with increments whose
// remainder is exactly half an ulp (ties).
struct PhaseCase {
    float phase;
    float increment;
};

PhaseCase randomPhaseCase(std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> binade(-3, 13), pick(0, 5);
    {
        float phase = std::ldexp(1.0f + unit(rng), binade(rng));
        if (phase > 8000.0f) phase = 8000.0f;
        float increment = unit(rng) * 2.0f;
        switch (pick(rng)) {
            case 0:  // just below a binade's end
                phase = std::nextafter(std::ldexp(1.0f, binade(rng) + 1), 0.0f);
                break;
            case 1: {  // a tie: the increment is an odd number of half ulps of the phase's binade
                int e = 0;
                std::frexp(phase, &e);
                const float halfUlp = std::ldexp(1.0f, e - 25);
                increment = halfUlp * static_cast<float>(2 * static_cast<int>(unit(rng) * 4000.0f) + 1);
                break;
            }
            case 2:
                phase = 0.0f;
                break;
            case 3:
                increment = unit(rng) * 1e-6f;
                break;
            default:
                break;
        }
        return {phase, increment};
    }
}

// The closed form of a run of phases against the chain of additions.
TEST(EnsemblePhaseRuns, EqualTheChainOfAdditions) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 20000; ++trial) {
        const auto [phase, increment] = randomPhaseCase(rng);
        float expected[64];
        float chained = phase;
        for (float& p : expected) p = chained = ensemble::advancePhase(chained, increment);
        float got[64];
        const float last = ensemble::fillPhases(phase, increment, got, 64);
        for (int k = 0; k < 64; ++k)
            ASSERT_EQ(bitsOf(got[k]), bitsOf(expected[k]))
                << "phase " << phase << " inc " << increment << " k " << k;
        ASSERT_EQ(bitsOf(last), bitsOf(expected[63]));
    }
}

// The four voices' check at once against each voice's own: the closed form is taken for all four
// exactly when each covers the whole run, with the same steps.
TEST(EnsemblePhaseRuns, TheFourVoicesCheckAgreesWithEachVoicesOwn) {
    std::mt19937 rng(4);
    std::uniform_int_distribution<int> sameForAll(0, 3);
    int taken = 0;
    for (int trial = 0; trial < 40000; ++trial) {
        const int32_t most = std::array<int32_t, 4>{1, 8, 33, 64}[static_cast<size_t>(trial % 4)];
        float phases[4], increments[4];
        // Often three voices that fit, to find the one that does not.
        const PhaseCase fitting{1000.5f, 0.3493277f};
        const int odd = sameForAll(rng);
        for (int v = 0; v < 4; ++v) {
            const PhaseCase c = trial % 2 == 0 || v == odd ? randomPhaseCase(rng) : fitting;
            phases[v] = c.phase;
            increments[v] = c.increment;
        }
        bool all = true;
        float ownSteps[4];
        for (int v = 0; v < 4; ++v)
            all &= ensemble::stepsInBinade(phases[v], increments[v], most, ownSteps[v]) == most;
        float steps[4];
        ASSERT_EQ(ensemble::allVoicesInBinade(phases, increments, most, steps), all) << "trial " << trial;
        if (!all) continue;
        ++taken;
        for (int v = 0; v < 4; ++v) ASSERT_EQ(bitsOf(steps[v]), bitsOf(ownSteps[v])) << "trial " << trial;
    }
    EXPECT_GT(taken, 1000);  // both answers were tried
}

}  // namespace
