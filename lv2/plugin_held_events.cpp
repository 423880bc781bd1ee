// The events of a run that found the module busy (the worker or a state save holds it): the run cannot
// play them, but what lasts of them is kept for the next run that plays the module, which takes it on its
// first sample. Notes leave the gate where they left it, the last value of each parameter and the last
// answer to a save request are kept, the last tempo too; a UI message that cannot wait is dropped and
// reported. Only the audio thread's own members are touched, in room made when the instance was built.
#include <algorithm>
#include <cstring>

#include "plugin_instance.h"

namespace lv2adapter {

void PluginInstance::keepHeldEvents(uint32_t frames) {
    eventCount_ = 0;
    readEvents(frames);
    for (size_t e = 0; e < eventCount_; ++e) {
        const TimedEvent& event = events_[e];
        switch (event.kind) {
            case TimedEvent::Kind::note:
                applyNote(event);
                break;
            case TimedEvent::Kind::tempo:
                heldTempo_ = event.number;
                heldTempoDue_ = true;
                break;
            case TimedEvent::Kind::pin:
                if (!takeSetValue(event, heldValues_[event.pin])) break;
                heldSetDue_[static_cast<size_t>(event.pin)] = 1;
                anyHeldSet_ = true;
                break;
            case TimedEvent::Kind::get:
                heldGet_ = true;
                break;
            case TimedEvent::Kind::message:
                if (saveRequestId_ != 0 && event.id == saveRequestId_) {
                    // The worker takes a path of at most maxWorkBytes; the size is kept as it came, so a
                    // longer one is handed on as it would have been.
                    heldSaveAnswerSize_ = event.size;
                    if (event.data != nullptr)
                        std::memcpy(heldSaveAnswer_.data(), event.data,
                                    std::min<size_t>(event.size, heldSaveAnswer_.size()));
                    heldSaveAnswerDue_ = true;
                    break;
                }
                heldMessagesDropped_.fetch_add(1, std::memory_order_relaxed);
                problems_.fetch_or(problemHeldMessages, std::memory_order_relaxed);
                break;
        }
    }
    eventCount_ = 0;
}

void PluginInstance::addHeldEvents() {
    // At most one event per parameter and one of each other kind, before the run's own events.
    auto add = [this](const TimedEvent& event) {
        if (eventCount_ == events_.size()) {
            problems_.fetch_or(problemTooManyEvents, std::memory_order_relaxed);
            return;
        }
        events_[eventCount_++] = event;
    };
    if (heldTempoDue_) {
        heldTempoDue_ = false;
        add({0, TimedEvent::Kind::tempo, heldTempo_, -1, nullptr, 0, 0});
    }
    if (anyHeldSet_) {
        anyHeldSet_ = false;
        for (size_t pin = 0; pin < heldSetDue_.size(); ++pin) {
            if (heldSetDue_[pin] == 0) continue;
            heldSetDue_[pin] = 0;
            const PinValue& value = heldValues_[static_cast<int32_t>(pin)];
            add({0, TimedEvent::Kind::pin, value.number, static_cast<int32_t>(pin), value.text.data(),
                 static_cast<uint32_t>(value.text.size()), 0});
        }
    }
    if (heldSaveAnswerDue_) {
        heldSaveAnswerDue_ = false;
        add({0, TimedEvent::Kind::message, 0.0, -1, heldSaveAnswer_.data(), heldSaveAnswerSize_,
             saveRequestId_});
    }
    if (heldGet_) {
        heldGet_ = false;
        add({0, TimedEvent::Kind::get, 0.0, -1, nullptr, 0, 0});
    }
}

}  // namespace lv2adapter
