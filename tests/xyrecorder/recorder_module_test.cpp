// Miravent's description, pin table, speed table, activation, pin reactions and routine choice.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

#include "recorder_fixture.h"
#include "speed_table.h"

// Drives the recorder module the way a host does and then compares its public fields with exact
// expected values. RecorderHost makes the module, start() activates it at a block size and sample
// rate, and set() and pinState() deliver pin events; the checks read the state those events leave
// behind. Where a test runs a table of cases, each case gets a new RecorderHost, so no mode, range
// or buffer carries over. Tests that depend on the pattern buffer call start() first, because
// before activation its capacity is 0 and its pointer null. The last test replaces the fixture
// with a bare callback that supplies almost nothing.
extern "C" int32_t getModuleProperties(int32_t index, SEModuleInfo* info);

namespace {

using namespace recorder_test;
using Mode = RecorderModule::RecorderMode;

TEST(RecorderModule, Description) {
    SEModuleInfo info{};
    // Both fields are set to nonzero marks beforehand, so the checks below can tell a field left
    // alone from one that was cleared.
    info.flags = 0x1234;
    info.hostField = 77;
    ASSERT_EQ(getModuleProperties(0, &info), 1);
    EXPECT_STREQ(info.name, "Miravent");
    EXPECT_STREQ(info.identifier, "morvane Miravent 1.0.5+");
    const std::string about = info.about;
    // rfind with position 0 can match at the very start only, so this is a prefix test: 0 when the
    // text begins this way, npos otherwise.
    EXPECT_EQ(about.rfind("Miravent V1.0.10\n", 0), 0u);
    // Every line ends with a line feed and the last one is empty.
    ASSERT_GE(about.size(), 2u);
    // Relies on the size check before it: on a shorter text size() - 2 would wrap round and substr
    // would throw.
    EXPECT_EQ(about.substr(about.size() - 2), "\n\n");
    EXPECT_EQ(info.flags, 0x1234);
    EXPECT_EQ(info.hostField, 77);
    EXPECT_EQ(info.sdkVersion, 2230);

    // Index 1 is refused with 0 and no name, yet sdkVersion is filled in even then.
    SEModuleInfo other{};
    EXPECT_EQ(getModuleProperties(1, &other), 0);
    EXPECT_EQ(other.sdkVersion, 2230);
    EXPECT_EQ(other.name, nullptr);
}

// The host callback is null here, so making and disposing of either kind has to work without a
// host. The audio plug is disposed of through dispatch and the GUI plug through guiDispatch, each
// with its own event code.
TEST(RecorderModule, MakeModuleAnswersTheAudioAndGuiKinds) {
    SEPlug* audio = makeModule(0, SE_PLUG_AUDIO, nullptr, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->kind, SE_PLUG_AUDIO);
    audio->dispatch(audio, SE_EV_DISPOSE, 0, 0, nullptr, 0.0f);
    SEPlug* gui = makeModule(0, SE_PLUG_GUI, nullptr, nullptr);
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gui->kind, SE_PLUG_GUI);
    EXPECT_NE(gui->guiDispatch, nullptr);
    EXPECT_EQ(gui->guiDispatch(gui, SE_GUI_EV_DISPOSE, 0, 0, nullptr, 0), 1);
    EXPECT_EQ(makeModule(1, SE_PLUG_AUDIO, nullptr, nullptr), nullptr);
    EXPECT_EQ(makeModule(0, 3, nullptr, nullptr), nullptr);
}

