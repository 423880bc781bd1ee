// The engine's exact values at 44.1 kHz: rate-dependent constants, table entries, crossfade ramps,
// phase and read-position wraps, and the dry pass-through with On/Off at 0.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine_fixture.h"
#include "engine_steps.h"
#include "ensemble_fixture.h"
#include "sine_table.h"

namespace {

using namespace ensemble_test;
using ensemble::sharedSineTable;
using ensemble::sineTableHolders;

TEST(EnsembleEngine, PreparesTheRateDependentValuesAt44100) {
    PreparedEngine e(44100.0f);
    // 44100 * 0.001 in single precision is 44.100002; half of it is the centre delay.
    EXPECT_EQ(bitsOf(e.engine.samplesPerMs), 0x42306667u);
    EXPECT_EQ(bitsOf(e.engine.baseDelay), 0x41B06667u);
    // 0.3493277, 0.8366250, 0.08512064 and 0.9110821 entries a sample, to the last bit.
    const uint32_t increments[] = {0x3EB2DB15u, 0x3F562D0Eu, 0x3DAE53BBu, 0x3F693CAEu};
    const double printed[] = {0.3493277, 0.8366250, 0.08512064, 0.9110821};
    const double halfLastDigit[] = {5e-8, 5e-8, 5e-9, 5e-8};
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(bitsOf(e.engine.lfoIncrement[v]), increments[v]) << v;
        EXPECT_NEAR(e.engine.lfoIncrement[v], printed[v], halfLastDigit[v]) << v;
        EXPECT_EQ(e.engine.lfoPhase[v], 0.0f) << v;
    }
    for (float slot : e.engine.delayLine) EXPECT_EQ(bitsOf(slot), 0u);
}

TEST(EnsembleEngine, TableEntriesAt44100) {
    ASSERT_EQ(sineTableHolders(), 0) << "another test left the table held";
    PreparedEngine e(44100.0f);
    const float* t = sharedSineTable()->entries;
    // sin(k * 6.283186/8000) * 22.050001, rounded once; entry 8000 lies a little past a full turn.
    const struct {
        int k;
        uint32_t bits;
    } entries[] = {{0, 0x00000000u},    {1, 0x3C8DDE8Bu},    {1000, 0x417977A1u},
                   {2000, 0x41B06667u}, {3999, 0x3C8DD098u}, {4000, 0xB6DF2A95u},
                   {6000, 0xC1B06667u}, {7999, 0xBC8DC2A5u}, {8000, 0x375F2A95u}};
    for (const auto& entry : entries) EXPECT_EQ(bitsOf(t[entry.k]), entry.bits) << entry.k;
    // The amplitude is half a millisecond, the centre delay itself.
    EXPECT_EQ(t[2000], e.engine.baseDelay);
    for (int k = ensemble::tableEntries; k < ensemble::tableEntries + ensemble::tableGuard; ++k)
        EXPECT_EQ(bitsOf(t[k]), bitsOf(t[8000])) << k;
}

TEST(EnsembleEngine, SwitchOnRampsUpAndStopsAtItsFirstValuePastOne) {
    PreparedEngine e;
    e.step(0.5f, 1.0f);
    EXPECT_EQ(e.engine.wetAmount, 0.001f);
    e.hold(0.5f, 1.0f, 999);
    EXPECT_LT(e.engine.wetAmount, 1.0f) << "sample 1000";
    e.step(0.5f, 1.0f);
    EXPECT_EQ(bitsOf(e.engine.wetAmount), 0x3F802077u) << "sample 1001: 1.0009907";
    e.hold(0.5f, 1.0f, 500);
    EXPECT_EQ(bitsOf(e.engine.wetAmount), 0x3F802077u);
    // The dry term is now -0.00099 times the input.
    EXPECT_EQ(bitsOf(1.0f - e.engine.wetAmount), 0xBA81DC00u);
}

