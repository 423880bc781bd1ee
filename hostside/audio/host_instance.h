// One audio object driven through the C ABI: its pins, buffers, sample clock, tempo, pin events,
// process calls, suspension and the trace of every call between the host and the module.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio_opcodes.h"
#include "library.h"
#include "output_watch.h"
#include "pin_table.h"
#include "pin_values.h"
#include "trace.h"
#include "wide_text.h"

class HostInstance : private AudioOpcodes<HostInstance> {
public:
    // Makes the audio object (makeModule kind 1) and reads its pins; raises UsageError when the
    // library makes none.
    HostInstance(const Library& library, Trace& trace);
    ~HostInstance();
    HostInstance(const HostInstance&) = delete;
    HostInstance& operator=(const HostInstance&) = delete;

    const PinTable& pins() const { return pins_; }

    // Set before activate(): the buffers are sized here and their addresses are handed out on Activate.
    void setRate(float rate);
    void setBlockSize(int32_t size);
    // The tempo the time-information answer carries; nullopt answers TimeInfo with null.
    void setTempo(std::optional<double> beatsPerMinute);
    // The folder PinFilePath resolves relative file names against; empty: names are answered as given.
    void setFilesFolder(const std::string& folder) { filesFolder_ = moduleText(folder); }
    // Keeps every file a module names inside the files folder: separators in the name are flattened.
    // For checks that feed modules random texts, which must not write anywhere else on the system.
    void confineFiles(bool confined) { confineFiles_ = confined; }
    void activate();

    // Writes a value where the module reads it: at the pin's variable, or as an audio input's constant.
    void setValue(const PinInfo& pin, const PinValue& value);
    // The pin-state event (state 1 constant, 2 streaming); a pin event ends a suspension.
    void sendPinState(const PinInfo& pin, int32_t state);
    // MessageFromGui with `data` (null when empty), as a GUI object's MessageToAudio arrives; it ends a
    // suspension as a pin event does.
    void sendGuiMessage(uint32_t id, const std::string& data);
    // Where the module's MessageToGui goes besides the trace (the instance's GUI object); none: traced only.
    using GuiMessageSink = std::function<void(uint32_t id, int32_t byteCount, const void* data)>;
    void setGuiMessageSink(GuiMessageSink sink) { guiMessageSink_ = std::move(sink); }

    // The buffer of the audio pin at `position`, blockSize floats; null for any other position.
    float* buffer(int32_t position);
    // Every buffer lies between guard samples that hold a NaN of this bit pattern: a module that writes
    // past a buffer changes them, and one that reads past an input carries the pattern to its output.
    static constexpr uint32_t guardBits = 0x7FC0DEADu;
    static constexpr int32_t guardSamples = 16;
    // Whether every call of the routine is followed by a look at all guard samples (validate's check;
    // off by default, so a render does not pay for it every block).
    void watchGuards(bool on) { watchGuards_ = on; }
    // The first guard sample a call of the routine changed, as "wrote past the end of the buffer of
    // output 2" (or before its start, or of an input), over every watched call so far; empty while none did.
    const std::string& guardDamage() const { return guardDamage_; }
    // Positions of the audio output pins, in pin order.
    const std::vector<int32_t>& audioOutputs() const { return audioOutputs_; }

    // Calls the installed routine on [offset, offset + count) of the block at the current clock, with
    // constant inputs filled in first (streamed inputs are the caller's) and the outputs checked after.
    void process(int32_t offset, int32_t count);
    // Skips the module for [offset, offset + count): its outputs repeat their last values.
    void hold(int32_t offset, int32_t count);
    // process(), or hold() while the module is suspended (block_split.h cuts a block at its changes).
    void run(int32_t offset, int32_t count) {
        if (suspended_)
            hold(offset, count);
        else
            process(offset, count);
    }
    // True after the module allowed suspension while no input streamed, until the next pin event.
    bool suspended() const { return suspended_; }
    // Called just before and just after the module's routine runs in process(), and around the host's
    // own answers to the callbacks the routine makes (after on entry, before on return), so that what is
    // watched is the module's code alone (validate counts its allocator calls); null for none.
    void setRoutineWatch(void (*before)(), void (*after)()) {
        beforeRoutine_ = before;
        afterRoutine_ = after;
    }
    // Samples the module left unwritten on outputs not announced constant, over every call so far.
    int64_t unwrittenSamples() const { return outputs_.unwrittenTotal(); }
    // What a run asked of the module and it of the host, for summaries.
    struct CallCounts {
        int64_t processCalls = 0;  // calls of its process routine
        int64_t moduleCalls = 0;   // callbacks the module made to the host
        int64_t suspensions = 0;   // times it was suspended
        int64_t heldSamples = 0;   // samples rendered while it was suspended
        int64_t firstHeld = -1;    // clock of the first of them; -1 for none
    };
    const CallCounts& counts() const { return counts_; }
    // The state the module last announced for the output at `position` (OutputWatch::notAnnounced if none).
    int32_t announcedState(int32_t position) const { return outputs_.announcedState(position); }
    // The output's last value, which its unwritten samples and a suspension repeat.
    float lastOutputValue(int32_t position) const { return outputs_.lastValue(position); }
    // Changes of outputs announced constant (until the next pin event), over every call so far.
    int64_t constantChanges() const { return outputs_.changedTotal(); }
    const OutputWatch::Change& firstConstantChange() const { return outputs_.firstChange(); }

