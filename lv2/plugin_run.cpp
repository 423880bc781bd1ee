// run(): ports and events into pin events on their samples, calls of at most one module block, outputs
// held while the module is suspended or busy. Nothing here allocates, locks, logs or touches a file.
#include <lv2/atom/util.h>

#include <algorithm>
#include <cstring>

#include "plugin_instance.h"

namespace lv2adapter {

namespace {

// Filled into output ranges before each call: a sample that still holds it was left unwritten and
// takes the output's last value, as the module may leave an output it announced constant.
constexpr uint32_t unwrittenBits = 0x7FC04D48u;

// Copied bit for bit, since the marker is a NaN pattern and isUnwritten later looks for exactly
// these bits.
float unwrittenMarker() {
    float f;
    std::memcpy(&f, &unwrittenBits, sizeof f);
    return f;
}

// Compares bits, because a NaN is unequal even to itself and a float comparison would miss the
// marker. A NaN with other bits coming from the module counts as a written sample.
bool isUnwritten(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b == unwrittenBits;
}

// Without an early exit, so that the compiler can test many samples at once.
bool anyUnwritten(const float* samples, uint32_t count) {
    uint32_t found = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t b;
        std::memcpy(&b, &samples[i], sizeof b);
        found |= static_cast<uint32_t>(b == unwrittenBits);
    }
    return found != 0;
}

}  // namespace

// Each block goes through the same order: inputs filled, events and watch changes cutting the
// block into pieces, each piece processed, outputs copied. Positions called at and end count from
// the block's first sample, event frames from the run's first.
void PluginInstance::run(uint32_t frames) {
    openNotify();
    // Before activation the module is not called; connected outputs get silence instead of
    // whatever the host left in them.
    if (!moduleActivated_) {
        problems_.fetch_or(problemNotActivated, std::memory_order_relaxed);
        for (int32_t position : audioOutputs_) {
            const int32_t port = audio_[static_cast<size_t>(position)].port;
            if (port >= 0 && portData_[static_cast<size_t>(port)] != nullptr)
                std::fill_n(static_cast<float*>(portData_[static_cast<size_t>(port)]), frames, 0.0f);
        }
        return;
    }
    // Returns before the module is claimed, so start events and held events stay due for the next
    // run that has frames.
    if (frames == 0) {
        problems_.fetch_or(problemZeroRun, std::memory_order_relaxed);
        return;
    }
    // Only flagged: the loop below copes by splitting. With a block of 1024, a run of 2500 frames
    // becomes blocks of 1024, 1024 and 452.
    if (hostGaveMaximum_ && frames > static_cast<uint32_t>(blockSize_))
        problems_.fetch_or(problemLongRun, std::memory_order_relaxed);
    if (!enterAudio()) {  // a worker or a state save has the module for a moment
        holdOutputs(frames);
        keepHeldEvents(frames);
        return;
    }
    inRun_ = true;
    // The port scan costs nothing in the usual case, as the count of unconnected ports ends the
    // loop at once when it is zero.
    for (size_t p = 0; unconnectedPorts_ != 0 && p < layout_.ports.size(); ++p) {
        const Port& port = layout_.ports[p];
        if (portData_[port.index] != nullptr) continue;
        // Event ports are optional by the Turtle: without them there are no events and no notifications.
        if (port.type == PortType::atomIn || port.type == PortType::atomOut) continue;
        // An unconnected input reads as its default, an unconnected output is dropped.
        int32_t none = -1;
        // Only the first port found is kept: the exchange succeeds while the field is -1. A failed
        // exchange overwrites none, which is why it is declared afresh on each pass.
        unconnectedPort_.compare_exchange_strong(none, static_cast<int32_t>(port.index),
                                                 std::memory_order_relaxed);
        problems_.fetch_or(problemUnconnected, std::memory_order_relaxed);
    }
    // Held events go in ahead of this run's own, because they are older. The loops here and in
    // fillInputs stop at the first event past their range, so events_ has to stay in frame order.
    eventCount_ = 0;
    addHeldEvents();
    readEvents(frames);
    // While start events are due, both steps are left out: sendStartEvents reads the control ports
    // itself and sends the stored value of each pin, so sending here would come too early and
    // twice.
    if (!startEventsDue_) applyControlChanges();
    if (!startEventsDue_ && anyDirty_) sendDirtyPins();

    size_t nextEvent = 0;
    for (uint32_t start = 0; start < frames;) {
        const uint32_t length = std::min(frames - start, static_cast<uint32_t>(blockSize_));
        // Inputs come before the start events, which judge from these samples whether a watched
        // input is constant or streaming.
        fillInputs(start, length);
        if (startEventsDue_) sendStartEvents(length);
        for (uint32_t at = 0; at < length;) {
            // Takes each event due by this sample, so several on one frame all reach the module
            // before the piece that starts there.
            for (; nextEvent < eventCount_ && events_[nextEvent].frame <= start + at; ++nextEvent)
                applyEvent(events_[nextEvent]);
            // The piece ends at the next event or watch change, whichever is first. With a block
            // of 64, a run of 100 and an event on frame 80, the second block starts at 64 with
            // length 36 and is cut at 80 - 64 = 16, giving pieces 0 to 15 and 16 to 35.
            uint32_t end = length;
            if (nextEvent < eventCount_ && events_[nextEvent].frame < start + length)
                end = events_[nextEvent].frame - start;
            end = applyWatches(at, length, end);
            processPiece(at, end - at);
            // The watches take in the finished piece now, while its samples are still there: the
            // next block's fillInputs overwrites the buffers.
            for (int32_t position : watchedInputs_) {
                AudioBuffer& buffer = audio_[static_cast<size_t>(position)];
                buffer.watch.commit(buffer.samples.data(), at, end);
            }
            at = end;
        }
        copyOutputs(start, length);
        start += length;
    }
    // Events stamped at or past the run's end are applied here rather than lost; the module hears
    // their effect in the next run.
    for (; nextEvent < eventCount_; ++nextEvent) applyEvent(events_[nextEvent]);
    if (announceParameters_) writeParameters();
    // Messages wait until the announcement is through, which can take several runs, so the two do
    // not compete for room on the notify port.
    if (repeatMessages_ && !announceParameters_) writeRepeatedMessages();
    inRun_ = false;
    dataHandedOnly_ = false;
    leaveAudio();
}

