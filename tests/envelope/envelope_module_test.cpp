// Korvelle's description, pin table, activation and routine choice, through the test host.
#include <gtest/gtest.h>

#include <cstring>

#include "envelope_fixture.h"

// Drives the module as a host would, through dispatch events, and judges it by its fields, the
// routine it installs and the calls it makes back. The earlier tests use the fixture's recording
// host, where settings go in first, activation or start follows, and the recorded calls are then
// read in order. The later ones swap in a bare callback host that can withhold pins or buffers,
// and call the processing routines directly. A test builds its own host, so no state passes from
// one test to another.
extern "C" int32_t getModuleProperties(int32_t index, SEModuleInfo* info);

namespace {

using namespace envelope_test;

TEST(EnvelopeModule, Description) {
    SEModuleInfo info{};
    // Set beforehand to show that filling in the description leaves this field as the caller had
    // it.
    info.hostField = 1234;
    ASSERT_EQ(getModuleProperties(0, &info), 1);
    EXPECT_STREQ(info.name, "Korvelle");
    EXPECT_STREQ(info.identifier, "Korvelle/Quorvanta 2.0+");
    // The 24 characters run up to and including the newline, so text after the first line is not
    // compared.
    EXPECT_EQ(std::strncmp(info.about, "Korvelle module v2.0.7 \n", 24), 0);
    EXPECT_EQ(info.flags, 0x180);
    EXPECT_EQ(info.sdkVersion, 2230);
    EXPECT_EQ(info.hostField, 1234);

    // An index other than 0 returns 0 yet still fills in the SDK version, while the name keeps the
    // null it was initialised with.
    SEModuleInfo other{};
    EXPECT_EQ(getModuleProperties(1, &other), 0);
    EXPECT_EQ(other.sdkVersion, 2230);
    EXPECT_EQ(other.name, nullptr);
    // Index and kind are refused separately: first a bad index with a valid kind, then a good
    // index with kind 3.
    EXPECT_EQ(makeModule(1, SE_PLUG_AUDIO, nullptr, nullptr), nullptr);
    EXPECT_EQ(makeModule(0, 3, nullptr, nullptr), nullptr);
}

TEST(EnvelopeModule, PinTable) {
    // A null defaultText or listText means that the module must not write that field, not that it
    // writes null.
    struct Row {
        const char* name;
        int32_t direction, kind;
        const char* defaultText;
        const char* listText;
        int32_t flags;
    };
    const Row rows[] = {
        {"Gate", 0, 5, "0", nullptr, 0},
        {"Modulation", 0, 5, "0", nullptr, 0},
        {"Modulated Seg", 0, 0, "2", "1=0,2=1,3=2,4=3,5=4,6=5,7=6,8=7,None=8", 0x8500},
        {"Modulation Type", 0, 0, "0", "Amplitude,Rate", 0x8400},
        {"Sustain Seg", 0, 0, nullptr, nullptr, 0x8500},
        {"End Seg", 0, 0, nullptr, nullptr, 0x8500},
        {"Invert", 0, 0, "0", "No,Yes", 0x8400},
        {"Amp/Mod", 0, 0, "0", "Amp,Mod", 0x8400},
        {"Envelope Out", 1, 5, nullptr, nullptr, 0},
        {"EnvParams", 0, 1, nullptr, nullptr, 0x8500},
        {"nodes", 0, 1, nullptr, nullptr, 0x10500},
        {"Horiz Zoom", 0, 6, nullptr, nullptr, 0x10500},
        {"Horiz Scroll Offset", 0, 6, nullptr, nullptr, 0x10500},
        {"Load", 0, 4, nullptr, nullptr, 0x400},
        {"Save", 0, 4, nullptr, nullptr, 0x400},
        {"File Name", 0, 1, "Envelope001.qv8", "qv8", 0x10410},
        {"Bkgd RGB", 0, 8, nullptr, nullptr, 0x400},
        {"Text RGB", 0, 8, nullptr, nullptr, 0x400},
        {"Line RGB", 0, 8, nullptr, nullptr, 0x400},
        {"Node RGB", 0, 8, nullptr, nullptr, 0x400},
    };
    EnvelopeHost e;
    const auto& declarations = e.host.declarations();
    ASSERT_EQ(declarations.size(), 20u);
    const char* untouched = "untouched";
    for (int32_t i = 0; i < 20; ++i) {
        // Fields the module leaves alone keep what the host put there.
        SEPinDeclaration d{};
        // A recognisable pointer instead of null tells a field left alone from one the module set
        // to null. For "Gate", defaultText must become "0" while listText still reads "untouched".
        d.defaultText = untouched;
        d.listText = untouched;
        ASSERT_EQ(e.host.plug()->dispatch(e.host.plug(), SE_EV_DESCRIBE_PIN, i, 0, &d, 0.0f), 1);
        const Row& r = rows[i];
        EXPECT_STREQ(d.name, r.name) << i;
        EXPECT_EQ(d.direction, r.direction) << i;
        EXPECT_EQ(d.kind, r.kind) << i;
        EXPECT_STREQ(d.defaultText, r.defaultText != nullptr ? r.defaultText : untouched) << i;
        EXPECT_STREQ(d.listText, r.listText != nullptr ? r.listText : untouched) << i;
        EXPECT_EQ(d.flags, r.flags) << i;
        EXPECT_NE(d.variableAddress, nullptr) << i;
    }
    // The two positions just outside the valid range 0 to 19 must be refused with 0.
    SEPinDeclaration past{};
    EXPECT_EQ(e.host.plug()->dispatch(e.host.plug(), SE_EV_DESCRIBE_PIN, 20, 0, &past, 0.0f), 0);
    EXPECT_EQ(e.host.plug()->dispatch(e.host.plug(), SE_EV_DESCRIBE_PIN, -1, 0, &past, 0.0f), 0);
    Module& m = e.module();
    // The host reads and writes pins through these addresses, so they must point at the module's
    // own members. The three samples cover a buffer pin, a list pin and the text pin.
    EXPECT_EQ(declarations[0].variableAddress, &m.gateIn);
    EXPECT_EQ(declarations[4].variableAddress, &m.sustainSeg);
    EXPECT_EQ(declarations[9].variableAddress, &m.envParams);
}

// Reads the fields before activation. Sustain Seg and End Seg have no default text in the pin
// table, so their 2 and 3 are not taken from it.
TEST(EnvelopeModule, ConstructionDefaults) {
    EnvelopeHost e;
    const Module& m = e.module();
    EXPECT_EQ(m.sustainSeg, 2);
    EXPECT_EQ(m.endSeg, 3);
    EXPECT_EQ(m.modulatedSeg, 2);
    EXPECT_EQ(m.modulationType, 0);
    EXPECT_EQ(m.invert, 0);
    EXPECT_EQ(m.ampMod, 0);
    EXPECT_EQ(m.envParams, nullptr);
    EXPECT_FALSE(m.running);
}

TEST(EnvelopeModule, ActivateInstallsModulatedClearsTheShapeAndSendsTheRate) {
    EnvelopeHost e;
    Module& m = e.module();
    // Non-zero values go in before activation; otherwise the zeros checked below would prove
    // nothing.
    m.levels[3] = 5.0f;
    m.increments[7] = 1.0f;
    m.holdCounts[0] = 9;
    // The rate has to be set before activating, because the message sent during activation carries
    // it and later changes are not passed on.
    e.host.setRate(48000.0f);
    e.host.activate();
    EXPECT_EQ(e.host.routine(), "processModulated");
    EXPECT_EQ(m.levels[3], 0.0f);
    EXPECT_EQ(m.increments[7], 0.0f);
    EXPECT_EQ(m.holdCounts[0], 0);
    EXPECT_EQ(m.pinCount(), 10);

    // RoutineReplaced comes first, then the pin array is built, then "open" carries the rate.
    const auto& calls = e.host.calls;
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().opcode, SE_HOST_ROUTINE_REPLACED);
    EXPECT_EQ(calls.back().opcode, SE_HOST_MESSAGE_TO_GUI);
    EXPECT_EQ(calls.back().index, 4);
    // Read from the low byte up, 6F 70 65 6E are the characters of "open".
    EXPECT_EQ(static_cast<uint32_t>(calls.back().value), 0x6E65706Fu);
    // 48000.0f has the bit pattern 0x473B8000, stored here with the low byte first.
    const std::vector<uint8_t> rateBytes = {0x00, 0x80, 0x3B, 0x47};  // 48000.0f
    EXPECT_EQ(calls.back().data, rateBytes);

