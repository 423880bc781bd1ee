// The GUI fake host's answers: pin storage by kind, recorded calls, sets reported back.
#include "gui_fake_host.h"

#include <cstring>

#include "code_page.h"

GuiFakeHost::GuiFakeHost() {
    // The constructor calls back into this host before editor_ is assigned. That works because its
    // two calls, panel size and panel setting, are only recorded; a reported pin set at this point
    // would go through a null editor_.
    editor_ = new GuiModule(&GuiFakeHost::callback, this);
}

GuiFakeHost::~GuiFakeHost() {
    delete editor_;
}

// Keeps the float's bit pattern in the pin's 32-bit slot, so -0.0 survives. at() throws for a pin
// outside 0 to 19.
void GuiFakeHost::setFloat(int32_t pin, float value) {
    std::memcpy(&values_.at(static_cast<size_t>(pin)), &value, sizeof value);
}

float GuiFakeHost::floatValue(int32_t pin) const {
    float value;
    std::memcpy(&value, &values_.at(static_cast<size_t>(pin)), sizeof value);
    return value;
}

// The report carries only the pin's index, so the value must be stored before this call. The index
// is not checked, which lets a test report a pin that does not exist.
void GuiFakeHost::change(int32_t pin) {
    editor_->plug()->guiDispatch(editor_->plug(), SE_GUI_EV_PIN_CHANGE, pin, 0, nullptr, 0);
}

std::vector<GuiFakeHost::Call> GuiFakeHost::callsOf(int32_t opcode) const {
    std::vector<Call> found;
    for (const Call& call : calls)
        if (call.opcode == opcode) found.push_back(call);
    return found;
}

std::vector<std::string> GuiFakeHost::textsSentTo(int32_t pin) const {
    std::vector<std::string> found;
    for (const Call& call : callsOf(SE_GUI_SET_PIN_TEXT))
        if (call.index == pin) found.push_back(call.text);
    return found;
}

intptr_t GuiFakeHost::callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                               float opt) {
    return static_cast<GuiFakeHost*>(handle)->answer(opcode, index, value, pointer, opt);
}

intptr_t GuiFakeHost::answer(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt) {
    Call call{opcode, index, value, opt, {}};
    if ((opcode == SE_GUI_SET_PIN_TEXT || opcode == SE_GUI_SET_PIN_LIST) && pointer != nullptr)
        call.text = static_cast<const char*>(pointer);
    // The name is copied now because the answer below may overwrite the same buffer with
    // resolvedName.
    if (opcode == SE_GUI_RESOLVE_FILE_NAME && pointer != nullptr) {
        char name[600];
        platform::utf16ToText(static_cast<const char16_t*>(pointer), static_cast<size_t>(value), name,
                              sizeof name);
        call.text = name;
    }
    // Recorded before it is answered: a set can be reported back and make the editor call again
    // from inside the switch, and the outer call must come first in the log.
    calls.push_back(call);
    switch (opcode) {
        case SE_GUI_GET_PIN_TEXT:
            // Points into the host's own string, so it holds only until that pin's text is next
            // set.
            return validPin(index) ? reinterpret_cast<intptr_t>(texts_[static_cast<size_t>(index)].c_str())
                                   : 0;
        case SE_GUI_GET_PIN_VALUE:
            if (validPin(index) && pointer != nullptr)
                std::memcpy(pointer, &values_[static_cast<size_t>(index)], sizeof(uint32_t));
            return 0;
        case SE_GUI_SET_PIN_TEXT:
            if (!validPin(index)) return 0;
            // Stored before the report, so an editor that reads the pin during the report gets the
            // new text.
            texts_[static_cast<size_t>(index)] = call.text;
            if (reportSetsBack) change(index);
            return 0;
        case SE_GUI_SET_PIN_VALUE:
            if (!validPin(index)) return 0;
            // Float pins take their value from opt, the others from value.
            if (isFloatPin(index))
                setFloat(index, opt);
            else
                setInt(index, static_cast<int32_t>(value));
            if (reportSetsBack) change(index);
            return 0;
        case SE_GUI_CAPTURE_MOUSE:
            mouseCaptured = true;
            return 0;
        case SE_GUI_RELEASE_MOUSE:
            mouseCaptured = false;
            return 0;
        case SE_GUI_IS_MOUSE_CAPTURED:
            return mouseCaptured ? 1 : 0;
        case SE_GUI_RESOLVE_FILE_NAME:
            if (!resolvedName.empty() && pointer != nullptr) {
                auto* buffer = static_cast<char16_t*>(pointer);
                // One unit is kept for the terminator: with room for 300, at most 299 units are
                // copied.
                const size_t count = std::min(resolvedName.size(), static_cast<size_t>(value) - 1);
                resolvedName.copy(buffer, count);
                buffer[count] = u'\0';
            }
            return 0;
        default:
            return 0;
    }
}
