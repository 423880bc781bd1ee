// Event dispatch, pin array and host calls of SEModule_base.
#include "se_module_base.h"

#include <cmath>

#include "se_masked_exceptions.h"

namespace {

// A bound on the pin count a host may claim, so a broken answer cannot make activation loop for ever.
constexpr int32_t maxPins = 4096;

// Entry point behind SEPlug.dispatch: recovers the object from the record and forwards the event
// to it, answering 0 when either pointer is null.
intptr_t dispatchEntry(SEPlug* plug, int32_t event, int32_t index, intptr_t value, void* pointer, float opt) {
    if (plug == nullptr || plug->object == nullptr) return 0;
    return static_cast<SEModule_base*>(plug->object)->dispatch(event, index, value, pointer, opt);
}

void processEntry(SEPlug* plug, int32_t offset, int32_t count) {
    if (plug == nullptr || plug->object == nullptr) return;
    static_cast<SEModule_base*>(plug->object)->process(offset, count);
}

}  // namespace

SEModule_base::SEModule_base(SEHostCallback callback, void* hostHandle)
    : callback_(callback), hostHandle_(hostHandle) {
    plug_.magic = SE_PLUG_MAGIC;
    plug_.abiVersion = SE_ABI_VERSION;
    plug_.kind = SE_PLUG_AUDIO;
    plug_.dispatch = dispatchEntry;
    plug_.process = processEntry;
    // Audio objects leave the GUI entry null and fill the other two; SEGUI_base does the reverse.
    plug_.guiDispatch = nullptr;
    plug_.object = this;
}

// An override that skips this base version leaves the pin array as it was. On a first activation
// that means empty: pin() then returns null for every position and pin-state events are dropped.
void SEModule_base::activate() {
    buildPinArray();
}

SEPin* SEModule_base::pin(int32_t position) {
    if (position < 0 || position >= pinCount()) return nullptr;
    return &pins_[static_cast<size_t>(position)];
}

intptr_t SEModule_base::callHost(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt) {
    if (callback_ == nullptr) return 0;
    return callback_(hostHandle_, opcode, index, value, pointer, opt);
}

int64_t SEModule_base::currentTime() {
    return static_cast<int64_t>(callHost(SE_HOST_CURRENT_TIME));
}

void SEModule_base::announceOutput(int32_t pin, int32_t state, int64_t sampleTime) {
    // The sample time travels in the pointer argument.
    callHost(SE_HOST_ANNOUNCE_OUTPUT, pin, state, reinterpret_cast<void*>(static_cast<intptr_t>(sampleTime)));
}

void SEModule_base::allowSuspend() {
    callHost(SE_HOST_ALLOW_SUSPEND);
}

void SEModule_base::sendMessageToGui(uint32_t id, int32_t byteCount, const void* data) {
    callHost(SE_HOST_MESSAGE_TO_GUI, byteCount, static_cast<intptr_t>(id), const_cast<void*>(data));
}

void SEModule_base::installRoutine(Routine routine, const char* name) {
    // Reinstalling the current routine returns before the name is stored, so the earlier name
    // stays and the host is not called.
    if (routine == routine_) return;
    routine_ = routine;
    routineName_ = name;
    // Called after both fields are set, so a host that queries the routine name from inside this
    // callback gets the new one.
    callHost(SE_HOST_ROUTINE_REPLACED);
}

// The range test subtracts instead of adding offset and count, which could overflow. With a block
// of 1024 and offset 1000, a count of 24 runs and 25 is refused. Nothing runs until a routine is
// installed.
void SEModule_base::process(int32_t offset, int32_t count) {
    // A call outside the block the buffers were sized for would read or write past them.
    if (routine_ == nullptr || offset < 0 || count <= 0 || count > blockSize_ - offset) return;
    const SEMaskedExceptions masked;
    (this->*routine_)(offset, count);
}

void SEModule_base::buildPinArray() {
    // Each activation starts from an empty array, so SEPin pointers obtained from pin() earlier no
    // longer hold.
    pins_.clear();
    const intptr_t claimed = callHost(SE_HOST_PIN_TOTAL);
    // Clamped while still pointer-sized, before narrowing to 32 bits: -1 becomes 0 and 5000
    // becomes 4096.
    const int32_t total = claimed < 0 ? 0 : (claimed > maxPins ? maxPins : static_cast<int32_t>(claimed));
    for (int32_t index = 0; index < total; ++index) {
        SEPinDeclaration declaration{};
        // The module's own table can end the loop early, whatever total the host claimed.
        if (!describePin(index, declaration)) break;
        if (!SE_PIN_IN_AUDIO_ARRAY(declaration.flags)) continue;
        // Position counts only the pins kept, so it can fall behind index: if pin 1 of pins 0 to 2
        // is skipped, pin 2 gets position 1. Buffer requests and pin-state events use the
        // position, describePin the index.
        const auto position = static_cast<int32_t>(pins_.size());
        pins_.emplace_back(position, declaration);
        // For an audio pin the declared variable is itself a float pointer, filled here with the
        // host's buffer address. Pins of other kinds get no address from this loop.
        if (declaration.kind == SE_KIND_AUDIO && declaration.variableAddress != nullptr) {
            *static_cast<float**>(declaration.variableAddress) =
                reinterpret_cast<float*>(callHost(SE_HOST_BUFFER_ADDRESS, position));
        }
    }
}

// The state is stored before the hook runs, so onPinState can read it through pin(). A position
// outside the array is ignored.
void SEModule_base::onPinStateEvent(int32_t position, int32_t state) {
    SEPin* target = pin(position);
    if (target == nullptr) return;
    target->setState(state);
    onPinState(position);
    // Tests the stored state, not the argument, so a different state set by the hook itself is
    // kept. `target` stays valid as long as the hook does not rebuild the pin array.
    if (target->state() == SE_STATE_ONE_OFF) target->setState(SE_STATE_STATIC);
}

intptr_t SEModule_base::dispatch(int32_t event, int32_t index, intptr_t value, void* pointer, float opt) {
    // Pin values reach conversions and comparisons in the reactions, so events run masked as well.
    const SEMaskedExceptions masked;
    switch (event) {
        case SE_EV_ACTIVATE:
            activate();
            return 0;
        case SE_EV_DISPOSE:
            // `masked` is a local that keeps no pointer to the object, so its destructor can still
            // run after the delete. The plug record goes with the object.
            delete this;
            return 1;
        case SE_EV_RATE_CHANGE:
            // Keep the last usable rate: modules divide by it.
            if (std::isfinite(opt) && opt > 0.0f) sampleRate_ = opt;
            return 0;
        case SE_EV_BLOCK_CHANGE:
            // The range is checked before narrowing to 32 bits; a rejected value keeps the
            // previous size, so blockSize_ stays positive for the subtraction in process().
            if (value > 0 && value <= INT32_MAX) blockSize_ = static_cast<int32_t>(value);
            return 0;
        case SE_EV_DESCRIBE_PIN:
            if (pointer == nullptr) return 0;
            return describePin(index, *static_cast<SEPinDeclaration*>(pointer)) ? 1 : 0;
        case SE_EV_MESSAGE_FROM_GUI:
            onGuiMessage(static_cast<uint32_t>(value), index, pointer);
            return 0;
        case SE_EV_ROUTINE_QUERY:
            // The name's address goes out as an integer, which is 0 until a first routine is
            // installed.
            return reinterpret_cast<intptr_t>(routineName_);
        case SE_EV_PIN_STATE:
            onPinStateEvent(index, static_cast<int32_t>(value));
            return 0;
        default:
            return 0;
    }
}