TEST(RecorderModule, PinTable) {
    struct Row {
        const char* name;
        int32_t direction, kind;
        const char* defaultText;
        // Holds the choices of a list pin as text=value pairs, but for File Name the file
        // extension.
        const char* listText;
        int32_t flags;
    };
    const Row rows[] = {
        {"X In", 0, 5, "0", nullptr, 0},
        {"Y In", 0, 5, "0", nullptr, 0},
        {"Record", 0, 4, nullptr, nullptr, 0x8400},
        {"Play", 0, 4, nullptr, nullptr, 0x8400},
        {"Speed", 0, 6, "5", nullptr, 0x8400},
        {"Start Rec on Move", 0, 4, "10", nullptr, 0x8400},
        {"Beats to Stop", 0, 0, "1", "1=1,2=2,3=3,4=4,5=5,6=6,7=7,8=8", 0x8400},
        {"Start Adj", 0, 6, "0", nullptr, 0x8400},
        {"End Adj", 0, 6, "10", nullptr, 0x8400},
        {"Loop", 0, 4, nullptr, nullptr, 0x8400},
        {"Save", 0, 4, nullptr, nullptr, 0x8400},
        {"File Open Dlg", 0, 4, nullptr, nullptr, 0x400},
        {"File Name", 0, 1, "WarpPattern001.qvw", "qvw", 0x8410},
        {"X Out", 1, 5, "0", nullptr, 0},
        {"Y Out", 1, 5, "0", nullptr, 0},
        {"Rec Indicator", 1, 5, "0", nullptr, 0},
    };
    RecorderHost r;
    RecorderModule& m = r.module();
    // Same order as rows, so index i means the same pin in both. Comparing addresses catches two
    // pins of one kind bound to each other's variables, which the names and kinds alone would
    // miss.
    void* const variables[] = {
        &m.xIn,         &m.yIn,      &m.record, &m.play,        &m.speed, &m.startRecOnMove,
        &m.beatsToStop, &m.startAdj, &m.endAdj, &m.loop,        &m.save,  &m.fileOpenDlg,
        &m.fileName,    &m.xOut,     &m.yOut,   &m.recIndicator};
    ASSERT_EQ(r.host.declarations().size(), 16u);
    for (int32_t i = 0; i < 16; ++i) {
        SEPinDeclaration d{};
        ASSERT_EQ(r.host.plug()->dispatch(r.host.plug(), SE_EV_DESCRIBE_PIN, i, 0, &d, 0.0f), 1);
        const Row& row = rows[i];
        EXPECT_STREQ(d.name, row.name) << i;
        EXPECT_EQ(d.direction, row.direction) << i;
        EXPECT_EQ(d.kind, row.kind) << i;
        // EXPECT_STREQ takes two null pointers as equal but null and "" as different, so a pin
        // without a default is kept apart from one with an empty default.
        EXPECT_STREQ(d.defaultText, row.defaultText) << i;
        EXPECT_STREQ(d.listText, row.listText) << i;
        EXPECT_EQ(d.flags, row.flags) << i;
        EXPECT_EQ(d.variableAddress, variables[i]) << i;
    }
    SEPinDeclaration past{};
    EXPECT_EQ(r.host.plug()->dispatch(r.host.plug(), SE_EV_DESCRIBE_PIN, 16, 0, &past, 0.0f), 0);

    // File Open Dlg belongs to the GUI object: the audio array has 15 pins and File Name at 11.
    r.start();
    ASSERT_EQ(m.pinCount(), 15);
    // Leaving out File Open Dlg moves the pins after it down by one: File Name is 12 in rows and
    // 11 here, X Out 13 and 12, Rec Indicator 15 and 14.
    EXPECT_STREQ(m.pin(11)->name(), "File Name");
    EXPECT_STREQ(m.pin(12)->name(), "X Out");
    EXPECT_STREQ(m.pin(14)->name(), "Rec Indicator");
}

// start() is left out on purpose of the check: these are the values before activation, hence no
// capacity and no pattern.
TEST(RecorderModule, InitialValues) {
    RecorderHost r;
    const RecorderModule& m = r.module();
    EXPECT_EQ(m.mode, Mode::Playing);
    EXPECT_EQ(m.lastMode, Mode::Idle);
    EXPECT_EQ(m.tempo, 120.0f);
    // The short decimal, not 1/120 = 0.0083333...; the two are different floats and this exact
    // comparison tells them apart.
    EXPECT_EQ(m.recordTempoInverse, 0.008333f);
    EXPECT_EQ(m.speed, 5.0f);
    EXPECT_EQ(m.endAdj, 10.0f);
    EXPECT_EQ(m.beatsToStop, 1);
    EXPECT_EQ(m.speedFactor, 1.0f);
    EXPECT_EQ(m.pointPeriodInverse, 1.0f);
    EXPECT_EQ(m.capacity, 0);
    EXPECT_EQ(m.pattern, nullptr);
}

