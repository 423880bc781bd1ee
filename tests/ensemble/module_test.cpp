// Sorbelin's description, exports, pin table, activation, announcements, tail and suspension.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine_fixture.h"
#include "ensemble_fixture.h"

namespace {

using namespace ensemble_test;

TEST(EnsembleModule, Description) {
    SEModuleInfo info{};
    info.hostField = 1234;
    info.flags = 0x55;
    ASSERT_EQ(getModuleProperties(0, &info), 1);
    EXPECT_STREQ(info.name, "Sorbelin");
    EXPECT_STREQ(info.identifier, "morvane Sorbelin 1.0.3+");
    EXPECT_EQ(info.sdkVersion, 2230);
    EXPECT_EQ(info.flags, 0x55) << "the flags keep what the host put there";
    EXPECT_EQ(info.hostField, 1234);
    // The about text: its first line, then notice lines, each ending in a line feed, then an empty line.
    const std::string about = info.about;
    EXPECT_EQ(about.rfind("Sorbelin V1.0.4\n", 0), 0u);
    ASSERT_GE(about.size(), 2u);
    EXPECT_EQ(about.substr(about.size() - 2), "\n\n");
    EXPECT_GT(std::count(about.begin(), about.end(), '\n'), 2);

    SEModuleInfo other{};
    other.name = "untouched";
    other.flags = 7;
    EXPECT_EQ(getModuleProperties(1, &other), 0);
    EXPECT_EQ(other.sdkVersion, 2230);
    EXPECT_STREQ(other.name, "untouched");
    EXPECT_EQ(other.flags, 7);
    EXPECT_EQ(getModuleProperties(0, nullptr), 0);
}

TEST(EnsembleModule, MakesOnlyTheAudioObject) {
    const struct {
        int32_t index, kind;
        bool made;
    } cases[] = {{0, SE_PLUG_AUDIO, true},  {0, SE_PLUG_GUI, false},   {0, 0, false}, {0, 3, false},
                 {1, SE_PLUG_AUDIO, false}, {-1, SE_PLUG_AUDIO, false}};
    for (const auto& c : cases) {
        SEPlug* plug = makeModule(c.index, c.kind, nullptr, nullptr);
        EXPECT_EQ(plug != nullptr, c.made) << c.index << "/" << c.kind;
        if (plug == nullptr) continue;
        EXPECT_EQ(plug->magic, SE_PLUG_MAGIC);
        EXPECT_EQ(plug->kind, SE_PLUG_AUDIO);
        plug->dispatch(plug, SE_EV_DISPOSE, 0, 0, nullptr, 0.0f);
    }
}

TEST(EnsembleModule, PinTable) {
    EnsembleHost e;
    const struct {
        const char* name;
        int32_t direction;
        const char* defaultText;
        float** variable;
    } rows[] = {{"Input", 0, "0", &e.module().inputBuffer},
                {"On/Off", 0, "0", &e.module().switchBuffer},
                {"Output", 1, nullptr, &e.module().outputBuffer}};
    const char* untouched = "untouched";
    for (int32_t i = 0; i < 3; ++i) {
        SEPinDeclaration d{};
        d.defaultText = untouched;
        d.listText = untouched;
        ASSERT_EQ(e.host.plug()->dispatch(e.host.plug(), SE_EV_DESCRIBE_PIN, i, 0, &d, 0.0f), 1);
        EXPECT_STREQ(d.name, rows[i].name);
        EXPECT_EQ(d.direction, rows[i].direction);
        EXPECT_EQ(d.kind, SE_KIND_AUDIO);
        EXPECT_STREQ(d.defaultText, rows[i].defaultText != nullptr ? rows[i].defaultText : untouched);
        EXPECT_STREQ(d.listText, untouched);
        EXPECT_EQ(d.flags, 0);
        EXPECT_EQ(d.variableAddress, rows[i].variable);
    }
    SEPinDeclaration past{};
    past.name = untouched;
    EXPECT_EQ(e.host.plug()->dispatch(e.host.plug(), SE_EV_DESCRIBE_PIN, 3, 0, &past, 0.0f), 0);
    EXPECT_EQ(e.host.plug()->dispatch(e.host.plug(), SE_EV_DESCRIBE_PIN, -1, 0, &past, 0.0f), 0);
    EXPECT_STREQ(past.name, untouched);
}

TEST(EnsembleModule, ActivationSelectsTheEffectAndPreparesTheEngineAtTheHostsRate) {
    EnsembleHost e;
    EXPECT_EQ(e.module().activeRate, 44100.0f);
    EXPECT_EQ(e.module().tailCountdown, 0);
    e.host.setRate(48000.0f);
    e.host.activate();
    EXPECT_EQ(e.host.routine(), "processEnsemble");
    EXPECT_EQ(e.host.callsOf(SE_HOST_ROUTINE_REPLACED).size(), 1u);
    EXPECT_EQ(e.module().activeRate, 48000.0f);
    EXPECT_EQ(e.module().engine.samplesPerMs, 48000.0f * 0.001f);
    EXPECT_NE(e.module().inputBuffer, nullptr);
    // A rate change alone changes nothing until the next activation; that one swaps no routine.
    e.host.setRate(96000.0f);
    EXPECT_EQ(e.module().engine.samplesPerMs, 48000.0f * 0.001f);
    e.host.activate();
    EXPECT_EQ(e.host.callsOf(SE_HOST_ROUTINE_REPLACED).size(), 1u);
    EXPECT_EQ(e.module().activeRate, 96000.0f);
    EXPECT_EQ(e.module().engine.baseDelay, 96000.0f * 0.001f * 0.5f);
}

// Each pin event announces the output changing at the current sample (the tail still moves), then picks
// the routine: the effect while an input streams, the tail otherwise.
TEST(EnsembleModule, AnnouncesTheBusierInputAndChoosesTheRoutine) {
    const struct {
        int32_t input, onOff, announced;
        const char* routine;
    } cases[] = {{0, 0, 2, "processTail"},     {1, 0, 2, "processTail"},     {1, 1, 2, "processTail"},
                 {2, 0, 2, "processEnsemble"}, {0, 2, 2, "processEnsemble"}, {2, 1, 2, "processEnsemble"},
                 {2, 2, 2, "processEnsemble"}};
    for (const auto& c : cases) {
        EnsembleHost e;
        e.start(64, c.input, c.onOff);
        e.host.clock = 777;
        e.host.clearCalls();
        e.host.pinState(onOff, c.onOff);
        ASSERT_EQ(e.host.calls.size() >= 2, true);
        EXPECT_EQ(e.host.calls[0].opcode, SE_HOST_CURRENT_TIME);
        EXPECT_EQ(e.host.calls[1].opcode, SE_HOST_ANNOUNCE_OUTPUT);
        EXPECT_EQ(e.host.calls[1].index, output);
        EXPECT_EQ(e.host.calls[1].value, c.announced) << c.input << "/" << c.onOff;
        EXPECT_EQ(e.host.calls[1].pointer, 777);
        EXPECT_EQ(e.host.routine(), c.routine) << c.input << "/" << c.onOff;
    }
}

TEST(EnsembleModule, NeverAsksForSuspensionWhileAnInputStreams) {
    for (const auto& states : {std::pair{2, 1}, std::pair{1, 2}}) {
        EnsembleHost e;
        e.start(1024, states.first, states.second);
        e.host.run(int64_t{20} * 1024);
        EXPECT_TRUE(e.host.callsOf(SE_HOST_ALLOW_SUSPEND).empty());
    }
}

// After the pin event that starts the tail, suspension is asked for at the end of the first call by
// which the tail's samples have been rendered, and again after every later call. The tail is one
// block, but never shorter than the 1001 samples a crossfade takes.
TEST(EnsembleModule, TheTailEndsInSuspensionOnceTheOutputCanNoLongerMove) {
    const struct {
        int32_t blockSize, callLength, tail, firstSuspendingCall;
    } cases[] = {{1024, 1024, 1024, 1}, {1024, 300, 1024, 4}, {1024, 1, 1024, 1024}, {4096, 4096, 4096, 1},
                 {2000, 1500, 2000, 2}, {64, 64, 1001, 16},   {64, 50, 1001, 21},    {1, 1, 1001, 1001}};
    for (const auto& c : cases) {
        EnsembleHost e;
        e.start(c.blockSize, SE_STATE_ONE_OFF, SE_STATE_ONE_OFF);
        EXPECT_EQ(e.module().tailCountdown, c.tail);
        e.host.clearCalls();
        const int32_t calls = c.firstSuspendingCall + 3;
        for (int32_t i = 1; i <= calls; ++i) {
            e.host.process(0, c.callLength);
            const size_t expected =
                i < c.firstSuspendingCall ? 0u : static_cast<size_t>(i - c.firstSuspendingCall + 1);
            ASSERT_EQ(e.host.callsOf(SE_HOST_ALLOW_SUSPEND).size(), expected)
                << c.blockSize << "/" << c.callLength << " call " << i;
        }
    }
}

// A host that suspends the module holds its output's last value; with short blocks that value must
// already be the one the module would go on producing, not a point part-way along a crossfade.
TEST(EnsembleModule, TheOutputHeldAfterSuspensionIsTheOneItSettlesAt) {
    for (const float switchTo : {1.0f, 0.0f}) {
        EnsembleHost e;
        e.start(64, SE_STATE_STREAMING, SE_STATE_STREAMING);
        e.run(std::vector<float>(2048, 0.3f), std::vector<float>(2048, 1.0f - switchTo));
        // On/Off and Input become constant here: the tail starts.
        e.host.pinState(input, SE_STATE_ONE_OFF);
        e.host.pinState(onOff, SE_STATE_ONE_OFF);
        e.host.clearCalls();
        const std::vector<float> in(64, 0.5f), sw(64, switchTo);
        float held = 0.0f;
        while (e.host.callsOf(SE_HOST_ALLOW_SUSPEND).empty()) held = e.run(in, sw).back();
        for (int block = 0; block < 40; ++block)
            for (float y : e.run(in, sw))
                ASSERT_EQ(bitsOf(y), bitsOf(held)) << switchTo << " block " << block;
    }
}

TEST(EnsembleModule, EachPinEventInTheTailRestartsTheCount) {
    EnsembleHost e;
    e.start(1024, SE_STATE_ONE_OFF, SE_STATE_ONE_OFF);
    e.host.process(0, 1000);
    e.host.pinState(input, SE_STATE_ONE_OFF);
    e.host.clearCalls();
    e.host.process(0, 1000);
    EXPECT_TRUE(e.host.callsOf(SE_HOST_ALLOW_SUSPEND).empty());
    e.host.process(0, 24);
    EXPECT_EQ(e.host.callsOf(SE_HOST_ALLOW_SUSPEND).size(), 1u);
    // Streaming again: back to the effect, no more requests.
    e.host.pinState(onOff, SE_STATE_STREAMING);
    e.host.clearCalls();
    e.host.run(4096);
    EXPECT_TRUE(e.host.callsOf(SE_HOST_ALLOW_SUSPEND).empty());
}

// The tail renders the full effect: its output is the engine's for the same signals.
TEST(EnsembleModule, TheTailRendersTheFullEffect) {
    EnsembleHost e;
    e.start(256, SE_STATE_STREAMING, SE_STATE_STREAMING);
    PreparedEngine reference;
    std::vector<float> in(2048), sw(2048, 1.0f);
    for (size_t i = 0; i < in.size(); ++i) in[i] = std::sin(0.05f * static_cast<float>(i));
    std::vector<float> expected(in.size());
    reference.engine.processPerSample(in.data(), sw.data(), expected.data(), 1024);
    const auto streamed = e.run({in.begin(), in.begin() + 1024}, {sw.begin(), sw.begin() + 1024});
    e.host.pinState(input, SE_STATE_ONE_OFF);
    e.host.pinState(onOff, SE_STATE_ONE_OFF);
    ASSERT_EQ(e.host.routine(), "processTail");
    reference.engine.processPerSample(in.data() + 1024, sw.data() + 1024, expected.data() + 1024, 1024);
    const auto tail = e.run({in.begin() + 1024, in.end()}, {sw.begin() + 1024, sw.end()});
    for (size_t i = 0; i < 1024; ++i) {
        ASSERT_EQ(bitsOf(streamed[i]), bitsOf(expected[i])) << i;
        ASSERT_EQ(bitsOf(tail[i]), bitsOf(expected[1024 + i])) << 1024 + i;
    }
}

TEST(EnsembleModule, WithOnOffAtItsDefaultTheInputPassesThrough) {
    EnsembleHost e;
    e.start(128, SE_STATE_STREAMING, SE_STATE_ONE_OFF);
    std::vector<float> in(1000), sw(1000, 0.0f);
    for (size_t i = 0; i < in.size(); ++i) in[i] = 0.01f * static_cast<float>(i) - 3.0f;
    const auto out = e.run(in, sw);
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(bitsOf(out[i]), bitsOf(in[i])) << i;
}

TEST(EnsembleModule, FitsInOneKibibyteBesidesTheSharedTable) {
    EXPECT_LE(sizeof(EnsembleModule), 1024u);
}

}  // namespace
