// The stage walker sample by sample: edges, stages, sustain, release, end, modulation, suspension.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "envelope_fixture.h"

namespace {

using namespace envelope_test;

// Stage 0 rises to 1 by 0.25, stage 1 falls to 0.5 by 0.125, stage 2 falls to 0 by 0.25: binary
// fractions, so every level is exact.
constexpr const char* ramps = "1.,0.25,0.5,-0.125,0.,-0.25,";

TEST(EnvelopeGenerator, ARisingGateShowsTheLevelBeforeTheFirstIncrement) {
    EnvelopeHost e;
    e.start(ramps, 8, 2);
    const auto out = e.run(gatePulse(20, 3, 20));
    const std::vector<float> expected = {0,      0,    0,     0, 0.25f, 0.5f, 0.75f, 1, 0.875f, 0.75f,
                                         0.625f, 0.5f, 0.25f, 0, 0,     0,    0,     0, 0,      0};
    EXPECT_EQ(out, expected);
}

TEST(EnvelopeGenerator, SustainHoldsUntilTheGateFallsThenReleases) {
    EnvelopeHost e;
    e.start(ramps, 1, 2);
    const auto out = e.run(gatePulse(24, 0, 16));
    // Stage 1 reaches 0.5 on sample 8 and holds it until the gate falls on sample 16.
    EXPECT_EQ(slice(out, 8, 8), std::vector<float>(8, 0.5f));
    const std::vector<float> release = {0.5f, 0.25f, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(slice(out, 16, 8), release);
    EXPECT_FALSE(e.module().running);
    EXPECT_EQ(e.module().stage, 3);
}

TEST(EnvelopeGenerator, SustainAtTheEndStageHoldsAfterReleaseWithoutFinishing) {
    EnvelopeHost e;
    e.start(ramps, 2, 2);
    const auto out = e.run(gatePulse(200, 0, 4));
    // Released during stage 0 into stage 2 (the end), which falls to 0 and holds there.
    const std::vector<float> expected = {0, 0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0};
    EXPECT_EQ(slice(out, 0, 10), expected);
    EXPECT_TRUE(e.module().running);
    EXPECT_EQ(e.host.routine(), "processPlain");
}

TEST(EnvelopeGenerator, NoSustainRunsToTheEndWhileTheGateStaysOn) {
    EnvelopeHost e;
    e.start(ramps, 8, 1);
    const auto out = e.run(gatePulse(16, 0, 16));
    const std::vector<float> expected = {0, 0.25f, 0.5f, 0.75f, 1, 0.875f, 0.75f, 0.625f, 0, 0, 0};
    EXPECT_EQ(slice(out, 0, 11), expected);
    EXPECT_FALSE(e.module().running);
}

TEST(EnvelopeGenerator, NoSustainReleaseGoesStraightToTheEndStage) {
    EnvelopeHost e;
    e.start(ramps, 8, 2);
    const auto out = e.run(gatePulse(10, 0, 2));
    // Released on sample 2 at level 0.5 into stage 2, which falls by 0.25 to 0.
    const std::vector<float> expected = {0, 0.25f, 0.5f, 0.25f, 0, 0, 0};
    EXPECT_EQ(slice(out, 0, 7), expected);
}

TEST(EnvelopeGenerator, EarlyReleaseRampsFromTheCurrentLevel) {
    EnvelopeHost e;
    e.start("1.,0.25,0.5,-0.125,0.,-0.25,0.,-0.0625,", 1, 3);
    const auto out = e.run(gatePulse(8, 0, 2));
    // Released in stage 0 at 0.5 into stage 2 (sustain + 1), falling by 0.25.
    const std::vector<float> expected = {0, 0.25f, 0.5f, 0.25f, 0, 0, 0, 0};
    EXPECT_EQ(out, expected);
}

TEST(EnvelopeGenerator, AFlatStageLastsItsLengthPlusTheEnteringSample) {
    // Stage 0 rises to 0.5 in two samples; stage 1 is flat for 3 samples; stage 2 falls by 0.25.
    EnvelopeHost e;
    e.start("0.5,0.25,0.5,3,0.,-0.25,", 8, 2);
    const auto out = e.run(gatePulse(12, 0, 12));
    const std::vector<float> expected = {0, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0, 0};
    EXPECT_EQ(slice(out, 0, 10), expected);
}

TEST(EnvelopeGenerator, AFlatFirstStageHoldsForItsOwnLength) {
    EnvelopeHost e;
    e.start("0.5,3,0.,-0.25,", 8, 1);
    const std::vector<float> expected = {0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0, 0, 0};
    EXPECT_EQ(slice(e.run(gatePulse(40, 0, 40)), 0, 8), expected);
    // A counter left over from a long earlier stage does not stretch the next envelope's first stage.
    e.module().holdCounter = 100000;
    const auto again = e.run(gatePulse(40, 1, 40));
    EXPECT_EQ(slice(again, 1, 8), expected);
}

TEST(EnvelopeGenerator, TheEditorsDefaultShapeHoldsEachStageForItsLength) {
    std::string text;
    for (int k = 0; k < stageCount; ++k) text += "0.,4,";
    // Stage 0 is current for 4 samples, each later stage for 5: 4 + 7 * 5 = 39.
    EnvelopeHost f;
    f.start(text, 8, 7);
    f.run(gatePulse(39, 0, 39));
    EXPECT_TRUE(f.module().running);
    f.run(std::vector<float>(1, 1.0f));
    EXPECT_FALSE(f.module().running);
}

TEST(EnvelopeGenerator, AmpModeFallsToZeroAndModModeHoldsTheEndLevel) {
    EnvelopeHost amp;
    amp.start("0.5,0.25,", 8, 0);
    EXPECT_EQ(amp.run(gatePulse(6, 0, 6)), (std::vector<float>{0, 0.25f, 0, 0, 0, 0}));

    EnvelopeHost mod;
    mod.host.setValue(ampMod, int16_t{1});
    mod.start("0.5,0.25,", 8, 0);
    EXPECT_EQ(mod.run(gatePulse(6, 0, 3)), (std::vector<float>{0, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f}));
    // The next rising edge ramps up from the held level.
    mod.start("0.75,0.125,", 8, 0);
    mod.module().currentLevel = 0.5f;
    EXPECT_EQ(mod.run(gatePulse(4, 0, 4)), (std::vector<float>{0.5f, 0.625f, 0.75f, 0.75f}));
}

TEST(EnvelopeGenerator, InvertAppliesOnlyWhileRunning) {
    EnvelopeHost amp;
    amp.host.setValue(invert, int16_t{1});
    amp.start("0.5,0.25,", 8, 0);
    EXPECT_EQ(amp.run(gatePulse(5, 1, 5)), (std::vector<float>{0, 1, 0.75f, 0, 0}));

    EnvelopeHost mod;
    mod.host.setValue(invert, int16_t{1});
    mod.host.setValue(ampMod, int16_t{1});
    mod.start("0.5,0.25,", 8, 0);
    EXPECT_EQ(mod.run(gatePulse(5, 0, 5)), (std::vector<float>{1, 0.75f, 0.5f, 0.5f, 0.5f}));
}

TEST(EnvelopeGenerator, AGateDroppingBelowZeroIsNoFallingEdge) {
    EnvelopeHost e;
    e.start(ramps, 0, 2);
    std::vector<float> g(10, 1.0f);
    for (size_t i = 4; i < 10; ++i) g[i] = -1.0f;
    const auto out = e.run(g);
    EXPECT_EQ(slice(out, 4, 6), std::vector<float>(6, 1.0f));  // still sustaining stage 0
    // From negative to zero is no edge either, and zero to positive restarts.
    const auto more = e.run({0.0f, 0.5f, 0.5f});
    EXPECT_EQ(more, (std::vector<float>{1, 1, 1}));
}

TEST(EnvelopeGenerator, AmplitudeModulationFadesInOverAThousandSamples) {
    EnvelopeHost e;
    e.host.setValue(modulatedSeg, int16_t{0});
    e.start("0.5,0.,", 0, 0, 1024, SE_STATE_STREAMING, SE_STATE_STREAMING);
    ASSERT_EQ(e.host.routine(), "processModulated");
    const auto out = e.run(gatePulse(1200, 0, 1200), std::vector<float>(1200, 0.5f));
    // The flat stage 0 at 0.5 holds (sustain); its depth grows from 0.0005 to 0.5.
    EXPECT_EQ(out[0], static_cast<float>(0.5 * (1.0 + 1.0 * 0.5 * static_cast<double>(0.001f))));
    EXPECT_NEAR(out[0], 0.5f * 1.0005f, 1e-7);
    EXPECT_EQ(out[999], static_cast<float>(0.5 * (1.0 + 1000.0 * 0.5 * static_cast<double>(0.001f))));
    EXPECT_NEAR(out[999], 0.75f, 1e-6);
    EXPECT_EQ(out[1000], 0.75f);
    EXPECT_EQ(out[1199], 0.75f);
}

TEST(EnvelopeGenerator, EverySampleOfTheAmplitudeFadeIsTheDoublePrecisionProduct) {
    // Against single-precision forms of the depth or the product these levels and depths differ on
    // dozens of the thousand samples, by an ulp each; the ends alone do not show it.
    const struct {
        const char* shape;
        float level, m;
    } cases[] = {{"0.5,0.,", 0.5f, 0.5f}, {"0.7,0.,", 0.7f, -0.45f}};
    for (const auto& c : cases) {
        EnvelopeHost e;
        e.host.setValue(modulatedSeg, int16_t{0});
        e.start(c.shape, 0, 0, 1024, SE_STATE_STREAMING, SE_STATE_STREAMING);
        const auto out = e.run(gatePulse(1100, 0, 1100), std::vector<float>(1100, c.m));
        int singlePrecisionMisses = 0;
        for (int n = 1; n <= 1100; ++n) {
            const auto i = static_cast<size_t>(n - 1);
            if (n > 1000) {
                ASSERT_EQ(out[i], static_cast<float>(static_cast<double>(c.level) * (1.0 + c.m))) << i;
                continue;
            }
            const double depth = static_cast<double>(n) * c.m * static_cast<double>(0.001f);
            const auto expected = static_cast<float>(static_cast<double>(c.level) * (1.0 + depth));
            ASSERT_EQ(out[i], expected) << c.shape << " sample " << i;
            if (c.level * (1.0f + static_cast<float>(n) * c.m * 0.001f) != expected) ++singlePrecisionMisses;
        }
        EXPECT_GT(singlePrecisionMisses, 40) << c.shape;
    }
}

TEST(EnvelopeGenerator, RateModulationScalesTheIncrementOfTheModulatedStage) {
    const struct {
        float m;
        std::vector<float> expected;
    } cases[] = {
        {0.0f, {0, 0.25f, 0.5f, 0.75f, 1, 1}},
        {1.0f / 11.0f * 3.0f, {0, 0.5f, 1, 1, 1, 1}},  // 10m + 1 ~ 3.727: steps of 0.25 * that
        {-0.1f, {}},                                   // the stage stops (to float precision)
    };
    for (const auto& c : cases) {
        EnvelopeHost e;
        e.host.setValue(modulatedSeg, int16_t{0});
        e.host.setValue(modulationType, int16_t{1});
        e.start("1.,0.25,", 0, 0, 64, SE_STATE_STREAMING, SE_STATE_STREAMING);
        const auto out = e.run(gatePulse(6, 0, 6), std::vector<float>(6, c.m));
        if (c.m == 0.0f) {
            EXPECT_EQ(out, c.expected);
        } else if (c.m < 0.0f) {
            for (float v : out) EXPECT_NEAR(v, 0.0f, 1e-7f);
        } else {
            const float inc = static_cast<float>(0.25 * (10.0 * static_cast<double>(c.m) + 1.0));
            EXPECT_EQ(out[1], inc);
            EXPECT_EQ(out[2], 1.0f);  // past the target: the stage is done and holds
        }
    }
}

TEST(EnvelopeGenerator, AConstantModulationInputHasNoEffect) {
    EnvelopeHost e;
    e.host.setValue(modulatedSeg, int16_t{0});
    e.start("1.,0.25,", 0, 0);
    e.host.buffer(modulation).assign(64, 0.9f);
    ASSERT_EQ(e.host.routine(), "processPlain");
    EXPECT_EQ(e.run(gatePulse(6, 0, 6)), (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1, 1}));
}

TEST(EnvelopeGenerator, RisingEdgeAnnouncesAtItsSample) {
    EnvelopeHost e;
    e.start(ramps, 8, 2, 64);
    e.run(std::vector<float>(64, 0.0f));
    e.host.clearCalls();
    e.run(gatePulse(64, 37, 64));
    const auto announces = e.host.callsOf(SE_HOST_ANNOUNCE_OUTPUT);
    ASSERT_EQ(announces.size(), 1u);
    EXPECT_EQ(announces[0].value, 2);
    EXPECT_EQ(announces[0].pointer, 64 + 37);
}

TEST(EnvelopeGenerator, AFinishedEnvelopeRendersOneMoreBlockThenSuspends) {
    EnvelopeHost e;
    e.start("1.,0.5,", 8, 0, 16);
    e.run(gatePulse(3, 0, 1));                // rises at 0, done on sample 2: finished there
    e.host.pinState(gate, SE_STATE_ONE_OFF);  // the gate goes static while the tail renders
    ASSERT_EQ(e.host.routine(), "processIdle");
    e.host.clearCalls();
    // processIdle runs the walker: the countdown of 16 samples from sample 2 ends on sample 17.
    e.run(std::vector<float>(13, 0.0f));  // samples 3..15
    EXPECT_TRUE(e.host.callsOf(SE_HOST_ALLOW_SUSPEND).empty());
    e.run(std::vector<float>(16, 0.0f));  // samples 16..31
    const auto& calls = e.host.calls;
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].opcode, SE_HOST_CURRENT_TIME);
    EXPECT_EQ(calls[1].opcode, SE_HOST_ANNOUNCE_OUTPUT);
    EXPECT_EQ(calls[1].value, 1);
    EXPECT_EQ(calls[1].pointer, 16);
    EXPECT_EQ(calls[2].opcode, SE_HOST_ALLOW_SUSPEND);
}