// Each entry k is sqrt(2) to the power k * 10/256 - 5, and the Speed pin reaches every one of them.
TEST(RecorderSpeedTable, EveryEntryIsAPowerOfTheSquareRootOfTwo) {
    RecorderHost r;
    r.start();
    for (int k = 0; k <= 256; ++k) {
        // The step 0.0390625 is exactly 10/256, so the product is exact in a float and lands on
        // entry k with no rounding. Entry 64 is speed 2.5: (2.5 - 5) / 2 = -1.25, and 2^-1.25 =
        // 0.42045. The halving turns a power of sqrt(2) into a power of 2.
        r.set(speed, static_cast<float>(k) * 0.0390625f);
        const auto expected = static_cast<float>(std::exp2((k * 10.0 / 256.0 - 5.0) / 2.0));
        ASSERT_EQ(bitsOf(r.module().speedFactor), bitsOf(expected)) << "entry " << k;
    }
}

// A host that loads the library under another rounding mode gets the same table, and keeps its mode.
TEST(RecorderSpeedTable, TheFillRoundsToNearestUnderAnyRoundingMode) {
    for (const int mode : {FE_TOWARDZERO, FE_DOWNWARD, FE_UPWARD}) {
        float values[speed_table::entryCount];
        ASSERT_EQ(std::fesetround(mode), 0);
        speed_table::computeEntries(values);
        const int after = std::fegetround();
        // Back to nearest before anything is compared, since exp2 and the narrowing to float below
        // would otherwise follow the foreign mode and spoil the expected values. The mode is read
        // into after first, or this line would hide a change made by the fill.
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(after, mode);
        for (int k = 0; k < speed_table::entryCount; ++k) {
            const auto expected = static_cast<float>(std::exp2((k * 10.0 / 256.0 - 5.0) / 2.0));
            ASSERT_EQ(bitsOf(values[k]), bitsOf(expected)) << "mode " << mode << " entry " << k;
        }
    }
}

TEST(RecorderSpeedTable, SpeedValuesAndLimits) {
    struct Case {
        float speed;
        // The pin variable itself is rewritten to the limited value, not just the factor: -3 is
        // stored as 0 and 12 as 10.
        float storedSpeed;
        uint32_t factorBits;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {5.0f, 5.0f, 0x3f800000},    // 1.0
        {0.0f, 0.0f, 0x3e3504f3},    // 2^-2.5 = 0.17678
        {10.0f, 10.0f, 0x40b504f3},  // 2^2.5 = 5.6569
        {2.5f, 2.5f, 0x3ed744fd},    // entry 64, 2^-1.25 = 0.42045
        {-3.0f, 0.0f, 0x3e3504f3},  {12.0f, 10.0f, 0x40b504f3},
        {nan, 5.0f, 0x3f800000},  // no place in 0 to 10: the pin's default
    };
    for (const Case& c : cases) {
        RecorderHost r;
        r.start();
        r.set(speed, c.speed);
        EXPECT_EQ(r.module().speed, c.storedSpeed) << c.speed;
        EXPECT_EQ(bitsOf(r.module().speedFactor), c.factorBits) << c.speed;
    }
}

TEST(RecorderModule, ActivationSizesThePatternBuffer) {
    struct Case {
        float rate;
        float pointPeriod;
        int32_t capacity;
        float beatScale;
    };
    // The capacities above the minimum fit 30 times the whole part of the unrounded period: at
    // 44100 Hz that period is just under 441, so 440 * 30 = 13200, not 13230. beatScale is 60
    // point periods, 441 * 60 = 26460.
    const Case cases[] = {
        {44100.0f, 441.0f, 13200, 26460.0f},
        {48000.0f, 480.0f, 14370, 28800.0f},
        {1000.0f, 10.0f, 270, 600.0f},
        // Below 100 Hz the rule gives no room at all; the buffer keeps the header and one point.
        {50.0f, 0.5f, 4, 30.0f},
    };
    for (const Case& c : cases) {
        RecorderHost r;
        r.start(64, c.rate);
        const RecorderModule& m = r.module();
        EXPECT_EQ(m.pointPeriod, c.pointPeriod) << c.rate;
        EXPECT_EQ(m.stepCounter, c.pointPeriod) << c.rate;
        EXPECT_EQ(m.capacity, c.capacity) << c.rate;
        // A point is a pair of floats, so the last one starts two before the end. With the
        // smallest capacity of 4 that is index 2, right after the two-float header.
        EXPECT_EQ(m.lastPairStart, c.capacity - 2) << c.rate;
        EXPECT_EQ(m.beatScale, c.beatScale) << c.rate;
        for (int32_t i = 0; i < m.capacity; ++i) ASSERT_EQ(m.pattern[i], 0.0f) << c.rate;
    }
    RecorderHost r;
    r.start();
    // 1 / 440.99999014: the unrounded period.
    EXPECT_EQ(bitsOf(r.module().pointPeriodInverse), 0x3b149b93u);
    EXPECT_EQ(r.module().mode, Mode::Playing);
}