    // A later rate change is not forwarded.
    e.host.clearCalls();
    e.host.setRate(96000.0f);
    EXPECT_TRUE(e.host.callsOf(SE_HOST_MESSAGE_TO_GUI).empty());
}

TEST(EnvelopeModule, RoutineChoiceAndAnnouncementFollowThePinStates) {
    struct Case {
        int32_t gateState, modulationState;
        int16_t modulatedSeg;
        const char* routine;
        intptr_t announced;
    };
    // With neither input streaming the routine is idle and 1 is announced; any streaming input
    // makes it 2. The modulated routine needs a streaming modulation pin and a segment other than
    // 8, which the pin table lists as None. A streaming modulation pin with None therefore still
    // gives the plain routine and 2.
    const Case cases[] = {
        {SE_STATE_ONE_OFF, SE_STATE_ONE_OFF, 2, "processIdle", 1},
        {SE_STATE_STREAMING, SE_STATE_ONE_OFF, 2, "processPlain", 2},
        {SE_STATE_STREAMING, SE_STATE_STREAMING, 2, "processModulated", 2},
        {SE_STATE_STREAMING, SE_STATE_STREAMING, 8, "processPlain", 2},
        {SE_STATE_ONE_OFF, SE_STATE_STREAMING, 2, "processModulated", 2},
        {SE_STATE_ONE_OFF, SE_STATE_STREAMING, 8, "processPlain", 2},
    };
    for (const Case& c : cases) {
        EnvelopeHost e;
        e.host.setValue(modulatedSeg, c.modulatedSeg);
        e.start("", 2, 3, 64, c.gateState, c.modulationState);
        EXPECT_EQ(e.host.routine(), c.routine) << c.gateState << c.modulationState << c.modulatedSeg;
        // The last announcement counts, since earlier ones may have been made before both pin
        // states were known. Position 8 is Envelope Out.
        const auto announces = e.host.callsOf(SE_HOST_ANNOUNCE_OUTPUT);
        ASSERT_FALSE(announces.empty());
        EXPECT_EQ(announces.back().index, 8);
        EXPECT_EQ(announces.back().value, c.announced);
    }
}