TEST(EnvelopeGenerator, AStreamingGateSwitchesToIdleAfterTheTail) {
    EnvelopeHost e;
    e.start("1.,0.5,", 8, 0, 16);
    e.run(gatePulse(16, 0, 1));  // finished on sample 2, 16 samples of tail end on sample 17
    EXPECT_EQ(e.host.routine(), "processPlain");
    e.host.clearCalls();
    e.run(std::vector<float>(16, 0.0f));
    const auto replaced = e.host.callsOf(SE_HOST_ROUTINE_REPLACED);
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0].routine, "processIdle");
    EXPECT_EQ(replaced[0].clock, 16);
    // A rising edge under processIdle puts the walker back.
    e.run(gatePulse(16, 15, 16));
    EXPECT_EQ(e.host.routine(), "processPlain");
    EXPECT_TRUE(e.module().running);
}

TEST(EnvelopeGenerator, StageSettingsOutsideTheEditorsRangeStayInsideTheStages) {
    const struct {
        int16_t sustain, end, modulated;
    } cases[] = {
        {-5, 3, 2},
        {9, 3, 2},
        {300, 3, 2},
        {2, -1, 2},
        {2, 8, 2},
        {2, 32767, 2},
        {-32768, -32768, -1},
        {6, 7, 9},
        {8, 7, 7},
        {32767, 32767, 32767},
    };
    std::string text;
    for (int k = 0; k < stageCount; ++k) text += std::to_string(k % 2) + ".,0.5,";
    for (const auto& c : cases) {
        EnvelopeHost e;
        e.host.setValue(modulatedSeg, c.modulated);
        e.start(text, c.sustain, c.end, 16, SE_STATE_STREAMING, SE_STATE_STREAMING);
        const auto out = e.run(gatePulse(200, 0, 100), std::vector<float>(200, 0.3f));
        for (float v : out) ASSERT_TRUE(std::isfinite(v)) << c.sustain << " " << c.end;
        EXPECT_GE(e.module().stage, 0);
        EXPECT_LE(e.module().stage, stageCount);
        EXPECT_FALSE(e.module().running) << c.sustain << " " << c.end;
    }
}

