// Lifecycle, pin events and process calls of one audio object.
#include "host_instance.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "errors.h"
#include "number_text.h"

// Drives one module object from creation to disposal. The constructor makes the plug and sizes the
// per-position tables, activate() fixes the buffers, and from then on the caller alternates
// setValue() and pin events with process() or hold(), each of which advances clock_. Calls into
// the module go through plug_->dispatch and plug_->process, while the module's own calls return
// through callback() during them, so state such as clock_ and suspendAllowed_ must be right before
// each call. The trace is held by reference and written even from the destructor, so it must
// outlive the host.
HostInstance::HostInstance(const Library& library, Trace& trace) : HostInstance(library, trace, true) {}

std::unique_ptr<HostInstance> HostInstance::makeIfAny(const Library& library, Trace& trace) {
    // Plain new, because std::make_unique cannot reach the private constructor. With no plug the
    // host is destroyed here, and dispose() then returns at once.
    std::unique_ptr<HostInstance> host(new HostInstance(library, trace, false));
    return host->plug_ != nullptr ? std::move(host) : nullptr;
}

HostInstance::HostInstance(const Library& library, Trace& trace, bool raiseWhenNone) : trace_(trace) {
    trace_.line(Trace::Origin::host, clock_, "MakeModule").field("index", 0).field("kind", SE_PLUG_AUDIO);
    // The module receives `this` as its handle, so a callback made from inside make finds plug_
    // still null and the pin tables empty.
    plug_ = library.make(SE_PLUG_AUDIO, &HostInstance::callback, this);
    if (plug_ == nullptr && !raiseWhenNone) return;
    if (plug_ == nullptr)
        throw UsageError("'" + library.path() + "' makes no audio object (makeModule kind 1 returned null)");
    pins_ = PinTable::describe(plug_);
    trace_.line(Trace::Origin::host, clock_, "DescribePin").field("count", pins_.declarationCount());
    audioPins_.resize(static_cast<size_t>(pins_.positionCount()));
    texts_.resize(static_cast<size_t>(pins_.positionCount()));
    shownValues_.resize(static_cast<size_t>(pins_.positionCount()));
    for (const PinInfo& pin : pins_.pins()) {
        if (!pin.inAudioArray() || !pin.isAudio()) continue;
        // Every audio pin in the array gets an AudioPin here, which is why process(),
        // anyInputStreaming() and checkGuards() dereference the entry without a null check.
        audioPins_[static_cast<size_t>(pin.position)] = std::make_unique<AudioPin>();
        if (!pin.isInput()) audioOutputs_.push_back(pin.position);
    }
}

HostInstance::~HostInstance() {
    dispose();
}

void HostInstance::setRate(float rate) {
    trace_.line(Trace::Origin::host, clock_, "RateChange").field("rate", formatFloat(rate));
    plug_->dispatch(plug_, SE_EV_RATE_CHANGE, 0, 0, nullptr, rate);
}

void HostInstance::setBlockSize(int32_t size) {
    // The module keeps the buffer addresses it got on Activate: they must not move afterwards.
    if (activated_) throw std::logic_error("block size changed after activation");
    blockSize_ = size;
    trace_.line(Trace::Origin::host, clock_, "BlockChange").field("size", size);
    plug_->dispatch(plug_, SE_EV_BLOCK_CHANGE, 0, size, nullptr, 0.0f);
}

void HostInstance::setTempo(std::optional<double> beatsPerMinute) {
    answerTimeInfo_ = beatsPerMinute.has_value();
    const double tempo = beatsPerMinute.value_or(0.0);
    // Nothing is sent to the module: it reads the new tempo from timeInfo_ when it next asks.
    // Without a tempo the stored 0 is not handed out, since timeInfo() answers null.
    std::memcpy(timeInfo_ + SE_TIME_INFO_TEMPO_OFFSET, &tempo, sizeof tempo);
}

void HostInstance::makeBuffers(int32_t samples) {
    for (const auto& pin : audioPins_)
        if (pin != nullptr) {
            float guard = 0.0f;
            std::memcpy(&guard, &guardBits, sizeof guard);
            // Guards go everywhere first, then the middle is zeroed: 1024 samples take 1024 + 2 *
            // 16 = 1056 floats, with the buffer at indices 16 to 1039.
            pin->storage.assign(static_cast<size_t>(samples + 2 * guardSamples), guard);
            std::fill(pin->buffer(), pin->buffer() + samples, 0.0f);
        }
}