TEST(EnvelopeModule, EveryPinEventTakesTheTimeAndAnnouncesAtIt) {
    EnvelopeHost e;
    e.start("", 2, 3, 64, SE_STATE_ONE_OFF);
    e.host.clock = 5000;
    // Cleared after start, so that the exact count of two below covers this one event. It also
    // shows that no routine was replaced.
    e.host.clearCalls();
    e.host.pinState(invert, SE_STATE_ONE_OFF);
    ASSERT_EQ(e.host.calls.size(), 2u);
    EXPECT_EQ(e.host.calls[0].opcode, SE_HOST_CURRENT_TIME);
    EXPECT_EQ(e.host.calls[1].opcode, SE_HOST_ANNOUNCE_OUTPUT);
    EXPECT_EQ(e.host.calls[1].value, 1);
    EXPECT_EQ(e.host.calls[1].pointer, 5000);
}

TEST(EnvelopeModule, RunningEnvelopeKeepsTheWalkerAndAnnouncesChanging) {
    EnvelopeHost e;
    // The stage climbs to 1 by 0.25 a sample, which takes four steps, so a run of two samples
    // leaves it unfinished. Had the envelope ended, the change of the gate state below would
    // select the idle routine and announce 1.
    e.start("1.,0.25,", 8, 0, 64, SE_STATE_STREAMING);
    e.run(gatePulse(2, 1, 2));
    ASSERT_TRUE(e.module().running);
    e.host.pinState(gate, SE_STATE_ONE_OFF);  // the gate stops streaming, the envelope still runs
    EXPECT_EQ(e.host.routine(), "processPlain");
    EXPECT_EQ(e.host.callsOf(SE_HOST_ANNOUNCE_OUTPUT).back().value, 2);
}

}  // namespace

