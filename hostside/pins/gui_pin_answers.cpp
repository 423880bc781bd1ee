// The GUI object's pin opcodes over a pin store.
#include "gui_pin_answers.h"

#include <cstring>

namespace lv2adapter {

GuiPinAnswers::GuiPinAnswers(const std::vector<ModulePin>& pins, const PinStore& store, Host& host)
    : pins_(pins), store_(store), host_(host), texts_(pins.size()) {}

const ModulePin* GuiPinAnswers::guiPin(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= pins_.size()) return nullptr;
    const ModulePin& pin = pins_[static_cast<size_t>(index)];
    return (pin.flags & SE_PIN_GUI) != 0 ? &pin : nullptr;
}

void GuiPinAnswers::setPinText(int32_t index, const char* text) {
    const ModulePin* pin = guiPin(index);
    if (pin == nullptr || pin->kind != SE_KIND_TEXT) return;
    PinValue stored = store_[index];
    stored.text = text != nullptr ? text : "";
    host_.setByGui(index, stored);
}

const char* GuiPinAnswers::pinText(int32_t index) {
    const ModulePin* pin = guiPin(index);
    if (pin == nullptr || pin->kind != SE_KIND_TEXT) return "";
    texts_[static_cast<size_t>(index)] = store_[index].text;
    return texts_[static_cast<size_t>(index)].c_str();
}

void GuiPinAnswers::pinValue(int32_t index, void* bits) const {
    const ModulePin* pin = guiPin(index);
    const uint32_t answer = pin != nullptr ? PinStore::valueBits(*pin, store_[index]) : 0;
    if (bits != nullptr) std::memcpy(bits, &answer, sizeof answer);
}

void GuiPinAnswers::setPinValue(int32_t index, intptr_t value, float number) {
    const ModulePin* pin = guiPin(index);
    if (pin == nullptr) return;
    PinValue stored = store_[index];
    switch (pin->kind) {
        case SE_KIND_FLOAT:
            stored.number = number;
            break;
        case SE_KIND_LIST:
            stored.number = static_cast<int16_t>(value);
            break;
        case SE_KIND_BOOL:
            stored.number = value != 0 ? 1 : 0;
            break;
        case SE_KIND_INT:
            stored.number = static_cast<int32_t>(value);
            break;
        default:
            return;
    }
    host_.setByGui(index, stored);
}

}  // namespace lv2adapter