void HostInstance::activate() {
    makeBuffers(blockSize_);
    // The watch keeps these raw addresses, so the buffers must exist by now and must not be
    // reallocated later.
    for (int32_t position : audioOutputs_) outputs_.addOutput(position, buffer(position));
    outputs_.setGrace(blockSize_);
    activated_ = true;
    trace_.line(Trace::Origin::host, clock_, "Activate");
    plug_->dispatch(plug_, SE_EV_ACTIVATE, 0, 0, nullptr, 0.0f);
}

// Only stores the value; sendPinState() tells the module. Call this first, because the event's
// trace line shows the value stored here.
void HostInstance::setValue(const PinInfo& pin, const PinValue& value) {
    if (pin.inAudioArray()) shownValues_[static_cast<size_t>(pin.position)] = formatPinValue(value);
    if (pin.isAudio()) {
        // An audio constant reaches the buffer only when process() fills the range, so a change
        // takes effect from the next processed piece.
        if (AudioPin* audio = audioPin(pin.position)) audio->constant = value.number;
        return;
    }
    if (pin.inAudioArray() && pin.declaration.kind == SE_KIND_TEXT)
        texts_[static_cast<size_t>(pin.position)] = value.text;
    writePinValue(pin, value);
}

void HostInstance::sendPinState(const PinInfo& pin, int32_t state) {
    if (!pin.inAudioArray()) return;
    // Recorded before the dispatch, so that an AllowSuspend sent from the module's handler is
    // judged by the new state: a pin that just began streaming already blocks it.
    if (AudioPin* audio = audioPin(pin.position)) audio->state = state;
    suspended_ = false;
    // Cleared before the dispatch, so that only a permission given in answer to this event can
    // suspend the module again.
    suspendAllowed_ = false;
    outputs_.pinEvent();
    {
        Trace::Line line = trace_.line(Trace::Origin::host, clock_, "PinState");
        line.field("pin", pin.position).field("state", state);
        if (state != SE_STATE_STREAMING) line.field("value", shownValues_[static_cast<size_t>(pin.position)]);
    }
    plug_->dispatch(plug_, SE_EV_PIN_STATE, pin.position, state, nullptr, 0.0f);
    suspendIfAllowed();
}

void HostInstance::suspendIfAllowed() {
    if (!suspendAllowed_) return;
    // Counts only the step from running to suspended.
    if (!suspended_) ++counts_.suspensions;
    suspended_ = true;
    trace_.line(Trace::Origin::finding, clock_, "Suspended");
}

void HostInstance::sendGuiMessage(uint32_t id, const std::string& data) {
    suspended_ = false;
    suspendAllowed_ = false;
    outputs_.pinEvent();
    const auto count = static_cast<int32_t>(data.size());
    traceData(Trace::Origin::host, "MessageFromGui", count, id, data.data());
    void* pointer = data.empty() ? nullptr : const_cast<char*>(data.data());
    plug_->dispatch(plug_, SE_EV_MESSAGE_FROM_GUI, count, static_cast<intptr_t>(id), pointer, 0.0f);
    suspendIfAllowed();
}

HostInstance::AudioPin* HostInstance::audioPin(int32_t position) {
    if (position < 0 || position >= static_cast<int32_t>(audioPins_.size())) return nullptr;
    return audioPins_[static_cast<size_t>(position)].get();
}

float* HostInstance::buffer(int32_t position) {
    AudioPin* pin = audioPin(position);
    return pin != nullptr && !pin->storage.empty() ? pin->buffer() : nullptr;
}

bool HostInstance::anyInputStreaming() const {
    for (const PinInfo& pin : pins_.pins()) {
        if (!pin.inAudioArray() || !pin.isInput() || !pin.isAudio()) continue;
        if (audioPins_[static_cast<size_t>(pin.position)]->state == SE_STATE_STREAMING) return true;
    }
    return false;
}

