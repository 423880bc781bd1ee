// The UI's side of the atom ports: the plug-in's announcements and messages in, the GUI object's sets and
// data blocks out, as patch:Set, patch:Get and kit message objects.
#include <lv2/atom/util.h>

#include <cstring>

#include "kit_message.h"
#include "plugin_ui.h"

namespace lv2ui {

using lv2adapter::ModulePin;
using lv2adapter::PinRoute;
using lv2adapter::PinStore;
using lv2adapter::PinValue;

// Takes two forms of event: a bare float for a control port (format 0) and an atom object in the
// event-transfer format. Either way a value for a pin ends in received(), a kit message in
// deliver(), and any other event is dropped without effect.
void PluginUi::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (buffer == nullptr) return;
    if (format == 0 && size == sizeof(float) && port < layout_.ports.size()) {
        const int32_t pin = layout_.ports[port].pin;
        // A port that carries no pin has a negative pin here, which must not index store_ or
        // pins_.
        if (pin < 0) return;
        // Starts from the stored value so that only the number changes and the pin's text is kept.
        PinValue value = store_[pin];
        value.number =
            PinStore::fromPort(pins_[static_cast<size_t>(pin)], *static_cast<const float*>(buffer));
        received(pin, value);
        return;
    }
    if (format != eventTransfer_ || size < sizeof(LV2_Atom)) return;
    const auto* atom = static_cast<const LV2_Atom*>(buffer);
    if (atom->type != uris_.atomObject && atom->type != uris_.atomBlank) return;
    // An atom's size leaves out its own 8-byte header, so an atom of size 40 needs a buffer of at
    // least 48 bytes. This keeps the readers below within what the host passed.
    if (sizeof(LV2_Atom) + atom->size > size) return;
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(atom);
    if (object->body.otype == uris_.patchSet) {
        LV2_URID key = 0;
        const LV2_Atom* value = nullptr;
        if (!lv2adapter::readPatchSet(object, uris_, key, value)) return;
        for (size_t pin = 0; pin < keys_.size(); ++pin) {
            // A key of 0 matches no pin, even one whose own entry in keys_ is 0.
            if (keys_[pin] != key || key == 0) continue;
            PinValue stored = store_[static_cast<int32_t>(pin)];
            // A string atom's size counts its terminating null: "abc" has size 4 and strnlen gives
            // 3. If the null is absent, the size still bounds the read. A value of a type not
            // listed here leaves the pin as it was.
            if (value->type == uris_.atomString || value->type == uris_.atomPath)
                stored.text.assign(
                    static_cast<const char*>(LV2_ATOM_BODY_CONST(value)),
                    strnlen(static_cast<const char*>(LV2_ATOM_BODY_CONST(value)), value->size));
            else if (value->type == uris_.atomFloat)
                stored.number = reinterpret_cast<const LV2_Atom_Float*>(value)->body;
            else if (value->type == uris_.atomInt || value->type == uris_.atomBool)
                stored.number = reinterpret_cast<const LV2_Atom_Int*>(value)->body;
            else if (value->type == uris_.atomDouble)
                stored.number = reinterpret_cast<const LV2_Atom_Double*>(value)->body;
            else
                return;
            received(static_cast<int32_t>(pin), stored);
            return;
        }
        return;
    }
    uint32_t id = 0, count = 0;
    const void* data = nullptr;
    if (object->body.otype == uris_.message && lv2adapter::readKitMessage(object, uris_, id, data, count))
        deliver(id, data, static_cast<int32_t>(count));
}

// Sends what store_ holds, so the new value must be stored before the call. A port pin goes out as
// a float, a state pin as a patch:Set; a pin on another route sends nothing.
void PluginUi::sendToPlugin(int32_t pin) {
    const auto at = static_cast<size_t>(pin);
    const PinValue& value = store_[pin];
    if (layout_.routes[at] == PinRoute::port || layout_.routes[at] == PinRoute::state) {
        // Noted before the write, so the entry is already there if the host echoes from inside
        // write_. At 256 entries the oldest gives way to the new one.
        std::deque<SentValue>& sent = unechoed_[at];
        if (sent.size() == maxUnechoed) sent.pop_front();
        sent.push_back({value, std::chrono::steady_clock::now()});
    }
    if (layout_.routes[at] == PinRoute::port && layout_.portOfPin[at] >= 0) {
        const auto number = static_cast<float>(value.number);
        write_(controller_, static_cast<uint32_t>(layout_.portOfPin[at]), sizeof number, 0, &number);
        return;
    }
    if (layout_.routes[at] != PinRoute::state || layout_.eventsIn < 0) return;
    // Only text can grow without limit, so its length is the payload; a number fits in the fixed
    // part of the buffer.
    LV2_Atom_Forge forge = startAtom(value.text.size());
    LV2_Atom_Forge_Frame frame;
    // The forge keeps a pointer to this local frame while the object is open, so the frame must be
    // popped before it goes out of scope.
    lv2_atom_forge_object(&forge, &frame, 0, uris_.patchSet);
    lv2_atom_forge_key(&forge, uris_.patchProperty);
    lv2_atom_forge_urid(&forge, keys_[at]);
    lv2_atom_forge_key(&forge, uris_.patchValue);
    // List, bool and int pins all travel as int atoms; portEvent() reads the same types back.
    const int32_t kind = pins_[at].kind;
    if (kind == SE_KIND_TEXT)
        lv2_atom_forge_string(&forge, value.text.c_str(), static_cast<uint32_t>(value.text.size()));
    else if (kind == SE_KIND_FLOAT)
        lv2_atom_forge_float(&forge, static_cast<float>(value.number));
    else
        lv2_atom_forge_int(&forge, static_cast<int32_t>(value.number));
    lv2_atom_forge_pop(&forge, &frame);
    sendAtom();
}

void PluginUi::sendMessage(uint32_t id, const void* data, uint32_t size) {
    if (layout_.eventsIn < 0) return;
    // Without data the message still goes out, with an empty body.
    if (data == nullptr) size = 0;
    LV2_Atom_Forge forge = startAtom(size);
    lv2adapter::forgeKitMessage(forge, uris_, id, data, size);
    sendAtom();
}

// The patch:Get names no property, so it is not tied to one pin.
void PluginUi::requestState() {
    if (layout_.eventsIn < 0) return;
    LV2_Atom_Forge forge = startAtom(0);
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object(&forge, &frame, 0, uris_.patchGet);
    lv2_atom_forge_pop(&forge, &frame);
    sendAtom();
}

// The returned forge writes straight into atomBuffer_. Finish each message with sendAtom() before
// starting another, since the next call overwrites the buffer and may move it.
LV2_Atom_Forge PluginUi::startAtom(size_t payload) {
    // Room for the object, its keys and a value of `payload` bytes, padded.
    atomBuffer_.assign(256 + payload, 0);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, map_);
    lv2_atom_forge_set_buffer(&forge, atomBuffer_.data(), atomBuffer_.size());
    return forge;
}

// Needs a finished object in atomBuffer_ and an eventsIn port, which the callers check first. The
// length comes from the atom's header, not from the buffer: the empty patch:Get is 8 + 8 = 16
// bytes out of 256.
void PluginUi::sendAtom() {
    const auto* atom = reinterpret_cast<const LV2_Atom*>(atomBuffer_.data());
    write_(controller_, static_cast<uint32_t>(layout_.eventsIn),
           static_cast<uint32_t>(sizeof(LV2_Atom) + atom->size), eventTransfer_, atom);
}

}  // namespace lv2ui
