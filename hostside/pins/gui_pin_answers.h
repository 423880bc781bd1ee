// A GUI object's pin opcodes answered from a plug-in instance's pin store: GetPinText, GetPinValue,
// SetPinText, SetPinValue and SetPinList, the same for every host that keeps its pins in a PinStore (the
// LV2 plug-in's headless editor, the LV2 UI). The object may address the pins declared for it
// (SE_PIN_GUI) alone, and texts only on text pins; a set is read for the pin's kind and handed to the
// host, which stores it and carries it on its own way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module_pins.h"
#include "pin_store.h"

namespace lv2adapter {

class GuiPinAnswers {
public:
    class Host {
    public:
        virtual ~Host() = default;
        // The GUI object set `pin`: `value` is its stored value with the set applied.
        virtual void setByGui(int32_t pin, const PinValue& value) = 0;
    };

    // Answers from `store`, whose pins are `pins`; both outlive the answers.
    GuiPinAnswers(const std::vector<ModulePin>& pins, const PinStore& store, Host& host);

    // Whether `opcode` is one of the pin opcodes answer() takes.
    static bool handles(int32_t opcode);
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt);

private:
    const ModulePin* guiPin(int32_t index) const;

    const std::vector<ModulePin>& pins_;
    const PinStore& store_;
    Host& host_;
    std::vector<std::string> texts_;  // GetPinText answers, kept until the next one for the pin
};

}  // namespace lv2adapter
