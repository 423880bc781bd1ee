// The recorder engine sample by sample: arming, recording with its point period, stop on silence and on
// a full buffer, playback ranges and loop, the stop sequence and suspension, and the tempo rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "recorder_fixture.h"

namespace {

using namespace recorder_test;
using Mode = RecorderModule::RecorderMode;

// Activated, with the start-up playback of the empty buffer run to its end, and the calls forgotten.
void settle(RecorderHost& r, int32_t blockSize = 64, float rate = 44100.0f) {
    r.start(blockSize, rate);
    r.run(blockSize + 2);
    ASSERT_EQ(r.module().mode, Mode::Idle);
    ASSERT_EQ(r.module().lastMode, Mode::Idle);
    r.host.clearCalls();
}

// Puts `values` (tempo, reserved, points) in the buffer the way a load does, so playback starts next.
void loadPoints(RecorderHost& r, const std::vector<float>& values) {
    RecorderModule& m = r.module();
    std::copy(values.begin(), values.end(), m.pattern.get());
    m.position = static_cast<int32_t>(values.size());
    m.lastMode = Mode::Recording;
    m.mode = Mode::Playing;
    m.recordTempoInverse = 1.0f / values[0];
}

// X rising by 1 per sample from the call's first sample, Y falling: every sample is a new point.
Input rampFrom(int64_t start) {
    return [start](int64_t clock) {
        const auto v = static_cast<float>(clock - start);
        return std::pair{v, -v};
    };
}

TEST(RecorderEngine, ArmedRecordingStartsAfterThe5002ndMovingSample) {
    struct Case {
        const char* what;
        std::function<float(int64_t)> x;  // by sample since arming
        int64_t recordingFrom;            // first recording sample, -1 for never
    };
    const Case cases[] = {
        {"moving every sample", [](int64_t k) { return static_cast<float>(k + 1); }, 5002},
        {"moving every other sample", [](int64_t k) { return static_cast<float>(k / 2 + 1); }, 10003},
        {"still", [](int64_t) { return 0.0f; }, -1},
        {"NaN counts as movement", [](int64_t) { return std::numeric_limits<float>::quiet_NaN(); }, 5002},
    };
    for (const Case& c : cases) {
        RecorderHost r;
        settle(r);
        r.set(startRecOnMove, true);
        r.press(record);
        ASSERT_EQ(r.module().mode, Mode::Armed);
        const int64_t armedAt = r.host.clock;
        const Frames f = r.run(12000, [&](int64_t clock) { return std::pair{c.x(clock - armedAt), 7.0f}; });
        for (size_t i = 0; i < f.rec.size(); ++i) {
            const bool recording = c.recordingFrom >= 0 && static_cast<int64_t>(i) >= c.recordingFrom;
            ASSERT_EQ(f.rec[i], recording ? 1.0f : 0.0f) << c.what << " sample " << i;
            ASSERT_TRUE(unwritten(f.x[i]) && unwritten(f.y[i])) << c.what << " sample " << i;
        }
        if (c.recordingFrom < 0) {
            EXPECT_EQ(r.module().mode, Mode::Armed) << c.what;
            continue;
        }
        // Nothing of the movement before is stored: the first point is the first recording sample.
        const float first = c.x(c.recordingFrom);
        EXPECT_EQ(bitsOf(r.module().pattern[2]), bitsOf(first)) << c.what;
        EXPECT_EQ(r.module().pattern[3], 7.0f) << c.what;
    }
}

TEST(RecorderEngine, RecordingStoresAPointEvery442Samples) {
    RecorderHost r;
    settle(r);
    r.press(record);
    const int64_t start = r.host.clock;
    const Frames f = r.run(442 * 5 + 1, rampFrom(start));
    r.press(record);
    r.run(1);
    const RecorderModule& m = r.module();
    EXPECT_EQ(m.pattern[0], 120.0f);
    EXPECT_EQ(m.pattern[1], 0.0f);
    EXPECT_EQ(r.points(),
              (std::vector<float>{0, 0, 442, -442, 884, -884, 1326, -1326, 1768, -1768, 2210, -2210}));
    EXPECT_EQ(m.recordedLength, 12);
    for (size_t i = 0; i < f.rec.size(); ++i) {
        ASSERT_EQ(f.rec[i], 1.0f) << i;
        ASSERT_TRUE(unwritten(f.x[i])) << i;
    }
}

// Still inputs end a recording after L = beatScale / tempo x Beats to Stop: at 44.1 kHz, 120 bpm and
// one beat, L is 220.5 and the recording ends at the 111th due point equal to the last distinct one.
TEST(RecorderEngine, StillInputsStopTheRecording) {
    struct Case {
        int16_t beats;
        double tempo;
        int64_t equalPoints;
    };
    const Case cases[] = {{1, 120.0, 111},
                          {2, 120.0, 221},
                          {1, 60.0, 221},
                          {3, 90.0, 441},
                          // L below 2: the first repeat ends it, before any repeat is stored.
                          {1, 20000.0, 1}};
    for (const Case& c : cases) {
        RecorderHost r;
        settle(r);
        r.host.tempo = c.tempo;
        r.set(beatsToStop, c.beats);
        // Left over from an earlier recording where the first repeat would go.
        r.module().pattern[12] = 99.0f;
        r.press(record);
        const int64_t start = r.host.clock;
        // Five distinct points (at 0, 442, ..., 1768), then still at the fifth.
        const Input input = [start](int64_t clock) {
            const auto v = static_cast<float>(std::min<int64_t>(clock - start, 1768));
            return std::pair{v, -v};
        };
        const int64_t stopSample = (4 + c.equalPoints) * 442;
        r.run(stopSample, input);
        ASSERT_EQ(r.module().mode, Mode::Recording) << c.tempo;
        Frames f = r.run(1, input);
        EXPECT_EQ(r.module().mode, Mode::Idle) << c.tempo;
        EXPECT_EQ(f.rec[0], 1.0f);
        f = r.run(2, input);
        // The repeats are dropped and the last distinct point is held.
        EXPECT_EQ(r.module().recordedLength, 10) << c.tempo;
        EXPECT_EQ(r.module().currentX, 1768.0f) << c.tempo;
        EXPECT_EQ(r.module().currentY, -1768.0f) << c.tempo;
        EXPECT_EQ(f.rec[0], 0.0f);
        EXPECT_TRUE(unwritten(f.x[0])) << "not written in the stop step";
        EXPECT_EQ(f.x[1], 1768.0f);
    }
}

TEST(RecorderEngine, AConstantInputRecordsOnePointAndHoldsIt) {
    RecorderHost r;
    settle(r, 256);
    r.press(record);
    const int64_t start = r.host.clock;
    const int64_t stop = start + 111 * 442;  // the first point differs from the header, 111 repeats follow
    const Frames f = r.run(111 * 442 + 2 + 256 + 10, still(0.25f, 0.5f));
    const RecorderModule& m = r.module();
    EXPECT_EQ(m.recordedLength, 2);
    EXPECT_EQ(r.points(), (std::vector<float>{0.25f, 0.5f}));
    const int64_t stopStep = stop + 1 - start;  // the sample after the one that found silence
    EXPECT_EQ(f.rec[stopStep - 1], 1.0f);
    EXPECT_EQ(f.rec[stopStep], 0.0f);
    for (int64_t i = stopStep + 1; i <= stopStep + 256; ++i) ASSERT_EQ(f.x[i], 0.25f) << i;
    EXPECT_TRUE(unwritten(f.x[stopStep + 257]));

    std::vector<std::pair<int32_t, intptr_t>> announced;  // (pin, sample time) of the state-1 announcements
    for (const FakeHost::Call& call : r.calls(SE_HOST_ANNOUNCE_OUTPUT))
        if (call.value == SE_STATE_ONE_OFF) announced.push_back({call.index, call.pointer});
    const intptr_t held = static_cast<intptr_t>(stop + 1 + 256);
    EXPECT_EQ(announced,
              (std::vector<std::pair<int32_t, intptr_t>>{{recPosition, static_cast<intptr_t>(start)},
                                                         {recPosition, static_cast<intptr_t>(stop + 1)},
                                                         {xOutPosition, held},
                                                         {yOutPosition, held}}));
    EXPECT_FALSE(r.calls(SE_HOST_ALLOW_SUSPEND).empty());
}

TEST(RecorderEngine, AFullBufferEndsTheRecording) {
    // At 1000 Hz the point period is 10, a point comes every 11 samples and the buffer holds 270 floats.
    RecorderHost r;
    settle(r, 64, 1000.0f);
    r.press(record);
    const int64_t start = r.host.clock;
    r.run(134 * 11, rampFrom(start));
    EXPECT_EQ(r.module().mode, Mode::Recording);
    EXPECT_EQ(r.module().position, 270);
    r.run(1, rampFrom(start));  // the 135th point no longer fits
    EXPECT_EQ(r.module().mode, Mode::Idle);
    r.run(1, rampFrom(start));
    EXPECT_EQ(r.module().recordedLength, 268);
    EXPECT_EQ(r.points().back(), -133.0f * 11);
}

// The three-point pattern (0, 0), (441, -441), (882, -882) at m = 1: range 2 to 6.
std::vector<float> threePoints() {
    return {120.0f, 0.0f, 0.0f, 0.0f, 441.0f, -441.0f, 882.0f, -882.0f};
}

TEST(RecorderEngine, PlaysTheRangeOnceAndStops) {
    for (int32_t block : {1, 7, 64, 1000}) {
        RecorderHost r;
        settle(r, block);
        loadPoints(r, threePoints());
        const int64_t start = r.host.clock;
        const Frames f = r.run(883 + block + 20);
        EXPECT_EQ(r.module().playbackIncrement, 1.0f);
        EXPECT_EQ(r.module().startIndex, 2);
        EXPECT_EQ(r.module().endIndex, 6);
        // Point 0 at the first sample, ramps of one point period, point 2 at sample 882.
        for (int64_t i = 0; i <= 882; ++i) {
            ASSERT_EQ(f.x[i], static_cast<float>(i)) << "block " << block << " sample " << i;
            ASSERT_EQ(f.y[i], -static_cast<float>(i)) << "block " << block << " sample " << i;
            ASSERT_EQ(f.rec[i], 0.5f) << i;
        }
        // Held from 883 for a further block, then announced constant and no longer written.
        for (int64_t i = 883; i <= 883 + block; ++i) {
            ASSERT_EQ(f.x[i], 882.0f) << "block " << block << " sample " << i;
            ASSERT_EQ(f.rec[i], 0.0f) << i;
        }
        EXPECT_TRUE(unwritten(f.x[884 + block]));

        std::vector<std::tuple<int32_t, intptr_t, intptr_t>> announced;  // pin, state, time from start
        for (const FakeHost::Call& call : r.calls(SE_HOST_ANNOUNCE_OUTPUT))
            announced.push_back({call.index, call.value, call.pointer - static_cast<intptr_t>(start)});
        const intptr_t end = 883 + block;
        EXPECT_EQ(announced, (std::vector<std::tuple<int32_t, intptr_t, intptr_t>>{{recPosition, 1, 0},
                                                                                   {xOutPosition, 2, 0},
                                                                                   {yOutPosition, 2, 0},
                                                                                   {recPosition, 1, 883},
                                                                                   {xOutPosition, 1, end},
                                                                                   {yOutPosition, 1, end}}))
            << "block " << block;
    }
}

TEST(RecorderEngine, LoopRestartsAtTheStartPointAndKeepsTheLastRamp) {
    RecorderHost r;
    settle(r);
    r.set(loop, true);
    loadPoints(r, threePoints());
    const Frames f = r.run(3000);
    for (int64_t i = 0; i < 3000; ++i) {
        // Point 0 at 0, 1323, 2646; between 882 and 1323 the ramp from point 1 to point 2 goes on.
        const int64_t inCycle = i % 1323;
        ASSERT_EQ(f.x[i], static_cast<float>(inCycle)) << i;
        ASSERT_EQ(f.rec[i], 0.5f) << i;
    }
    EXPECT_EQ(r.module().mode, Mode::Playing);
}

TEST(RecorderEngine, LoopWithTheStartAboveTheEndRepeatsTheStartPoint) {
    RecorderHost r;
    settle(r);
    r.set(loop, true);
    r.set(startAdj, 10.0f);
    r.set(endAdj, 0.0f);
    loadPoints(r, threePoints());
    const Frames f = r.run(2000);
    EXPECT_EQ(r.module().startIndex, 6);
    EXPECT_EQ(r.module().endIndex, 0);
    for (int64_t i = 0; i < 2000; i += 441) EXPECT_EQ(f.x[i], 882.0f) << i;
}

// Recording or arming stops writing X Out and Y Out: they are announced constant when playback, or the
// hold after it, left them announced changing.
TEST(RecorderEngine, RecordingOrArmingAnnouncesTheOutputsConstant) {
    struct Case {
        const char* what;
        bool loop;
        int64_t playedSamples;  // 100: still playing; 900: in the hold after the end
        bool startOnMove;
    };
    const Case cases[] = {{"recording while playing", true, 100, false},
                          {"arming while playing", true, 100, true},
                          {"recording during the hold", false, 900, false},
                          {"arming during the hold", false, 900, true}};
    for (const Case& c : cases) {
        RecorderHost r;
        settle(r);
        r.set(loop, c.loop);
        r.set(startRecOnMove, c.startOnMove);
        loadPoints(r, threePoints());
        r.run(c.playedSamples);
        r.host.clearCalls();
        r.press(record);
        const Frames f = r.run(500, still(3.0f, 4.0f));
        std::vector<std::pair<int32_t, intptr_t>> announced;
        for (const FakeHost::Call& call : r.calls(SE_HOST_ANNOUNCE_OUTPUT))
            announced.push_back({call.index, call.value});
        EXPECT_EQ(announced, (std::vector<std::pair<int32_t, intptr_t>>{
                                 {recPosition, 1}, {xOutPosition, 1}, {yOutPosition, 1}}))
            << c.what;
        for (size_t i = 0; i < f.x.size(); ++i)
            ASSERT_TRUE(unwritten(f.x[i]) && unwritten(f.y[i])) << c.what << i;
    }
}

// Record or Play pressed and released before the first block: the start-up playback never runs, so X Out
// and Y Out are never written; they are announced constant at the first sample instead, and Rec
// Indicator with them.
TEST(RecorderEngine, AButtonReleasedBeforeTheFirstBlockAnnouncesTheOutputsConstant) {
    struct Case {
        const char* what;
        std::vector<Pin> presses;
        bool startOnMove;
        Mode mode;
    };
    const Case cases[] = {{"Record", {record}, false, Mode::Recording},
                          {"Record, arming", {record}, true, Mode::Armed},
                          {"Play", {play}, false, Mode::Idle},
                          {"Record twice", {record, record}, false, Mode::Idle}};
    for (const Case& c : cases) {
        for (int32_t block : {1, 64}) {
            RecorderHost r;
            r.start(block);
            r.set(startRecOnMove, c.startOnMove);
            for (Pin button : c.presses) r.press(button);
            const int64_t start = r.host.clock;
            const Frames f = r.run(300, still(3.0f, 4.0f));
            EXPECT_EQ(r.module().mode, c.mode) << c.what;
            std::vector<std::tuple<int32_t, intptr_t, intptr_t>> announced;  // pin, state, time from start
            for (const FakeHost::Call& call : r.calls(SE_HOST_ANNOUNCE_OUTPUT))
                announced.push_back({call.index, call.value, call.pointer - static_cast<intptr_t>(start)});
            EXPECT_EQ(announced, (std::vector<std::tuple<int32_t, intptr_t, intptr_t>>{
                                     {recPosition, 1, 0}, {xOutPosition, 1, 0}, {yOutPosition, 1, 0}}))
                << c.what << ", blocks of " << block;
            for (size_t i = 0; i < f.x.size(); ++i)
                ASSERT_TRUE(unwritten(f.x[i]) && unwritten(f.y[i])) << c.what << i;
        }
    }
}

// An empty File Name clears the pattern and asks for the stop of a playback; a button released on the
// same sample that starts playback again must start it afresh, announced changing, from the cleared
// buffer. Before, the engine took the clear's stop for a playback still running and went on along the
// old ramp with X Out and Y Out announced constant.
TEST(RecorderEngine, PlaybackStartedOnTheSampleOfAClearIsAnnouncedAndPlaysTheClearedBuffer) {
    struct Case {
        const char* what;
        std::vector<Pin> presses;
        bool startOnMove;
    };
    const Case cases[] = {{"Play", {play}, false},
                          {"Record, then Play", {record, play}, false},
                          {"Record arming, then Play", {record, play}, true}};
    for (const Case& c : cases) {
        RecorderHost r;
        settle(r);
        r.set(startRecOnMove, c.startOnMove);
        loadPoints(r, threePoints());
        r.run(1000);  // played to its end and announced constant
        ASSERT_EQ(r.module().lastMode, Mode::Idle) << c.what;
        r.host.clearCalls();
        const int64_t at = r.host.clock;
        r.setText(fileName, "");
        for (Pin button : c.presses) r.press(button);
        const Frames f = r.run(300);
        std::vector<std::tuple<int32_t, intptr_t, intptr_t>> announced;  // pin, state, time from the events
        for (const FakeHost::Call& call : r.calls(SE_HOST_ANNOUNCE_OUTPUT))
            announced.push_back({call.index, call.value, call.pointer - static_cast<intptr_t>(at)});
        EXPECT_EQ(announced, (std::vector<std::tuple<int32_t, intptr_t, intptr_t>>{
                                 {recPosition, 1, 0}, {xOutPosition, 2, 0}, {yOutPosition, 2, 0}}))
            << c.what;
        for (size_t i = 0; i < f.x.size(); ++i) {
            ASSERT_EQ(bitsOf(f.x[i]), bitsOf(0.0f)) << c.what << " sample " << i;
            ASSERT_EQ(bitsOf(f.y[i]), bitsOf(0.0f)) << c.what << " sample " << i;
            ASSERT_EQ(f.rec[i], 0.5f) << c.what << " sample " << i;
        }
    }
}

TEST(RecorderEngine, SuspensionWaitsForTheStopStep) {
    // One-sample blocks: every stop lands on the last sample of a block.
    RecorderHost r;
    settle(r, 1);
    r.set(speed, 5.0f);  // a pin event: nothing streams, so renderBlockOrSuspend runs
    ASSERT_EQ(r.host.routine(), "renderBlockOrSuspend");
    r.press(record);
    const int64_t start = r.host.clock;
    const int64_t stop = start + 111 * 442;
    r.host.clearCalls();
    const Frames f = r.run(111 * 442 + 10, still(0.25f, 0.5f));
    const auto suspends = r.calls(SE_HOST_ALLOW_SUSPEND);
    ASSERT_FALSE(suspends.empty());
    // The stop step runs at stop + 1 and the hold lasts one block: no AllowSuspend before that.
    EXPECT_EQ(suspends.front().clock, stop + 2);
    EXPECT_EQ(r.module().recordedLength, 2);
    EXPECT_EQ(f.rec[stop + 1 - start], 0.0f);

    // The same for a playback that runs out.
    loadPoints(r, threePoints());
    r.host.clearCalls();
    const int64_t playFrom = r.host.clock;
    r.run(900);
    EXPECT_EQ(r.calls(SE_HOST_ALLOW_SUSPEND).front().clock, playFrom + 884);
}

TEST(RecorderEngine, RenderBlockOrSuspendAllowsSuspensionAfterEveryIdleBlock) {
    RecorderHost r;
    settle(r, 64);
    r.set(speed, 5.0f);
    r.host.clearCalls();
    r.run(64 * 3);
    const auto suspends = r.calls(SE_HOST_ALLOW_SUSPEND);
    ASSERT_EQ(suspends.size(), 3u);
    // Idle, a block costs one store per sample to Rec Indicator and nothing else.
    const Frames f = r.run(64);
    for (size_t i = 0; i < 64; ++i) {
        ASSERT_EQ(f.rec[i], 0.0f);
        ASSERT_TRUE(unwritten(f.x[i]));
    }
}

TEST(RecorderEngine, TempoComesFromTheHostRecord) {
    struct Case {
        bool answer;
        double tempo;
        float expectedTempo;
        float threshold;
        uint32_t incrementBits;  // with the initial recordTempoInverse 0.008333 and Speed 5
    };
    const Case cases[] = {
        {false, 90.0, 120.0f, 220.5f, 0x3f7ffd62},  // no record: 120, m = 0.99996
        {true, 120.0, 120.0f, 220.5f, 0x3f7ffd62},
        {true, 90.0, 90.0f, 294.0f, 0x3f3ffe09},
    };
    for (const Case& c : cases) {
        RecorderHost r;
        r.start();
        r.host.answerTimeInfo = c.answer;
        r.host.tempo = c.tempo;
        r.run(1);
        EXPECT_EQ(r.module().tempo, c.expectedTempo);
        EXPECT_EQ(r.module().stopThreshold, c.threshold);
        EXPECT_EQ(bitsOf(r.module().playbackIncrement), c.incrementBits) << c.tempo;
    }
}

TEST(RecorderEngine, ACountOfZeroOnlyAsksForTempoAndClock) {
    RecorderHost r;
    r.start();
    r.host.clearCalls();
    r.module().renderBlock(0, 0);
    std::vector<int32_t> opcodes;
    for (const FakeHost::Call& call : r.host.calls) opcodes.push_back(call.opcode);
    EXPECT_EQ(opcodes, (std::vector<int32_t>{SE_HOST_TIME_INFO, SE_HOST_CURRENT_TIME}));
    EXPECT_EQ(r.module().mode, Mode::Playing);
    EXPECT_EQ(r.module().lastMode, Mode::Idle);
}

// A recording ends with its own tempo as the playback reference, as a load does: at the tempo it was
// made at and Speed 5 it plays at its own speed, whatever was loaded before.
TEST(RecorderEngine, AFreshRecordingPlaysAtItsOwnSpeed) {
    for (double tempo : {90.0, 41.0, 133.5, 120.0, 61.25}) {
        for (bool playPressed : {false, true}) {
            RecorderHost r;
            settle(r);
            loadPoints(r, {60.0f, 0.0f, 1.0f, 1.0f});  // a pattern made at 60 bpm was playing
            r.run(10);
            r.host.tempo = tempo;
            r.press(record);
            r.run(442 * 4, rampFrom(r.host.clock));
            // Ended by Record (the stop step runs, then Play), or by Play while recording.
            if (!playPressed) {
                r.press(record);
                r.run(2000);
            }
            r.press(play);
            r.run(1);
            const RecorderModule& m = r.module();
            EXPECT_EQ(m.recordTempoInverse, 1.0f / static_cast<float>(tempo)) << tempo;
            EXPECT_LE(std::fabs(m.playbackIncrement - 1.0f), 0x1p-24f) << tempo;
        }
    }
    // At 90 bpm the increment is exactly 1: a point every 441 samples.
    RecorderHost r;
    settle(r);
    r.host.tempo = 90.0;
    r.press(record);
    r.run(442 * 3, rampFrom(r.host.clock));
    r.press(play);
    const Frames f = r.run(441 * 2 + 1);
    EXPECT_EQ(r.module().playbackIncrement, 1.0f);
    EXPECT_EQ(f.x[0], 0.0f);
    EXPECT_EQ(f.x[441], 442.0f);
    EXPECT_EQ(f.x[882], 884.0f);
}

// The slope is (next - current) x pointPeriodInverse formed in double and rounded once; formed in float
// it differs by an ulp here, and the ramp drifts from the exact one along the period.
TEST(RecorderEngine, PlaybackSlopesAreFormedInDouble) {
    RecorderHost r;
    settle(r);
    loadPoints(r, {120.0f, 0.0f, 0.3f, 0.1f, 1000.3f, 0.7f});
    const Frames f = r.run(441);
    const float inverse = r.module().pointPeriodInverse;
    const auto ramp = [inverse](float from, float to, bool inDouble) {
        const float slope =
            inDouble ? static_cast<float>((static_cast<double>(to) - from) * inverse) : (to - from) * inverse;
        std::vector<float> values{from};
        for (float value = from; values.size() < 441;) values.push_back(value += slope);
        return values;
    };
    ASSERT_NE(bitsOf(ramp(0.3f, 1000.3f, true)), bitsOf(ramp(0.3f, 1000.3f, false)))
        << "the points must tell the two forms apart";
    EXPECT_EQ(bitsOf(f.x), bitsOf(ramp(0.3f, 1000.3f, true)));
    EXPECT_EQ(bitsOf(f.y), bitsOf(ramp(0.1f, 0.7f, true)));
}

// Points far apart near the ends of the float range make steep ramps, which a slow playback runs on for
// many periods: the steps are limited to 2^100, so the outputs stay finite. Ordinary ramps are untouched.
TEST(RecorderEngine, RampsBetweenExtremePointsStayFinite) {
    const float top = std::numeric_limits<float>::max();
    for (float speedPin : {0.0f, 5.0f, 10.0f}) {
        RecorderHost r;
        settle(r);
        r.set(loop, true);
        r.set(speed, speedPin);
        loadPoints(r, {120.0f, 0.0f, -top, top, top, -top, -3e38f, 1e38f});
        const Frames f = r.run(20000);
        for (size_t i = 0; i < f.x.size(); ++i) {
            ASSERT_TRUE(std::isfinite(f.x[i])) << "Speed " << speedPin << " sample " << i;
            ASSERT_TRUE(std::isfinite(f.y[i])) << "Speed " << speedPin << " sample " << i;
        }
        EXPECT_EQ(std::fabs(r.module().slopeX), 0x1p100f);
    }
}

TEST(RecorderEngine, PlaybackFollowsSpeedAndTempo) {
    struct Case {
        float patternTempo;
        double hostTempo;
        float speedPin;
        float increment;
    };
    const Case cases[] = {
        {60.0f, 120.0, 5.0f, 2.0f},  // twice the tempo it was made at
        {120.0f, 60.0, 5.0f, 0.5f},
        {120.0f, 120.0, 10.0f, 5.656854f},  // five units of Speed: sqrt(2)^5
        {120.0f, 120.0, 0.0f, 0.1767767f},
    };
    for (const Case& c : cases) {
        RecorderHost r;
        settle(r);
        r.host.tempo = c.hostTempo;
        r.set(speed, c.speedPin);
        loadPoints(r, {c.patternTempo, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f});
        r.run(1);
        EXPECT_FLOAT_EQ(r.module().playbackIncrement, c.increment) << c.patternTempo << " " << c.hostTempo;
    }
}

// A tempo word of 0, infinity or NaN (or below 0) gives no usable increment: such a pattern plays as if
// it had been made at the current tempo. Every read stays in the buffer.
TEST(RecorderEngine, AnUnusableTempoWordPlaysAtTheSpeedFactor) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float word : {0.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), -120.0f}) {
        RecorderHost r;
        settle(r);
        r.set(speed, 5.0f);
        loadPoints(r, {word, 0.0f, 0.0f, 0.0f, 882.0f, 882.0f, 0.0f, 0.0f});
        const Frames f = r.run(500);
        EXPECT_EQ(r.module().playbackIncrement, 1.0f) << word;
        EXPECT_EQ(f.x[441], 882.0f) << word;
    }
}