TEST(EnsembleEngine, SwitchOffRampsDownAndFreezesTheLine) {
    PreparedEngine e;
    e.hold(0.5f, 1.0f, 1500);
    e.step(0.25f, 0.0f);
    EXPECT_EQ(e.engine.wetAmount, 1.0f - 0.001f);
    e.hold(0.25f, 0.0f, 999);
    EXPECT_GT(e.engine.wetAmount, 0.0f) << "sample 1000";
    e.step(0.25f, 0.0f);
    EXPECT_EQ(bitsOf(e.engine.wetAmount), 0xBA81D98Du) << "sample 1001: -0.00099068";

    // From here on nothing of the line moves and the output is 1.000337 times the input.
    const ensemble::EnsembleEngine frozen = e.engine;
    for (float x : {1.0f, -0.75f, 3.0f}) {
        const float out = e.step(x, 0.0f);
        EXPECT_EQ(out, (1.0f - frozen.wetAmount) * x + x * frozen.wetAmount * 0.66f);
        EXPECT_NEAR(out / x, 1.000337f, 1e-6f);
    }
    EXPECT_EQ(e.engine.wetAmount, frozen.wetAmount);
    EXPECT_EQ(e.engine.writeIndex, frozen.writeIndex);
    for (int v = 0; v < 4; ++v) EXPECT_EQ(e.engine.lfoPhase[v], frozen.lfoPhase[v]);
    for (int k = 0; k < ensemble::lineLength; ++k) EXPECT_EQ(e.engine.delayLine[k], frozen.delayLine[k]);

    // The next switch-on starts from what the line held: only the written slot changes.
    e.step(2.0f, 1.0f);
    EXPECT_EQ(e.engine.wetAmount, 0.001f);
    for (int k = 0; k < ensemble::lineLength; ++k)
        EXPECT_EQ(e.engine.delayLine[k], k == frozen.writeIndex ? 0.5f : frozen.delayLine[k]) << k;
}

TEST(EnsembleEngine, AnEdgeRestartsItsRampWhateverTheAmount) {
    PreparedEngine e;
    e.hold(1.0f, 1.0f, 5);
    EXPECT_EQ(e.engine.wetAmount, 0.001f + 0.001f + 0.001f + 0.001f + 0.001f);
    e.step(1.0f, 0.0f);
    EXPECT_EQ(e.engine.wetAmount, 0.999f);
    e.hold(1.0f, 0.0f, 10);
    e.step(1.0f, -2.0f);
    EXPECT_EQ(e.engine.wetAmount, 0.001f);
}

TEST(EnsembleEngine, EveryValueButZeroCountsAsOn) {
    const struct {
        float onOff;
        bool on;
    } cases[] = {{1.0f, true},
                 {-1.0f, true},
                 {0.5f, true},
                 {1e-30f, true},
                 {std::numeric_limits<float>::quiet_NaN(), true},
                 {0.0f, false},
                 {-0.0f, false}};
    for (const auto& c : cases) {
        PreparedEngine e;
        e.step(1.0f, c.onOff);
        EXPECT_EQ(e.engine.wetAmount, c.on ? 0.001f : 0.0f) << c.onOff;
        EXPECT_EQ(e.engine.writeIndex, c.on ? 1 : 0) << c.onOff;
        // As the previous sample it counts the same way: a following 0 is a falling edge or nothing.
        e.step(1.0f, 0.0f);
        EXPECT_EQ(e.engine.wetAmount, c.on ? 0.999f : 0.0f) << c.onOff;
    }
}

TEST(EnsembleEngine, OnOffAtZeroPassesTheInputThroughUnchanged) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> any(-2.0f, 2.0f);
    std::vector<float> in(5000);
    for (float& x : in) x = any(rng);
    in[10] = -0.0f;
    in[11] = 1e-40f;  // subnormal
    in[12] = -3e38f;
    in[13] = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> off(in.size(), 0.0f);
    for (auto form : {ensemble::RenderForm::perSample, ensemble::RenderForm::chunked,
                      ensemble::RenderForm::chunkedVector128}) {
        PreparedEngine e(44100.0f, form);
        std::vector<float> out(in.size());
        e.engine.process(in.data(), off.data(), out.data(), static_cast<int32_t>(in.size()));
        for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(bitsOf(out[i]), bitsOf(in[i])) << i;
        EXPECT_EQ(e.engine.wetAmount, 0.0f);
        EXPECT_EQ(e.engine.writeIndex, 0);
        for (float phase : e.engine.lfoPhase) EXPECT_EQ(phase, 0.0f);
        for (float slot : e.engine.delayLine) EXPECT_EQ(slot, 0.0f);
    }
}