    // A hook for a check that drives the module in orders no host of ours takes, on purpose (validate's
    // life cycle activates twice and changes the rate and block size between activations). The answers
    // to the module's calls stay the usual ones; what the hook leaves out is the host's own bookkeeping:
    //   makeIfAny(...)       null when the library makes no audio object, where the constructor raises
    //   fixBuffers(samples)  every audio pin's buffer made now (as activate makes them), never to move
    //   sendRawEvent(...)    the event exactly as given, untraced
    //   processRaw(count)    the routine on [0, count) with nothing filled in or watched
    static std::unique_ptr<HostInstance> makeIfAny(const Library& library, Trace& trace);
    void fixBuffers(int32_t samples);
    void sendRawEvent(int32_t event, int32_t index, intptr_t value, float opt);
    void processRaw(int32_t count);

    // The sample clock: the next sample to be processed.
    int64_t clock() const { return clock_; }
    Trace& trace() { return trace_; }
    // RoutineQuery: the name of the installed routine, or "(none)".
    std::string routineName() const;
    void dispose();

private:
    struct AudioPin {
        std::vector<float> storage;  // the guard samples, the buffer, the guard samples
        float* buffer() { return storage.data() + guardSamples; }
        float constant = 0.0f;
        int32_t state = 0;  // the last state the host sent for the pin
    };

    HostInstance(const Library& library, Trace& trace, bool raiseWhenNone);
    // Every audio pin's buffer of `samples` floats, zeroed, between guard samples.
    void makeBuffers(int32_t samples);
    friend class AudioOpcodes<HostInstance>;
    // Counts the call and keeps the routine's watch off while the host answers it.
    static intptr_t callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                             float opt);
    // The answer to each opcode, and its trace line (host_answers.cpp).
    void announceOutput(int32_t position, int32_t state, int64_t time);
    int64_t currentTime();
    float* bufferAddress(int32_t position);
    const void* timeInfo();
    void allowSuspend();
    int32_t pinTotal();
    void pinFilePath(int32_t position, intptr_t size, char* buffer);
    void messageToGui(uint32_t id, int32_t byteCount, const void* data);
    void routineReplaced();
    void otherOpcode(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt);
    // A data-block message in the trace: MessageToGui from the module, MessageFromGui to it.
    void traceData(Trace::Origin origin, const char* name, int32_t byteCount, intptr_t id, const void* data);
    // After a call into the module: an AllowSuspend it sent while no input streamed takes effect.
    void suspendIfAllowed();
    bool anyInputStreaming() const;
    // Looks at every guard sample after a call, notes the first damage and puts the guard back.
    void checkGuards();
    AudioPin* audioPin(int32_t position);

    Trace& trace_;
    SEPlug* plug_ = nullptr;
    PinTable pins_;
    std::vector<std::unique_ptr<AudioPin>> audioPins_;       // by position; null for pins that are not audio
    std::vector<std::shared_ptr<const std::string>> texts_;  // current text of each text pin, by position
    std::vector<std::string> shownValues_;  // each pin's current value as the trace shows it, by position
    std::vector<int32_t> audioOutputs_;
    OutputWatch outputs_;
    int32_t blockSize_ = 1024;
    int64_t clock_ = 0;
    bool activated_ = false;
    bool suspended_ = false;
    bool suspendAllowed_ = false;  // AllowSuspend came, with no input streaming, since the last check
    alignas(8) unsigned char timeInfo_[64] = {};
    bool answerTimeInfo_ = true;
    std::string filesFolder_;
    bool confineFiles_ = false;
    GuiMessageSink guiMessageSink_;
    void (*beforeRoutine_)() = nullptr;
    void (*afterRoutine_)() = nullptr;
    bool inRoutine_ = false;
    CallCounts counts_;
    bool watchGuards_ = false;
    std::string guardDamage_;
};