TEST(EnvelopeGenerator, CountersSaturateInsteadOfOverflowing) {
    // Hours of sustain count the hold counter down without end; it stops at its lowest value.
    EnvelopeHost e;
    e.start("1.,0.,", 0, 1);
    e.run(gatePulse(4, 0, 4));
    e.module().holdCounter = std::numeric_limits<int32_t>::min() + 1;
    const auto out = e.run(std::vector<float>(8, 1.0f));
    EXPECT_EQ(e.module().holdCounter, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(out, std::vector<float>(8, 1.0f));
}

}  // namespace

namespace {

using namespace envelope_test;

TEST(EnvelopeGenerator, ModulatedProductsBeyondTheFloatRangeStopAtTheLargestFloat) {
    constexpr float largest = std::numeric_limits<float>::max();
    // Amplitude: a level of 3e38 scaled by 1 + 1e30 would be infinite.
    EnvelopeHost amp;
    amp.host.setValue(modulatedSeg, int16_t{0});
    amp.start("3.e+038,0.,", 0, 0, 64, SE_STATE_STREAMING, SE_STATE_STREAMING);
    const auto a = amp.run(gatePulse(8, 0, 8), std::vector<float>(8, 1.0e30f));
    for (float v : a) EXPECT_EQ(v, largest);
    // Rate: m = -1 turns the rise into a fall nine times as fast, running the level away for good.
    EnvelopeHost rate;
    rate.host.setValue(modulatedSeg, int16_t{0});
    rate.host.setValue(modulationType, int16_t{1});
    rate.start("1.,1.e+037,", 0, 0, 64, SE_STATE_STREAMING, SE_STATE_STREAMING);
    const auto r = rate.run(gatePulse(16, 0, 16), std::vector<float>(16, -1.0f));
    EXPECT_EQ(r[1], -9.0e37f);
    for (float v : r) EXPECT_TRUE(std::isfinite(v)) << v;
    EXPECT_EQ(r.back(), -largest);
}

TEST(EnvelopeGenerator, ARampOvershootingTheFloatRangeStopsAtTheLargestFloat) {
    // Stage 0 rises by 2e38 towards 3e38 and steps past the float range on sample 1; the gate falls on
    // sample 2 into a falling stage, which starts from the level the step left.
    constexpr float largest = std::numeric_limits<float>::max();
    for (const bool perSample : {false, true}) {
        EnvelopeHost e;
        e.module().perSampleReference = perSample;
        e.start("3.e+038,2.e+038,0.,-1.e+038,", 0, 1);
        const auto out = e.run(gatePulse(8, 0, 2));
        EXPECT_EQ(out[1], 2.0e38f);
        EXPECT_EQ(out[2], largest) << perSample;
        for (float v : out) EXPECT_TRUE(std::isfinite(v)) << perSample;
    }
}

}  // namespace
