// The atom ports: MIDI notes, parameter sets, transport tempo and UI messages in; module messages out.
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>

#include <algorithm>
#include <cstring>

#include "plugin_instance.h"

namespace lv2adapter {

namespace {

// A note count change that closes the gate whatever was held (all notes off).
constexpr double allNotesOff = -1.0e9;

}  // namespace

void PluginInstance::readEvents(uint32_t frames) {
    eventCount_ = 0;
    if (map_ == nullptr || layout_.eventsIn < 0) return;
    const auto* sequence =
        static_cast<const LV2_Atom_Sequence*>(portData_[static_cast<size_t>(layout_.eventsIn)]);
    if (sequence == nullptr || sequence->atom.type != uris_.atomSequence) return;
    LV2_ATOM_SEQUENCE_FOREACH(sequence, event) {
        const int64_t time = event->time.frames;
        const auto frame =
            static_cast<uint32_t>(std::clamp<int64_t>(time, 0, static_cast<int64_t>(frames) - 1));
        if (event->body.type == uris_.midiEvent && event->body.size >= 1) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(event + 1);
            const uint8_t status = bytes[0] & 0xF0;
            double change = 0.0;
            if (status == 0x90 && event->body.size >= 3)
                change = bytes[2] > 0 ? 1.0 : -1.0;
            else if (status == 0x80)
                change = -1.0;
            else if (status == 0xB0 && event->body.size >= 3 && (bytes[1] == 123 || bytes[1] == 120))
                change = allNotesOff;
            if (change == 0.0) continue;
            if (eventCount_ == events_.size()) {
                problems_.fetch_or(problemTooManyEvents, std::memory_order_relaxed);
                break;
            }
            events_[eventCount_++] = {frame, TimedEvent::Kind::note, change, -1, nullptr, 0, 0};
        } else if (event->body.type == uris_.atomObject || event->body.type == uris_.atomBlank) {
            readObject(frame, reinterpret_cast<const LV2_Atom_Object*>(&event->body));
        }
    }
}

void PluginInstance::readObject(uint32_t frame, const LV2_Atom_Object* object) {
    if (eventCount_ == events_.size()) {
        problems_.fetch_or(problemTooManyEvents, std::memory_order_relaxed);
        return;
    }
    TimedEvent& slot = events_[eventCount_];
    if (object->body.otype == uris_.timePosition) {
        const LV2_Atom* bpm = nullptr;
        lv2_atom_object_get(object, uris_.timeBeatsPerMinute, &bpm, 0);
        if (bpm == nullptr) return;
        double tempo = 0.0;
        if (bpm->type == uris_.atomFloat)
            tempo = reinterpret_cast<const LV2_Atom_Float*>(bpm)->body;
        else if (bpm->type == uris_.atomDouble)
            tempo = reinterpret_cast<const LV2_Atom_Double*>(bpm)->body;
        else
            return;
        slot = {frame, TimedEvent::Kind::tempo, tempo, -1, nullptr, 0, 0};
        ++eventCount_;
        return;
    }
    if (object->body.otype == uris_.patchSet) {
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get(object, uris_.patchProperty, &property, uris_.patchValue, &value, 0);
        if (property == nullptr || value == nullptr || property->type != uris_.atomUrid) return;
        const LV2_URID key = reinterpret_cast<const LV2_Atom_URID*>(property)->body;
        const auto found = std::find(pinKeys_.begin(), pinKeys_.end(), key);
        if (found == pinKeys_.end()) return;
        const auto pin = static_cast<int32_t>(found - pinKeys_.begin());
        if (layout_.routes[static_cast<size_t>(pin)] != PinRoute::state) return;
        slot = {frame, TimedEvent::Kind::pin, 0.0, pin, nullptr, 0, 0};
        if (value->type == uris_.atomString || value->type == uris_.atomPath) {
            const char* text = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
            slot.data = text;
            slot.size = static_cast<uint32_t>(strnlen(text, value->size));
        } else if (value->type == uris_.atomFloat) {
            slot.number = reinterpret_cast<const LV2_Atom_Float*>(value)->body;
        } else if (value->type == uris_.atomDouble) {
            slot.number = reinterpret_cast<const LV2_Atom_Double*>(value)->body;
        } else if (value->type == uris_.atomInt || value->type == uris_.atomBool) {
            slot.number = reinterpret_cast<const LV2_Atom_Int*>(value)->body;
        } else if (value->type == uris_.atomLong) {
            slot.number = static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(value)->body);
        } else {
            return;
        }
        ++eventCount_;
        return;
    }
    if (object->body.otype == uris_.message) {
        const LV2_Atom* id = nullptr;
        const LV2_Atom* data = nullptr;
        lv2_atom_object_get(object, uris_.messageId, &id, uris_.messageData, &data, 0);
        if (id == nullptr || id->type != uris_.atomInt) return;
        slot = {frame,
                TimedEvent::Kind::message,
                0.0,
                -1,
                nullptr,
                0,
                static_cast<uint32_t>(reinterpret_cast<const LV2_Atom_Int*>(id)->body)};
        if (data != nullptr && data->size > 0) {
            slot.data = LV2_ATOM_BODY_CONST(data);
            slot.size = data->size;
        }
        ++eventCount_;
    }
}

void PluginInstance::openNotify() {
    notify_ = nullptr;
    if (map_ == nullptr || layout_.eventsOut < 0) return;
    auto* sequence = static_cast<LV2_Atom_Sequence*>(portData_[static_cast<size_t>(layout_.eventsOut)]);
    if (sequence == nullptr) return;
    notifyCapacity_ = sequence->atom.size;  // the host gives the room it has in the size
    if (notifyCapacity_ < sizeof(LV2_Atom_Sequence_Body)) return;
    notify_ = sequence;
    sequence->atom.type = uris_.atomSequence;
    sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
    sequence->body.unit = 0;
    sequence->body.pad = 0;
}

void PluginInstance::writeNotifyMessage(uint32_t id, int32_t byteCount, const void* data) {
    // A data block for the UI: a message object on the notify port, when there is room.
    if (notify_ == nullptr) return;
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, map_);
    // The event goes into the space after the sequence's last event and is counted in afterwards.
    const uint32_t used = sizeof(LV2_Atom) + notify_->atom.size;
    LV2_Atom_Event* event = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(notify_) + used);
    const uint32_t room = notifyCapacity_ + sizeof(LV2_Atom) - used;
    const uint32_t count = byteCount > 0 && data != nullptr ? static_cast<uint32_t>(byteCount) : 0;
    const uint32_t needed = sizeof(LV2_Atom_Event) + sizeof(LV2_Atom_Object) +
                            2 * sizeof(LV2_Atom_Property_Body) + 8 + lv2_atom_pad_size(count) + 16;
    if (needed > room) return;
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(event) + sizeof(int64_t),
                              room - sizeof(int64_t));
    event->time.frames = 0;
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object(&forge, &frame, 0, uris_.message);
    lv2_atom_forge_key(&forge, uris_.messageId);
    lv2_atom_forge_int(&forge, static_cast<int32_t>(id));
    lv2_atom_forge_key(&forge, uris_.messageData);
    lv2_atom_forge_atom(&forge, count, uris_.atomChunk);
    if (count > 0) lv2_atom_forge_write(&forge, data, count);
    lv2_atom_forge_pop(&forge, &frame);
    notify_->atom.size += static_cast<uint32_t>(lv2_atom_pad_size(sizeof(LV2_Atom_Event) + event->body.size));
}

}  // namespace lv2adapter