// Buffers hold one block and are written from index 0, while the port's data is read from start.
// Notes are consumed here and not in applyEvent, because the gate's samples must be final before
// applyWatches looks for changes in them.
void PluginInstance::fillInputs(uint32_t start, uint32_t length) {
    for (int32_t position : audioInputs_) {
        AudioBuffer& buffer = audio_[static_cast<size_t>(position)];
        float* samples = buffer.samples.data();
        const void* data = buffer.port >= 0 ? portData_[static_cast<size_t>(buffer.port)] : nullptr;
        if (!buffer.watched) {
            // A control-fed or unfed input holds its value in every sample.
            const PinValue& value = store_[buffer.pin];
            std::fill_n(samples, length, static_cast<float>(value.number));
            continue;
        }
        if (data != nullptr)
            std::memcpy(samples, static_cast<const float*>(data) + start, length * sizeof(float));
        else
            std::fill_n(samples, length, 0.0f);
        if (!buffer.midiGate) continue;
        // MIDI keys hold the gate open while any is down, over the Gate input's signal.
        uint32_t at = 0;
        // Each pass settles the stretch up to a note event, using the keys held before it. With no
        // key down, a note on at 10 and its note off at 30, samples 0 to 9 keep the port's signal,
        // 10 to 29 become 1, and the rest keep the signal again. Notes before start were applied
        // with an earlier block.
        for (size_t e = 0; e < eventCount_; ++e) {
            const TimedEvent& event = events_[e];
            if (event.kind != TimedEvent::Kind::note || event.frame < start) continue;
            if (event.frame >= start + length) break;
            const bool open = heldKeys_.any();
            for (; at < event.frame - start; ++at)
                if (open) samples[at] = 1.0f;
            applyNote(event);
        }
        // The stretch after the last note event; keys still held carry over into the next block
        // and run.
        if (heldKeys_.any()) std::fill(samples + at, samples + length, 1.0f);
    }
}