TEST(RecorderModule, RecordAndPlayButtonsActOnRelease) {
    struct Case {
        Mode from;
        bool startOnMove;
        Pin button;
        Mode to;
    };
    // Releasing Record while Recording stops, whatever Start Rec on Move says; from Idle or
    // Playing that pin chooses between Armed and Recording. Play goes to Idle from Playing and to
    // Playing from the other modes.
    const Case cases[] = {
        {Mode::Idle, false, record, Mode::Recording}, {Mode::Recording, false, record, Mode::Idle},
        {Mode::Idle, true, record, Mode::Armed},      {Mode::Armed, true, record, Mode::Armed},
        {Mode::Playing, true, record, Mode::Armed},   {Mode::Playing, false, record, Mode::Recording},
        {Mode::Recording, true, record, Mode::Idle},  {Mode::Playing, false, play, Mode::Idle},
        {Mode::Idle, false, play, Mode::Playing},     {Mode::Recording, false, play, Mode::Playing},
        {Mode::Armed, false, play, Mode::Playing},
    };
    for (const Case& c : cases) {
        RecorderHost r;
        r.start();
        r.set(startRecOnMove, c.startOnMove);
        // Forced after the pin is set, so the case starts from exactly this mode.
        r.module().mode = c.from;
        r.set(c.button, true);
        EXPECT_EQ(r.module().mode, c.from) << "pressing changes nothing";
        r.set(c.button, false);
        EXPECT_EQ(r.module().mode, c.to) << "from " << c.from << " button " << c.button;
        // A second release event without a press does nothing.
        r.set(c.button, false);
        EXPECT_EQ(r.module().mode, c.to);
    }
}

TEST(RecorderModule, StartAndEndAdjustSetThePlayRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int32_t recordedLength;
        float startAdj, endAdj;
        int32_t startIndex, endIndex;
    };
    // An index is recordedLength * pin / 10, then limited: 200 * 5 / 10 = 100. The start goes no
    // lower than 2, which skips the header, while the end may reach 0 and may lie before the
    // start, as with 100 and 50. A value such as 1e30 fits no int32_t, so the limit has to act
    // before the conversion.
    const Case cases[] = {
        {200, 0.0f, 10.0f, 2, 200},
        {200, 10.0f, 10.0f, 200, 200},
        {200, 5.0f, 2.5f, 100, 50},
        {0, 5.0f, 10.0f, 2, 0},  // before anything was recorded
        {6, 0.0f, 10.0f, 2, 6},  // the three-point pattern
        // Outside 0 to 10 the range stays inside the buffer (13200 floats, last pair at 13198).
        {200, -5.0f, -5.0f, 2, 0},
        {200, 1000.0f, 1000.0f, 13198, 13198},
        {200, 1e30f, -1e30f, 13198, 0},
        {200, nan, nan, 2, 0},
        {-2, 10.0f, 10.0f, 2, 0},  // an empty file leaves the length below 0
    };
    for (const Case& c : cases) {
        RecorderHost r;
        r.start();
        // Written before the pins are set, because the indices are worked out from it when the pin
        // events arrive.
        r.module().recordedLength = c.recordedLength;
        r.set(startAdj, c.startAdj);
        r.set(endAdj, c.endAdj);
        EXPECT_EQ(r.module().startIndex, c.startIndex) << c.recordedLength << " " << c.startAdj;
        EXPECT_EQ(r.module().endIndex, c.endIndex) << c.recordedLength << " " << c.endAdj;
    }
}