TEST(EnsembleEngine, APhaseLandingOnExactly8000StaysThereForOneSample) {
    PreparedEngine e;
    e.setFullyOn();
    for (float& inc : e.engine.lfoIncrement) inc = 0.5f;
    for (float& phase : e.engine.lfoPhase) phase = 7999.5f;
    e.step(1.0f, 1.0f);
    for (float phase : e.engine.lfoPhase) EXPECT_EQ(phase, 8000.0f);
    e.step(1.0f, 1.0f);
    for (float phase : e.engine.lfoPhase) EXPECT_EQ(phase, 0.5f);
    for (float& phase : e.engine.lfoPhase) phase = 7999.75f;
    e.step(1.0f, 1.0f);
    for (float phase : e.engine.lfoPhase) EXPECT_EQ(phase, 0.25f);
}

// The modulators held at phase 0 (table entry 0, which is 0) put every tap at the written slot minus
// the centre delay, so a chosen centre delay places the read position exactly.
struct FixedTaps : PreparedEngine {
    FixedTaps(int32_t writeIndex, float baseDelay) {
        setFullyOn();
        for (float& inc : engine.lfoIncrement) inc = 0.0f;
        engine.writeIndex = writeIndex;
        engine.baseDelay = baseDelay;
        for (int k = 0; k < ensemble::lineLength; ++k) engine.delayLine[k] = static_cast<float>(k + 1);
    }
};

TEST(EnsembleEngine, ANegativeReadPositionWrapsOnceAndInterpolatesAcrossTheLineEnd) {
    // Position 0 - 0.3 becomes 127.7: between slot 127 (128) and slot 0, which this sample wrote.
    FixedTaps e(0, 0.3f);
    const float x = 8.0f;
    const float p = -0.3f + 128.0f;
    const float g = p - 127.0f;
    const float tap = 128.0f + g * (x * 0.25f - 128.0f);
    const float sum = x + tap + tap + tap + tap;
    const float wet = e.engine.wetAmount;
    EXPECT_EQ(bitsOf(e.step(x, 1.0f)), bitsOf((1.0f - wet) * x + sum * wet * 0.66f));
}

TEST(EnsembleEngine, AReadPositionRoundingToTheLineEndReadsSlotZero) {
    // 22 - 22.000002 = -0.000002, and -0.000002 + 128 rounds to 128.0: slot 0, fraction 0.
    FixedTaps e(22, 22.000002f);
    ASSERT_EQ(22.0f - 22.000002f + 128.0f, 128.0f);
    const float x = 4.0f;
    const float sum = x + 1.0f + 1.0f + 1.0f + 1.0f;
    const float wet = e.engine.wetAmount;
    EXPECT_EQ(bitsOf(e.step(x, 1.0f)), bitsOf((1.0f - wet) * x + sum * wet * 0.66f));
}

TEST(EnsembleEngine, ReadPositionsOutsideTheLineGoRoundItAsOftenAsNeeded) {
    // The line between sentinels that would show any read outside it.
    struct {
        float before[8];
        float line[ensemble::lineLength];
        float after[8];
    } guarded{};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float& s : guarded.before) s = nan;
    for (float& s : guarded.after) s = nan;
    for (int k = 0; k < ensemble::lineLength; ++k) guarded.line[k] = static_cast<float>(k * k);
    const float* line = guarded.line;
    auto lerp = [&](int k, float g) { return line[k] + g * (line[(k + 1) % 128] - line[k]); };
    const struct {
        float position;
        float expected;
    } cases[] = {
        {128.0f, lerp(0, 0.0f)},
        {130.5f, lerp(2, 0.5f)},
        {-5.25f, lerp(122, 0.75f)},
        {-128.5f, lerp(127, 0.5f)},
        {1000.25f, lerp(104, 0.25f)},
        {-1e-10f, lerp(127, 1.0f)},
        {1e30f, lerp(0, 0.0f)},
        {-3e38f, lerp(0, 0.0f)},
        {nan, line[0]},
        {std::numeric_limits<float>::infinity(), line[0]},
    };
    for (const auto& c : cases) {
        const float tap = ensemble::tapValue(line, c.position);
        EXPECT_EQ(bitsOf(tap), bitsOf(c.expected)) << c.position;
    }
    // Inside the line the written rule holds as it is.
    EXPECT_EQ(ensemble::tapValue(line, 127.5f), lerp(127, 0.5f));
    EXPECT_EQ(ensemble::tapValue(line, 0.0f), line[0]);
}

}  // namespace