void HostInstance::process(int32_t offset, int32_t count) {
    // Comparing with blockSize_ - offset avoids overflowing offset + count. In a block of 1024,
    // offset 1000 accepts a count of 24 and rejects 25.
    if (offset < 0 || count <= 0 || count > blockSize_ - offset)
        throw std::logic_error("process range outside the block");
    for (const PinInfo& pin : pins_.pins()) {
        if (!pin.inAudioArray() || !pin.isInput() || !pin.isAudio()) continue;
        AudioPin& audio = *audioPins_[static_cast<size_t>(pin.position)];
        if (audio.state != SE_STATE_STREAMING)
            std::fill(audio.buffer() + offset, audio.buffer() + offset + count, audio.constant);
    }
    // Must precede the routine: settle() recognises a sample as unwritten by finding this marker
    // still in place.
    outputs_.mark(offset, count);
    trace_.line(Trace::Origin::host, clock_, "Process").field("offset", offset).field("count", count);
    suspendAllowed_ = false;
    // Tells callback() that it interrupts the routine, so it pauses the watch while the host
    // answers.
    inRoutine_ = true;
    ++counts_.processCalls;
    if (beforeRoutine_ != nullptr) beforeRoutine_();
    plug_->process(plug_, offset, count);
    if (afterRoutine_ != nullptr) afterRoutine_();
    inRoutine_ = false;
    if (watchGuards_) checkGuards();
    outputs_.settle(offset, count, clock_, trace_);
    // Advanced only now, so callbacks from the routine and settle() both see the clock of the
    // range's first sample.
    clock_ += count;
    suspendIfAllowed();
}

void HostInstance::checkGuards() {
    for (const PinInfo& pin : pins_.pins()) {
        if (!pin.inAudioArray() || !pin.isAudio()) continue;
        AudioPin& audio = *audioPins_[static_cast<size_t>(pin.position)];
        for (int32_t i = 0; i < static_cast<int32_t>(audio.storage.size()); ++i) {
            // Jumps over the buffer itself: with 1024 samples, i goes from 16 to 1040, the first
            // guard behind it.
            if (i == guardSamples) i += blockSize_;
            uint32_t bits = 0;
            // Compared as bits, since a NaN never equals itself as a float.
            std::memcpy(&bits, &audio.storage[static_cast<size_t>(i)], sizeof bits);
            if (bits == guardBits) continue;
            if (guardDamage_.empty())
                guardDamage_ = std::string(i < guardSamples ? "wrote before the start" : "wrote past the end") +
                               " of the buffer of " + (pin.isInput() ? "input " : "output ") +
                               std::to_string(pin.position) + " (" + std::to_string(blockSize_) + " samples)";
            // Restored so that the same damage is not found again after the next call.
            std::memcpy(&audio.storage[static_cast<size_t>(i)], &guardBits, sizeof bits);
        }
    }
}

void HostInstance::hold(int32_t offset, int32_t count) {
    // Taken before the clock moves, so it names the first held sample.
    if (counts_.firstHeld < 0) counts_.firstHeld = clock_;
    counts_.heldSamples += count;
    outputs_.hold(offset, count);
    clock_ += count;
}

void HostInstance::fixBuffers(int32_t samples) {
    makeBuffers(samples);
}

void HostInstance::sendRawEvent(int32_t event, int32_t index, intptr_t value, float opt) {
    plug_->dispatch(plug_, event, index, value, nullptr, opt);
}

void HostInstance::processRaw(int32_t count) {
    plug_->process(plug_, 0, count);
    // The clock still moves, so the module's CurrentTime calls see time pass.
    clock_ += count;
}

std::string HostInstance::routineName() const {
    if (plug_ == nullptr) return "(none)";
    const auto* name =
        reinterpret_cast<const char*>(plug_->dispatch(plug_, SE_EV_ROUTINE_QUERY, 0, 0, nullptr, 0.0f));
    // Copied into a string, so the result does not depend on the module's memory.
    return name != nullptr && *name != '\0' ? std::string(name) : std::string("(none)");
}

void HostInstance::dispose() {
    if (plug_ == nullptr) return;
    trace_.line(Trace::Origin::host, clock_, "Dispose");
    disposePlug(plug_);
    // Makes a second call harmless, as when the destructor follows an explicit dispose().
    plug_ = nullptr;
}
