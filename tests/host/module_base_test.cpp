// The kit's audio side: pin array, pin-state events, getters, routine installation, dispatch.
#include <gtest/gtest.h>

#include <new>

#include "fake_host.h"
#include "se_module_base.h"

namespace {

// A module with one pin of each placement: audio, GUI-only, shared, and an output.
class ProbeModule : public SEModule_base {
public:
    using SEModule_base::SEModule_base;

    // Declares five pins and returns false for any other index. The index counts every
    // declaration, GUI-only ones included, so it differs from the array position used by pin() and
    // onPinState.
    bool describePin(int32_t index, SEPinDeclaration& d) override {
        static const int32_t flags[] = {0, 0x400, 0x8400, 0, 0x10500};
        if (index < 0 || index >= 5) return false;
        // The casts give the branches one common type. An audio pin hands over the address of its
        // buffer pointer, the others the address of an integer.
        d.variableAddress = index == 0   ? static_cast<void*>(&input)
                            : index == 3 ? static_cast<void*>(&output)
                                         : static_cast<void*>(&value[index]);
        d.kind = index == 0 || index == 3 ? SE_KIND_AUDIO : SE_KIND_INT;
        d.direction = index == 3 ? SE_DIR_OUT : SE_DIR_IN;
        d.name = names[index];
        d.flags = flags[index];
        return true;
    }
    void activate() override {
        // The base runs first; after activation input and output point at the host's buffers,
        // which the routine installed next relies on.
        SEModule_base::activate();
        setProcessRoutine(SE_ROUTINE(ProbeModule, copy));
    }
    // Notes the event, then picks the routine again on every call, even if the choice is the same;
    // RoutineReplacedOnlyOnARealChange depends on that repetition. The pin number is an array
    // position.
    void onPinState(int32_t pin) override {
        seenPin = pin;
        seenState = this->pin(pin)->state();
        if (value[2] == 1)
            setProcessRoutine(SE_ROUTINE(ProbeModule, silence));
        else
            setProcessRoutine(SE_ROUTINE(ProbeModule, copy));
    }
    // Offset and count select absolute positions in the block: offset 2 with count 3 touches
    // samples 2, 3 and 4.
    void copy(int32_t offset, int32_t count) {
        for (int32_t i = offset; i < offset + count; ++i) output[i] = input[i];
    }
    void silence(int32_t offset, int32_t count) {
        for (int32_t i = offset; i < offset + count; ++i) output[i] = 0.0f;
    }

