// Event dispatch and host opcodes of SEGUI_base.
#include "se_gui_base.h"

#include <cstring>

namespace {

// Turns the host's plain C call into a member call: `object` holds the pointer the constructor
// stored, so it casts straight back to SEGUI_base. A null record or a null object answers 0.
intptr_t guiDispatchEntry(SEPlug* plug, int32_t event, int32_t index, intptr_t value, void* pointer,
                          int32_t keys) {
    if (plug == nullptr || plug->object == nullptr) return 0;
    return static_cast<SEGUI_base*>(plug->object)->dispatch(event, index, value, pointer, keys);
}

}  // namespace

SEGUI_base::SEGUI_base(SEHostCallback callback, void* hostHandle)
    : callback_(callback), hostHandle_(hostHandle) {
    plug_.magic = SE_PLUG_MAGIC;
    plug_.abiVersion = SE_ABI_VERSION;
    plug_.kind = SE_PLUG_GUI;
    plug_.dispatch = nullptr;
    plug_.process = nullptr;
    plug_.guiDispatch = guiDispatchEntry;
    // Stored as an SEGUI_base pointer, the same type guiDispatchEntry casts back to, so the trip
    // through void* holds whatever class derives from this one.
    plug_.object = this;
}

intptr_t SEGUI_base::callHost(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt) {
    if (callback_ == nullptr) return 0;
    return callback_(hostHandle_, opcode, index, value, pointer, opt);
}

void SEGUI_base::sendMessageToAudio(uint32_t id, int32_t byteCount, const void* data) {
    // The byte count travels in the index argument and the id in the value argument, the same
    // layout dispatch() unpacks for messages from the audio object.
    callHost(SE_GUI_MESSAGE_TO_AUDIO, byteCount, static_cast<intptr_t>(id), const_cast<void*>(data));
}

void SEGUI_base::setPinText(int32_t pin, const char* text) {
    callHost(SE_GUI_SET_PIN_TEXT, pin, 0, const_cast<char*>(text != nullptr ? text : ""));
}

std::string SEGUI_base::getPinText(int32_t pin) {
    // The answer is an address carried as an integer. A host may reuse its text buffer, as
    // EditorHost does at its next text query, so the copy lets a caller hold two pin texts at
    // once.
    const auto* text = reinterpret_cast<const char*>(callHost(SE_GUI_GET_PIN_TEXT, pin));
    return text != nullptr ? std::string(text) : std::string();
}

uint32_t SEGUI_base::readPinBits(int32_t pin) {
    // Starts at 0 because a host may leave the target untouched, as EditorHost does for an unknown
    // pin; the pin then reads as 0 or 0.0f.
    uint32_t bits = 0;
    callHost(SE_GUI_GET_PIN_VALUE, pin, 0, &bits);
    return bits;
}

int32_t SEGUI_base::getPinInt(int32_t pin) {
    return static_cast<int32_t>(readPinBits(pin));
}

float SEGUI_base::getPinFloat(int32_t pin) {
    const uint32_t bits = readPinBits(pin);
    float value;
    // Copies the bit pattern instead of converting the number: bits 0x3F800000 give 1.0f, not
    // 1065353216.0f.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void SEGUI_base::setPinList(int32_t pin, const char* list) {
    callHost(SE_GUI_SET_PIN_LIST, pin, 0, const_cast<char*>(list != nullptr ? list : ""));
}

intptr_t SEGUI_base::dispatch(int32_t event, int32_t index, intptr_t value, void* pointer, int32_t keys) {
    auto* panel = static_cast<SEPanelInfo*>(pointer);
    // Mouse events carry x in index and y in value. The point is built for every event, but only
    // the three mouse cases read it.
    const SEPoint point{index, static_cast<int32_t>(value)};
    switch (event) {
        case SE_GUI_EV_OPEN:
            initialise(index == 1);
            return 0;
        case SE_GUI_EV_DISPOSE:
            // The object frees itself, and plug_ is one of its members, so the host's SEPlug
            // pointer is dead once this returns. No member may be touched after the delete.
            delete this;
            return 1;
        case SE_GUI_EV_PAINT:
            paint(reinterpret_cast<void*>(value), panel);
            return 0;
        case SE_GUI_EV_MOUSE_DOWN:
            onMouseDown(panel, keys, point);
            return 0;
        case SE_GUI_EV_MOUSE_UP:
            onMouseUp(panel, keys, point);
            return 0;
        case SE_GUI_EV_MOUSE_MOVE:
            onMouseMove(panel, keys, point);
            return 0;
        case SE_GUI_EV_MESSAGE_FROM_AUDIO:
            onAudioMessage(static_cast<uint32_t>(value), index, pointer);
            return 0;
        case SE_GUI_EV_PIN_CHANGE:
            onGuiPinChange(index);
            return 0;
        default:
            // Events 8 to 12 (and any other) do nothing here; 10 answers false.
            return 0;
    }
}