// Any number other than noteOn or noteOff ends in the last branch and releases every key.
void PluginInstance::applyNote(const TimedEvent& event) {
    if (event.number == noteOn)
        heldKeys_.press(event.id);
    else if (event.number == noteOff)
        heldKeys_.release(event.id);
    else
        heldKeys_.clear();
}

// The value is written before the state event goes out, so the module finds the new value when it
// is told of the change.
void PluginInstance::sendPinValue(const ModulePin& pin, const PinValue& value) {
    PinStore::write(pin, value);
    sendPinState(pin.position, SE_STATE_ONE_OFF);
}

// A port acts only when its own value moves. A pin set meanwhile by a patch:Set or the GUI object
// therefore keeps that value as long as the host leaves the control alone.
void PluginInstance::applyControlChanges() {
    for (const ControlInput& control : controlInputs_) {
        const void* data = portData_[control.port];
        if (data == nullptr) continue;  // unconnected: the default stays
        const float value = *static_cast<const float*>(data);
        // Compared by bits, so a NaN standing on the port is not taken for a new change in every
        // run.
        if (std::memcmp(&value, &lastControl_[control.port], sizeof value) == 0) continue;
        lastControl_[control.port] = value;
        const ModulePin& pin = pins_[static_cast<size_t>(control.pin)];
        PinValue& stored = store_[pin.index];
        const double number = PinStore::fromPort(pin, value);
        // Port values that differ but convert to the number already stored send nothing.
        if (number == stored.number) continue;
        stored.number = number;
        if (pin.isAudio()) {
            std::fill(audio_[static_cast<size_t>(pin.position)].samples.begin(),
                      audio_[static_cast<size_t>(pin.position)].samples.end(), static_cast<float>(number));
            sendPinState(pin.position, SE_STATE_ONE_OFF);
        } else {
            sendPinValue(pin, stored);
        }
    }
}

// The module hears only the latest value of a pin the GUI object set several times since the last
// call, since a pin has one flag and one stored value.
void PluginInstance::sendDirtyPins() {
    anyDirty_ = false;
    for (const ModulePin& pin : pins_) {
        if (dirtyPins_[static_cast<size_t>(pin.index)] == 0) continue;
        dirtyPins_[static_cast<size_t>(pin.index)] = 0;
        sendPinValue(pin, store_[pin.index]);
    }
}

// The dirty flags are dropped because the stored values go out below anyway. All control ports are
// read into the store before the first pin event, and lastControl_ is set with them, so that the
// next run sends only real changes.
void PluginInstance::sendStartEvents(uint32_t length) {
    startEventsDue_ = false;
    anyDirty_ = false;
    std::fill(dirtyPins_.begin(), dirtyPins_.end(), 0);
    for (const Port& port : layout_.ports) {
        if (port.type != PortType::control || !port.input || portData_[port.index] == nullptr) continue;
        const float value = *static_cast<const float*>(portData_[port.index]);
        lastControl_[port.index] = value;
        const ModulePin& pin = pins_[static_cast<size_t>(port.pin)];
        store_[pin.index].number = PinStore::fromPort(pin, value);
    }
    // One pin event per input of the audio object, in pin order, as a host starts a module.
    for (const ModulePin& pin : pins_) {
        if (!pin.inAudioArray() || !pin.isInput()) continue;
        if (layout_.routes[static_cast<size_t>(pin.index)] == PinRoute::none) continue;
        // Only the pin's value is set; no state event follows it.
        if (pin.index == pathPin_) {  // its file is read off the audio thread, never here
            PinStore::write(pin, store_[pin.index]);
            continue;
        }
        AudioBuffer& buffer = audio_[static_cast<size_t>(pin.position)];
        if (pin.isAudio()) {
            // The watch starts afresh, and an input that is not streaming is announced as constant
            // even when the watch reports no change, since the module needs a first event for each
            // input.
            if (buffer.watched) {
                // Constant or streaming, from the samples of this piece of the run.
                buffer.watch.reset();
                const InputWatch::Change change = buffer.watch.dueAt(buffer.samples.data(), 0, length, 0);
                sendPinState(pin.position,
                             change == InputWatch::Change::streaming ? SE_STATE_STREAMING : SE_STATE_ONE_OFF);
                continue;
            }
            // Replaces what fillInputs put here for this block, which came from the store before
            // the control ports were read into it.
            std::fill(buffer.samples.begin(), buffer.samples.end(),
                      static_cast<float>(store_[pin.index].number));
            sendPinState(pin.position, SE_STATE_ONE_OFF);
            continue;
        }
        sendPinValue(pin, store_[pin.index]);
    }
}