namespace {

// A host that declares `pinTotal` pins and gives a buffer only to the positions `withBuffer` allows.
struct SparseHost {
    int32_t pinTotal = Module::pinTotal;
    bool withBuffer[3] = {true, true, true};  // gate, modulation, envelope out
    std::vector<float> buffers[3];

    // The handle is the SparseHost given to makeModule. Opcodes other than the two handled answer
    // 0, and for a buffer address 0 means there is none.
    static intptr_t callback(void* handle, int32_t opcode, int32_t index, intptr_t, void*, float) {
        auto& self = *static_cast<SparseHost*>(handle);
        if (opcode == SE_HOST_PIN_TOTAL) return self.pinTotal;
        if (opcode != SE_HOST_BUFFER_ADDRESS) return 0;
        // Envelope Out sits at position 8 but uses slot 2; gate and modulation keep their own
        // numbers, 0 and 1.
        const int32_t slot = index == out ? 2 : index;
        if (slot < 0 || slot > 2 || !self.withBuffer[slot]) return 0;
        return reinterpret_cast<intptr_t>(self.buffers[slot].data());
    }
};

TEST(EnvelopeModule, AHostWithoutBuffersGetsNothingWritten) {
    // The first three rows declare too few pins to reach Envelope Out at position 8, even though
    // the host would hand out buffers. The other three declare 10 pins and withhold one buffer
    // each.
    const struct {
        int32_t pinTotal;
        bool gate, modulation, out;
    } cases[] = {
        {0, true, true, true},   {1, true, true, true},   {8, true, true, true},
        {10, false, true, true}, {10, true, false, true}, {10, true, true, false},
    };
    for (const auto& c : cases) {
        SparseHost host;
        host.pinTotal = c.pinTotal;
        host.withBuffer[0] = c.gate;
        host.withBuffer[1] = c.modulation;
        host.withBuffer[2] = c.out;
        host.buffers[0].assign(1024, 1.0f);  // a rising edge on the first sample
        host.buffers[1].assign(1024, 0.5f);
        // A value the envelope would not produce, so one written sample is enough to fail the
        // comparison.
        host.buffers[2].assign(1024, -99.0f);
        SEPlug* plug = makeModule(0, SE_PLUG_AUDIO, &SparseHost::callback, &host);
        ASSERT_NE(plug, nullptr);
        plug->dispatch(plug, SE_EV_ACTIVATE, 0, 0, nullptr, 0.0f);
        auto& m = *static_cast<Module*>(plug->object);
        // Called directly, past the host's choice of routine, so that all three are tried with the
        // same missing buffers. The rising gate must not start the envelope either.
        m.processModulated(0, 1024);
        m.processPlain(0, 1024);
        m.processIdle(0, 1024);
        EXPECT_EQ(host.buffers[2], std::vector<float>(1024, -99.0f)) << c.pinTotal;
        EXPECT_FALSE(m.running) << c.pinTotal;
        // Disposal comes last, because m refers to an object owned by the plug.
        plug->dispatch(plug, SE_EV_DISPOSE, 0, 0, nullptr, 0.0f);
    }
}

// A second activation with fewer pins does not keep the buffers of the first.
TEST(EnvelopeModule, ReactivationWithFewerPinsForgetsTheOldBuffers) {
    SparseHost host;
    for (auto& b : host.buffers) b.assign(1024, 0.0f);
    SEPlug* plug = makeModule(0, SE_PLUG_AUDIO, &SparseHost::callback, &host);
    plug->dispatch(plug, SE_EV_ACTIVATE, 0, 0, nullptr, 0.0f);
    auto& m = *static_cast<Module*>(plug->object);
    EXPECT_EQ(m.envelopeOut, host.buffers[2].data());
    // Two pins still cover the gate at position 0 but no longer Envelope Out at 8, so one address
    // must survive and the other must become null.
    host.pinTotal = 2;
    plug->dispatch(plug, SE_EV_ACTIVATE, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(m.envelopeOut, nullptr);
    EXPECT_EQ(m.gateIn, host.buffers[0].data());
    plug->dispatch(plug, SE_EV_DISPOSE, 0, 0, nullptr, 0.0f);
}

}  // namespace