    static constexpr const char* names[5] = {"In", "Gui only", "Shared", "Out", "Gui flagged"};
    float* input = nullptr;
    float* output = nullptr;
    // Indexed by declaration, so the pin "Shared" is value[2] although its array position is 1.
    int32_t value[5] = {};
    // -1 stands for no event seen yet, as no pin in the array has that position.
    int32_t seenPin = -1;
    int32_t seenState = -1;
};

SEPlug* makeProbe(int32_t index, int32_t kind, SEHostCallback callback, void* handle) {
    if (index != 0 || kind != SE_PLUG_AUDIO) return nullptr;
    return (new (std::nothrow) ProbeModule(callback, handle))->plug();
}

// The cast is unchecked, so this may only be used with a host built from makeProbe.
ProbeModule& probeOf(FakeHost& host) {
    return *static_cast<ProbeModule*>(host.plug()->object);
}

TEST(ModuleBase, RecordCarriesMagicVersionAndKind) {
    FakeHost host(makeProbe);
    ASSERT_NE(host.plug(), nullptr);
    EXPECT_EQ(host.plug()->magic, SE_PLUG_MAGIC);
    EXPECT_EQ(host.plug()->abiVersion, static_cast<uint32_t>(SE_ABI_VERSION));
    EXPECT_EQ(host.plug()->kind, SE_PLUG_AUDIO);
    EXPECT_EQ(host.plug()->guiDispatch, nullptr);
    EXPECT_EQ(host.declarations().size(), 5u);
}

TEST(ModuleBase, GettersHaveDefaultsUntilTheHostSetsThem) {
    FakeHost host(makeProbe);
    ProbeModule& probe = probeOf(host);
    EXPECT_EQ(probe.sampleRate(), 44100.0f);
    EXPECT_EQ(probe.blockSize(), 1024);
    host.setRate(48000.0f);
    host.setBlockSize(64);
    EXPECT_EQ(probe.sampleRate(), 48000.0f);
    EXPECT_EQ(probe.blockSize(), 64);
    // Unusable values keep the last good ones.
    host.setRate(0.0f);
    host.setRate(-1.0f);
    host.setBlockSize(0);
    EXPECT_EQ(probe.sampleRate(), 48000.0f);
    EXPECT_EQ(probe.blockSize(), 64);
}

TEST(ModuleBase, PinArraySkipsGuiOnlyPinsAndFetchesBuffers) {
    FakeHost host(makeProbe);
    host.activate();
    ProbeModule& probe = probeOf(host);
    // Declarations 1 and 4 are left out, so array positions 0, 1 and 2 stand for declarations 0, 2
    // and 3.
    ASSERT_EQ(probe.pinCount(), 3);  // In, Shared, Out
    EXPECT_STREQ(probe.pin(0)->name(), "In");
    EXPECT_STREQ(probe.pin(1)->name(), "Shared");
    EXPECT_STREQ(probe.pin(2)->name(), "Out");
    EXPECT_EQ(probe.pin(3), nullptr);
    EXPECT_EQ(probe.pin(-1), nullptr);
    // Buffers are asked for by array position.
    const auto buffers = host.callsOf(SE_HOST_BUFFER_ADDRESS);
    ASSERT_EQ(buffers.size(), 2u);
    EXPECT_EQ(buffers[0].index, 0);
    // "Out" is declaration 3 but is requested as position 2; the integer pin between the two audio
    // pins requests no buffer.
    EXPECT_EQ(buffers[1].index, 2);
    EXPECT_EQ(probe.input, host.buffer(0).data());
    EXPECT_EQ(probe.output, host.buffer(2).data());
}

TEST(ModuleBase, PinStateIsStoredBeforeTheHandlerAndOneOffBecomesStatic) {
    FakeHost host(makeProbe);
    host.activate();
    ProbeModule& probe = probeOf(host);
    host.pinState(0, SE_STATE_ONE_OFF);
    EXPECT_EQ(probe.seenPin, 0);
    // seenState holds what the handler read during the event, while state() on the next line is
    // read after it: one-off lasts only for the handler, then turns static.
    EXPECT_EQ(probe.seenState, SE_STATE_ONE_OFF);
    EXPECT_EQ(probe.pin(0)->state(), SE_STATE_STATIC);
    host.pinState(0, SE_STATE_STREAMING);
    EXPECT_EQ(probe.seenState, SE_STATE_STREAMING);
    EXPECT_EQ(probe.pin(0)->state(), SE_STATE_STREAMING);
    // Events for positions outside the array are ignored.
    probe.seenPin = -1;
    host.pinState(7, SE_STATE_STREAMING);
    host.pinState(-1, SE_STATE_STREAMING);
    EXPECT_EQ(probe.seenPin, -1);
}

TEST(ModuleBase, RoutineReplacedOnlyOnARealChange) {
    FakeHost host(makeProbe);
    host.activate();
    // The single call comes from activate, which installs copy.
    EXPECT_EQ(host.callsOf(SE_HOST_ROUTINE_REPLACED).size(), 1u);
    EXPECT_EQ(host.routine(), "copy");
    host.pinState(0, SE_STATE_ONE_OFF);  // copy again: no change
    EXPECT_EQ(host.callsOf(SE_HOST_ROUTINE_REPLACED).size(), 1u);
    // setValue takes the declaration index 2, whereas the event below takes array position 1; both
    // mean "Shared". The value must be in place first, because the handler reads it to choose
    // silence.
    host.setValue(2, int32_t{1});
    host.pinState(1, SE_STATE_ONE_OFF);
    ASSERT_EQ(host.callsOf(SE_HOST_ROUTINE_REPLACED).size(), 2u);
    EXPECT_EQ(host.callsOf(SE_HOST_ROUTINE_REPLACED).back().routine, "silence");
}

TEST(ModuleBase, ProcessRunsTheRoutineOnlyInsideTheBlock) {
    FakeHost host(makeProbe);
    host.setBlockSize(8);
    host.activate();
    for (int i = 0; i < 8; ++i) host.buffer(0)[static_cast<size_t>(i)] = static_cast<float>(i + 1);
    // The inputs are 1 to 8, so samples 2 to 4 give 3, 4 and 5, and the zeros around them show
    // that nothing else was written.
    host.process(2, 3);
    const std::vector<float> expected = {0, 0, 3, 4, 5, 0, 0, 0};
    EXPECT_EQ(host.buffer(2), expected);
    // A call reaching past the block is refused rather than running off the buffers.
    host.process(6, 3);
    // Samples 6 to 8 would need nine in a block of eight, so the call above is refused whole,
    // without writing 6 and 7; a negative offset is refused too.
    host.process(-1, 2);
    EXPECT_EQ(host.buffer(2), expected);
}

}  // namespace