// Each input is searched only up to the end found so far, so the result is the earliest change of
// all. With end at 64, one input changing at 40 and the next at 20, end goes to 40 and then to 20.
uint32_t PluginInstance::applyWatches(uint32_t at, uint32_t length, uint32_t end) {
    const auto rest = static_cast<uint32_t>(blockSize_);
    for (int32_t position : watchedInputs_) {
        AudioBuffer& buffer = audio_[static_cast<size_t>(position)];
        const float* samples = buffer.samples.data();
        switch (buffer.watch.dueAt(samples, at, length, rest)) {
            case InputWatch::Change::constant:
                sendPinState(position, SE_STATE_ONE_OFF);
                break;
            case InputWatch::Change::streaming:
                sendPinState(position, SE_STATE_STREAMING);
                break;
            case InputWatch::Change::none:
                break;
        }
        end = buffer.watch.nextChange(samples, at, end, rest);
    }
    return end;
}

void PluginInstance::applyEvent(const TimedEvent& event) {
    switch (event.kind) {
        // Only the time info the instance keeps is updated; the module gets no event for a tempo
        // change.
        case TimedEvent::Kind::tempo:
            std::memcpy(timeInfo_ + SE_TIME_INFO_TEMPO_OFFSET, &event.number, sizeof event.number);
            break;
        case TimedEvent::Kind::note:
            break;  // taken into the gate's samples by fillInputs
        case TimedEvent::Kind::pin: {
            const ModulePin& pin = pins_[static_cast<size_t>(event.pin)];
            PinValue& stored = store_[pin.index];
            // A refused value leaves the stored one as it was, and neither the module nor the
            // editor hears of it.
            if (!takeSetValue(event, stored)) break;
            if (pin.index == pathPin_) {
                scheduleWork(0);
                break;
            }
            if (pin.inAudioArray()) sendPinValue(pin, stored);
            // The headless GUI object hears of it too, off the audio thread, and derives what it derives
            // (an envelope's stage text from its end stage).
            if (editor_ && (pin.flags & SE_PIN_GUI) != 0) scheduleWork(2, static_cast<uint32_t>(pin.index));
            break;
        }
        case TimedEvent::Kind::message:
            // Zero means no save request is open, so a message whose id is 0 is not mistaken for
            // an answer to one.
            if (saveRequestId_ != 0 && event.id == saveRequestId_) {
                // A UI's answer to a save request names the file to write: written by the worker.
                scheduleWork(3, 0, event.data, event.size);
                break;
            }
            suspended_ = false;
            suspendAllowed_ = false;
            plug_->dispatch(plug_, SE_EV_MESSAGE_FROM_GUI, static_cast<int32_t>(event.size),
                            static_cast<intptr_t>(event.id), const_cast<void*>(event.data), 0.0f);
            suspendIfAllowed();
            break;
        case TimedEvent::Kind::get:  // a host's generic UI asks for the parameters
            // Starts over from the first parameter and the first message, even when an earlier
            // round is half done.
            startAnnouncement();
            repeatMessages_ = true;
            repeatNext_ = 0;
            break;
    }
}

