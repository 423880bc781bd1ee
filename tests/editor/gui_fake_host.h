// A host for the editor's unit tests: Korvelle's pins as the GUI object sees them, every GUI call it
// makes recorded, and sets reported back at once as GuiPinChange, as a host may do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui_module.h"
#include "se_abi.h"

class GuiFakeHost {
public:
    static constexpr int32_t pinCount = 20;

    struct Call {
        int32_t opcode;
        int32_t index;
        intptr_t value;
        float opt;
        std::string text;  // SetPinText, SetPinList: the text; ResolveFileName: the name as UTF-8
    };

    // Makes the editor over this host; its construction calls are recorded too.
    GuiFakeHost();
    ~GuiFakeHost();
    GuiFakeHost(const GuiFakeHost&) = delete;
    GuiFakeHost& operator=(const GuiFakeHost&) = delete;

    GuiModule& editor() { return *editor_; }

    // Pin values as the host holds them (declaration indexes); a change by the host reports it.
    void setInt(int32_t pin, int32_t value) {
        values_.at(static_cast<size_t>(pin)) = static_cast<uint32_t>(value);
    }
    void setFloat(int32_t pin, float value);
    void setText(int32_t pin, const std::string& text) { texts_.at(static_cast<size_t>(pin)) = text; }
    void change(int32_t pin);  // GuiPinChange to the editor
    int32_t intValue(int32_t pin) const { return static_cast<int32_t>(values_.at(static_cast<size_t>(pin))); }
    float floatValue(int32_t pin) const;
    const std::string& text(int32_t pin) const { return texts_.at(static_cast<size_t>(pin)); }

    // Whether sets come back as GuiPinChange before the set returns (on by default).
    bool reportSetsBack = true;
    // The mouse capture: CaptureMouse takes it, ReleaseMouse gives it back, IsMouseCaptured answers it.
    bool mouseCaptured = false;
    // What ResolveFileName writes back; empty: the name stays as it is.
    std::u16string resolvedName;

    std::vector<Call> calls;
    std::vector<Call> callsOf(int32_t opcode) const;
    // Texts sent to `pin` with SetPinText, in order.
    std::vector<std::string> textsSentTo(int32_t pin) const;
    int redraws() const { return static_cast<int>(callsOf(SE_GUI_REDRAW).size()); }

private:
    static intptr_t callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                             float opt);
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt);
    bool isFloatPin(int32_t pin) const { return pin == 11 || pin == 12; }
    bool validPin(int32_t pin) const { return pin >= 0 && pin < pinCount; }

    std::vector<uint32_t> values_ = std::vector<uint32_t>(pinCount, 0u);
    std::vector<std::string> texts_ = std::vector<std::string>(pinCount);
    GuiModule* editor_ = nullptr;
};
