// The GUI object's pin opcodes over a pin store.
#include "gui_pin_answers.h"

#include <cstring>

namespace lv2adapter {

GuiPinAnswers::GuiPinAnswers(const std::vector<ModulePin>& pins, const PinStore& store, Host& host)
    : pins_(pins), store_(store), host_(host), texts_(pins.size()) {}

bool GuiPinAnswers::handles(int32_t opcode) {
    return opcode == SE_GUI_GET_PIN_TEXT || opcode == SE_GUI_GET_PIN_VALUE || opcode == SE_GUI_SET_PIN_TEXT ||
           opcode == SE_GUI_SET_PIN_VALUE || opcode == SE_GUI_SET_PIN_LIST;
}

const ModulePin* GuiPinAnswers::guiPin(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= pins_.size()) return nullptr;
    const ModulePin& pin = pins_[static_cast<size_t>(index)];
    return (pin.flags & SE_PIN_GUI) != 0 ? &pin : nullptr;
}

intptr_t GuiPinAnswers::answer(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt) {
    switch (opcode) {
        case SE_GUI_SET_PIN_TEXT: {
            const ModulePin* pin = guiPin(index);
            if (pin == nullptr || pin->kind != SE_KIND_TEXT) return 0;
            PinValue stored = store_[index];
            stored.text = pointer != nullptr ? static_cast<const char*>(pointer) : "";
            host_.setByGui(index, stored);
            return 0;
        }
        case SE_GUI_GET_PIN_TEXT: {
            const ModulePin* pin = guiPin(index);
            if (pin == nullptr || pin->kind != SE_KIND_TEXT) return reinterpret_cast<intptr_t>("");
            texts_[static_cast<size_t>(index)] = store_[index].text;
            return reinterpret_cast<intptr_t>(texts_[static_cast<size_t>(index)].c_str());
        }
        case SE_GUI_GET_PIN_VALUE: {
            const ModulePin* pin = guiPin(index);
            const uint32_t bits = pin != nullptr ? PinStore::valueBits(*pin, store_[index]) : 0;
            if (pointer != nullptr) std::memcpy(pointer, &bits, sizeof bits);
            return 0;
        }
        case SE_GUI_SET_PIN_VALUE: {
            const ModulePin* pin = guiPin(index);
            if (pin == nullptr) return 0;
            PinValue stored = store_[index];
            switch (pin->kind) {
                case SE_KIND_FLOAT:
                    stored.number = opt;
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
                    return 0;
            }
            host_.setByGui(index, stored);
            return 0;
        }
        default:  // SetPinList: the labels are the pin's declared ones, which the store reads
            return 0;
    }
}

}  // namespace lv2adapter