TEST(RecorderModule, RoutineFollowsStreamingPins) {
    RecorderHost r;
    r.start();
    EXPECT_EQ(r.host.routine(), "renderBlock");
    // Speed already is 5; the event alone makes the module choose its routine again, and with
    // nothing reported as streaming it takes the one that may suspend.
    r.set(speed, 5.0f);
    EXPECT_EQ(r.host.routine(), "renderBlockOrSuspend");
    r.host.pinState(0, SE_STATE_STREAMING);
    EXPECT_EQ(r.host.routine(), "renderBlock");
    r.host.pinState(0, SE_STATE_ONE_OFF);
    EXPECT_EQ(r.host.routine(), "renderBlockOrSuspend");
    // X Out counts, Y Out and Rec Indicator do not.
    r.host.pinState(xOutPosition, SE_STATE_STREAMING);
    EXPECT_EQ(r.host.routine(), "renderBlock");
    r.host.pinState(xOutPosition, SE_STATE_ONE_OFF);
    // X Out has gone back to one-off first, so a wrong answer here could come from Y Out only.
    r.host.pinState(yOutPosition, SE_STATE_STREAMING);
    EXPECT_EQ(r.host.routine(), "renderBlockOrSuspend");
    // The host hears of a change only: five changes above, one at activation.
    r.host.pinState(recPosition, SE_STATE_STREAMING);
    EXPECT_EQ(r.calls(SE_HOST_ROUTINE_REPLACED).size(), 6u);
}

TEST(RecorderModule, SecondActivationGivesAFreshBufferAndKeepsTheRangeInsideIt) {
    RecorderHost r;
    r.start();
    RecorderModule& m = r.module();
    // Longer than the 13200 floats of the buffer, so both ends meet the limit: 20000 * 9 / 10 =
    // 18000 is cut to 13198.
    m.recordedLength = 20000;  // as after loading a file larger than the buffer at 44.1 kHz
    r.set(endAdj, 10.0f);
    r.set(startAdj, 9.0f);
    EXPECT_EQ(m.endIndex, 13198);
    // A mark that must be gone after the second activation, showing that the pattern starts from
    // zeros again.
    m.pattern[5] = 1.0f;
    r.host.setRate(22050.0f);
    r.host.activate();
    EXPECT_EQ(m.capacity, 6600);
    EXPECT_EQ(m.recordedLength, 20000);
    // No pin event follows the new rate, so activation itself has to refit the range: 220 * 30 =
    // 6600 floats, last pair at 6598. The recorded length stays 20000, which means the buffer and
    // not the length sets the limit.
    EXPECT_EQ(m.startIndex, 6598);
    EXPECT_EQ(m.endIndex, 6598);
    EXPECT_EQ(m.pattern[5], 0.0f);
    EXPECT_EQ(r.host.routine(), "renderBlock");
}

}  // namespace

namespace {

// A host that answers the pin count and nothing else: no buffers, no clock, no tempo.
intptr_t hostWithoutBuffers(void*, int32_t opcode, int32_t, intptr_t, void*, float) {
    // The 0 given to other requests reads as a null address where a buffer is asked for.
    return opcode == SE_HOST_PIN_TOTAL ? RecorderModule::pinTotal : 0;
}

TEST(RecorderModule, AHostWithoutBuffersGetsNothingWritten) {
    SEPlug* plug = makeModule(0, SE_PLUG_AUDIO, &hostWithoutBuffers, nullptr);
    ASSERT_NE(plug, nullptr);
    plug->dispatch(plug, SE_EV_ACTIVATE, 0, 0, nullptr, 0.0f);
    // The missing buffers are tested by getting past this call: a write through a null address
    // would normally end the test program here.
    plug->process(plug, 0, 1024);
    const auto& m = *static_cast<RecorderModule*>(plug->object);
    EXPECT_EQ(m.tempo, 120.0f);  // no time information: 120 bpm
    EXPECT_EQ(m.mode, RecorderModule::Playing);
    // Comes after the last use of m, which refers to the object the plug holds.
    plug->dispatch(plug, SE_EV_DISPOSE, 0, 0, nullptr, 0.0f);
}

}  // namespace