bool PluginInstance::takeSetValue(const TimedEvent& event, PinValue& value) {
    const ModulePin& pin = pins_[static_cast<size_t>(event.pin)];
    // The number is worked out in a local and stored only when accepted. An out-of-range number
    // may still be taken in fitted form; only a refusal returns false. The first misfit is kept
    // for the log and later ones leave it alone.
    if (pin.kind != SE_KIND_TEXT) {
        double number = value.number;
        const PinStore::Fit fit =
            PinStore::fitNumber(pin, layout_.ranges[static_cast<size_t>(event.pin)], event.number, number);
        if (fit != PinStore::Fit::inRange) {
            int32_t none = -1;
            if (unfitPin_.compare_exchange_strong(none, event.pin, std::memory_order_relaxed)) {
                unfitNumber_.store(event.number, std::memory_order_relaxed);
                unfitTaken_.store(number, std::memory_order_relaxed);
                unfitRefused_.store(fit == PinStore::Fit::refused, std::memory_order_relaxed);
            }
            problems_.fetch_or(problemOutOfRange, std::memory_order_relaxed);
        }
        if (fit == PinStore::Fit::refused) return false;
        value.number = number;
        return true;
    }
    // Staying within the string's capacity keeps assign from allocating on the audio thread. A
    // text exactly as long as the capacity still fits.
    if (event.size > value.text.capacity()) {
        problems_.fetch_or(problemTextTooLong, std::memory_order_relaxed);
        return false;
    }
    value.text.assign(static_cast<const char*>(event.data), event.size);
    return true;
}

// An event wakes a suspended module. The permission is cleared before the call, so the module
// sleeps again only if it allows suspension anew during this call.
void PluginInstance::sendPinState(int32_t position, int32_t state) {
    AudioBuffer& buffer = audio_[static_cast<size_t>(position)];
    // Only pins with sample buffers record their state, which anyInputStreaming reads.
    if (!buffer.samples.empty()) buffer.state = state;
    suspended_ = false;
    suspendAllowed_ = false;
    plug_->dispatch(plug_, SE_EV_PIN_STATE, position, state, nullptr, 0.0f);
    suspendIfAllowed();
}

// Kept apart from the permission so that suspension takes hold once the module's call has
// returned, not in the middle of it.
void PluginInstance::suspendIfAllowed() {
    if (suspendAllowed_) suspended_ = true;
}

bool PluginInstance::anyInputStreaming() const {
    for (int32_t position : audioInputs_)
        if (audio_[static_cast<size_t>(position)].state == SE_STATE_STREAMING) return true;
    return false;
}

void PluginInstance::processPiece(uint32_t at, uint32_t count) {
    if (count == 0) return;
    // The module is not called, but its outputs hold their last sample and the clock runs on, so
    // time is right when an event wakes it.
    if (suspended_) {
        for (int32_t position : audioOutputs_) {
            AudioBuffer& buffer = audio_[static_cast<size_t>(position)];
            std::fill_n(buffer.samples.data() + at, count, buffer.last);
        }
        clock_ += count;
        return;
    }
    const float marker = unwrittenMarker();
    for (int32_t position : audioOutputs_)
        std::fill_n(audio_[static_cast<size_t>(position)].samples.data() + at, count, marker);
    suspendAllowed_ = false;
    plug_->process(plug_, static_cast<int32_t>(at), static_cast<int32_t>(count));
    for (int32_t position : audioOutputs_) {
        AudioBuffer& buffer = audio_[static_cast<size_t>(position)];
        float* samples = buffer.samples.data() + at;
        if (!anyUnwritten(samples, count)) {  // the usual case: every sample written
            buffer.last = samples[count - 1];
            continue;
        }
        // Gaps take the sample before them, and a gap at the start takes the last one of the
        // earlier piece. With last at 0.5, the output gap, 0.2, gap, 0.3 becomes 0.5, 0.2, 0.2,
        // 0.3.
        for (uint32_t i = 0; i < count; ++i) {
            if (isUnwritten(samples[i]))
                samples[i] = buffer.last;
            else
                buffer.last = samples[i];
        }
    }
    // Moved on only after the call, so during process the clock stands at the piece's first
    // sample.
    clock_ += count;
    suspendIfAllowed();
}

// Writes no further than this block. Where the host uses one buffer for an input and an output,
// the input of later blocks is still intact when fillInputs reads it.
void PluginInstance::copyOutputs(uint32_t start, uint32_t length) {
    for (int32_t position : audioOutputs_) {
        const AudioBuffer& buffer = audio_[static_cast<size_t>(position)];
        void* data = buffer.port >= 0 ? portData_[static_cast<size_t>(buffer.port)] : nullptr;
        if (data != nullptr)
            std::memcpy(static_cast<float*>(data) + start, buffer.samples.data(), length * sizeof(float));
    }
}

}  // namespace lv2adapter
