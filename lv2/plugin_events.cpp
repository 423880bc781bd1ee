// The atom ports: MIDI notes, parameter sets, transport tempo and UI messages in; module messages out.
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>

#include <algorithm>
#include <cstring>

#include "kit_message.h"
#include "plugin_instance.h"

namespace lv2adapter {

void PluginInstance::readEvents(uint32_t frames) {
    if (map_ == nullptr || layout_.eventsIn < 0) return;
    const auto* sequence =
        static_cast<const LV2_Atom_Sequence*>(portData_[static_cast<size_t>(layout_.eventsIn)]);
    if (sequence == nullptr || sequence->atom.type != uris_.atomSequence) return;
    // Hosts may hand buffers aligned to 4 bytes only: event headers, which hold a 64-bit time, are copied
    // out rather than read in place.
    const auto* begin = reinterpret_cast<const uint8_t*>(&sequence->body + 1);
    const uint8_t* end = reinterpret_cast<const uint8_t*>(&sequence->body) + sequence->atom.size;
    for (const uint8_t* at = begin; at + sizeof(LV2_Atom_Event) <= end;) {
        LV2_Atom_Event header;
        std::memcpy(&header, at, sizeof header);
        const LV2_Atom_Event* event = &header;
        const uint8_t* body = at + sizeof header;
        at += lv2_atom_pad_size(static_cast<uint32_t>(sizeof header) + header.body.size);
        if (body + header.body.size > end) break;
        const int64_t time = event->time.frames;
        const auto frame =
            static_cast<uint32_t>(std::clamp<int64_t>(time, 0, static_cast<int64_t>(frames) - 1));
        if (event->body.type == uris_.midiEvent && event->body.size >= 1) {
            const uint8_t* bytes = body;
            const uint8_t status = bytes[0] & 0xF0;
            double change = 0.0;
            if (status == 0x90 && event->body.size >= 3)
                change = bytes[2] > 0 ? noteOn : noteOff;
            else if (status == 0x80 && event->body.size >= 2)
                change = noteOff;
            else if (status == 0xB0 && event->body.size >= 3 && (bytes[1] == 123 || bytes[1] == 120))
                change = allNotesOff;
            else
                continue;
            if (eventCount_ == events_.size()) {
                problems_.fetch_or(problemTooManyEvents, std::memory_order_relaxed);
                break;
            }
            const uint32_t key = change == allNotesOff ? 0 : HeldKeys::keyOf(bytes[0] & 0x0Fu, bytes[1]);
            events_[eventCount_++] = {frame, TimedEvent::Kind::note, change, -1, nullptr, 0, key};
        } else if (event->body.type == uris_.atomObject || event->body.type == uris_.atomBlank) {
            readObject(frame, reinterpret_cast<const LV2_Atom_Object*>(body - sizeof(LV2_Atom)));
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
            std::memcpy(&tempo, LV2_ATOM_BODY_CONST(bpm), sizeof tempo);
        else
            return;
        slot = {frame, TimedEvent::Kind::tempo, tempo, -1, nullptr, 0, 0};
        ++eventCount_;
        return;
    }
    if (object->body.otype == uris_.patchSet) {
        LV2_URID key = 0;
        const LV2_Atom* value = nullptr;
        if (!readPatchSet(object, uris_, key, value)) return;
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
            std::memcpy(&slot.number, LV2_ATOM_BODY_CONST(value), sizeof slot.number);
        } else if (value->type == uris_.atomInt || value->type == uris_.atomBool) {
            slot.number = reinterpret_cast<const LV2_Atom_Int*>(value)->body;
        } else if (value->type == uris_.atomLong) {
            int64_t number;
            std::memcpy(&number, LV2_ATOM_BODY_CONST(value), sizeof number);
            slot.number = static_cast<double>(number);
        } else {
            return;
        }
        ++eventCount_;
        return;
    }
    if (object->body.otype == uris_.patchGet) {
        slot = {frame, TimedEvent::Kind::get, 0.0, -1, nullptr, 0, 0};
        ++eventCount_;
        return;
    }
    uint32_t id = 0, count = 0;
    const void* data = nullptr;
    if (object->body.otype == uris_.message && readKitMessage(object, uris_, id, data, count)) {
        slot = {frame, TimedEvent::Kind::message, 0.0, -1, data, count, id};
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

bool PluginInstance::fitsEmptyNotify(size_t payload) const {
    return notify_ != nullptr &&
           notifyEventOverhead + payload <= notifyCapacity_ - sizeof(LV2_Atom_Sequence_Body);
}

uint32_t PluginInstance::notifyRoom() {
    // The forge writes after the sequence's last event; every write goes through memcpy, so a host's
    // buffer aligned to 4 bytes only is written safely.
    if (notify_ == nullptr) return 0;
    const uint32_t used = sizeof(LV2_Atom) + notify_->atom.size;
    const uint32_t total = notifyCapacity_ + sizeof(LV2_Atom);
    if (used >= total) return 0;
    lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<uint8_t*>(notify_) + used, total - used);
    return total - used;
}

void PluginInstance::writeParameters() {
    // A patch:Set of every pin kept in the state on the notify port: the parameters, so that a host shows
    // what a restore, a preset or the GUI object set, and the editor's own pins (the shape), so that a UI
    // opens on the session's shape. What does not fit the host's buffer goes out in the next runs, from
    // the parameter where this run stopped.
    if (notify_ == nullptr) return;
    for (; announceNext_ < pins_.size(); ++announceNext_) {
        const ModulePin& pin = pins_[announceNext_];
        const int32_t index = pin.index;
        if (layout_.routes[static_cast<size_t>(index)] != PinRoute::state) continue;
        const PinValue& value = store_[index];
        // A value that would not fit even an empty sequence is never announced.
        if (!fitsEmptyNotify(value.text.size())) {
            problems_.fetch_or(problemNotifyTooSmall, std::memory_order_relaxed);
            continue;
        }
        if (notifyRoom() < notifyEventOverhead + value.text.size()) return;
        lv2_atom_forge_frame_time(&forge_, 0);
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_object(&forge_, &frame, 0, uris_.patchSet);
        lv2_atom_forge_key(&forge_, uris_.patchProperty);
        lv2_atom_forge_urid(&forge_, pinKeys_[static_cast<size_t>(index)]);
        lv2_atom_forge_key(&forge_, uris_.patchValue);
        // The file name goes out as the atom:Path its parameter is declared as; other texts (the
        // editor's shape) as the strings they are declared as.
        if (pin.kind == SE_KIND_TEXT && index == pathPin_)
            lv2_atom_forge_path(&forge_, value.text.c_str(), static_cast<uint32_t>(value.text.size() + 1));
        else if (pin.kind == SE_KIND_TEXT)
            lv2_atom_forge_string(&forge_, value.text.c_str(), static_cast<uint32_t>(value.text.size()));
        else if (pin.kind == SE_KIND_FLOAT)
            lv2_atom_forge_float(&forge_, static_cast<float>(value.number));
        else
            lv2_atom_forge_int(&forge_, static_cast<int32_t>(value.number));
        lv2_atom_forge_pop(&forge_, &frame);
        notify_->atom.size += static_cast<uint32_t>(forge_.offset);
    }
    announceParameters_ = false;
    announceNext_ = 0;
}

void PluginInstance::writeRepeatedMessages() {
    // The GUI object's messages sent before a UI asked, again for the UI that asks; as the parameters,
    // over several runs when the host's buffer is small.
    if (notify_ == nullptr) return;
    for (; repeatNext_ < earlyMessages_.size(); ++repeatNext_) {
        const EarlyMessage& message = earlyMessages_[repeatNext_];
        if (!fitsEmptyNotify(message.data.size())) {
            problems_.fetch_or(problemNotifyTooSmall, std::memory_order_relaxed);
            continue;
        }
        if (!writeNotifyMessage(message.id, static_cast<int32_t>(message.data.size()), message.data.data()))
            return;
    }
    repeatMessages_ = false;
    repeatNext_ = 0;
}

bool PluginInstance::writeNotifyMessage(uint32_t id, int32_t byteCount, const void* data) {
    // A data block for the UI: a message object on the notify port, when there is room.
    const uint32_t count = byteCount > 0 && data != nullptr ? static_cast<uint32_t>(byteCount) : 0;
    if (notifyRoom() < notifyEventOverhead + static_cast<size_t>(count)) return false;
    lv2_atom_forge_frame_time(&forge_, 0);
    forgeKitMessage(forge_, uris_, id, data, count);
    notify_->atom.size += static_cast<uint32_t>(forge_.offset);
    return true;
}

}  // namespace lv2adapter
