// A GUI object's pin opcodes answered from a plug-in instance's pin store: SetPinText, GetPinText,
// GetPinValue and SetPinValue, the same for every host that keeps its pins in a PinStore (the LV2
// plug-in's headless editor, the LV2 UI). The object may address the pins declared for it (SE_PIN_GUI)
// alone, and texts only on text pins; a set is read for the pin's kind and handed to the host, which
// stores it and carries it on its own way. SetPinList needs nothing: the labels are the declared ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui_opcodes.h"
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

    void setPinText(int32_t pin, const char* text);
    // Kept until the next GetPinText of the same pin.
    const char* pinText(int32_t pin);
    void pinValue(int32_t pin, void* bits) const;
    void setPinValue(int32_t pin, intptr_t value, float number);

private:
    const ModulePin* guiPin(int32_t index) const;

    const std::vector<ModulePin>& pins_;
    const PinStore& store_;
    Host& host_;
    std::vector<std::string> texts_;  // GetPinText answers, by pin
};

// GuiOpcodes for a host whose pins are answered by a GuiPinAnswers (given before the GUI object is made).
template <class Derived>
class PinStoreGuiOpcodes : public GuiOpcodes<Derived> {
public:
    void answerPinsWith(GuiPinAnswers& answers) { answers_ = &answers; }

    void setPinText(int32_t pin, const char* text) { answers_->setPinText(pin, text); }
    const char* pinText(int32_t pin) { return answers_->pinText(pin); }
    void pinValue(int32_t pin, void* bits) { answers_->pinValue(pin, bits); }
    void setPinValue(int32_t pin, intptr_t value, float number) { answers_->setPinValue(pin, value, number); }

private:
    GuiPinAnswers* answers_ = nullptr;
};

}  // namespace lv2adapter