TEST(RecorderEngine, AHostTempoOfZeroOrLessStillPlays) {
    for (double tempo : {0.0, -90.0}) {
        RecorderHost r;
        settle(r);
        r.host.tempo = tempo;
        loadPoints(r, threePoints());
        r.run(1);
        EXPECT_EQ(r.module().playbackIncrement, 1.0f) << tempo;
    }
}

// Wherever the range points, playback reads only the buffer (the sanitizers watch) and stays finite.
TEST(RecorderEngine, WildRangesPlayInsideTheBuffer) {
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {-1e30f, -inf, -20.0f, -0.5f, 0.0f, 3.0f, 10.0f, 10.5f, 20.0f, 1e9f, inf};
    for (float start : values) {
        for (float end : values) {
            RecorderHost r;
            settle(r);
            r.set(loop, true);
            r.set(startAdj, start);
            r.set(endAdj, end);
            r.set(speed, 10.0f);
            loadPoints(r, threePoints());
            const Frames f = r.run(3000);
            const RecorderModule& m = r.module();
            ASSERT_GE(m.startIndex, 2);
            ASSERT_LE(m.endIndex, m.lastPairStart);
            for (float x : f.x) ASSERT_TRUE(std::isfinite(x)) << start << " " << end;
        }
    }
}

TEST(RecorderEngine, AModeAboveThreeOnlyWritesTheIndicator) {
    RecorderHost r;
    settle(r);
    r.module().mode = 7;
    r.module().indicatorLevel = 0.25f;
    const Frames f = r.run(100);
    for (size_t i = 0; i < 100; ++i) {
        ASSERT_EQ(f.rec[i], 0.25f);
        ASSERT_TRUE(unwritten(f.x[i]));
    }
}

}  // namespace
