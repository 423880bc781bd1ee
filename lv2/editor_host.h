// A module's GUI object run without a window inside the plug-in, off the audio thread: it reads and
// writes the instance's pins as in any host, so that what it derives from the pins it keeps (an
// envelope's stage text from its nodes) reaches the audio object after a restore or a preset. It gets the
// audio object's messages sent outside run(), such as the sample rate at activation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui_pin_answers.h"
#include "se_abi.h"

namespace lv2adapter {

class PluginInstance;

class EditorHost : private PinStoreGuiOpcodes<EditorHost>, private GuiPinAnswers::Host {
public:
    // Null when the module makes no GUI object.
    static std::unique_ptr<EditorHost> make(PluginInstance& instance);
    ~EditorHost() override;
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;

    // GuiOpen as new (the GUI object writes its starting values), after the audio object's activation;
    // a state restored before it is reported afterwards.
    void open();
    bool opened() const { return opened_; }
    // A data block from the audio object (outside run).
    void deliver(uint32_t id, int32_t byteCount, const void* data);
    // The pins changed by the host (a restore): each reported to the GUI object.
    void report(const std::vector<int32_t>& pins);

private:
    explicit EditorHost(PluginInstance& instance);
    // The GUI object's opcodes: its pins answered from the instance's store, everything that needs a
    // window as a host without one answers (dialogs and boxes cancelled, redraws and captures ignored).
    friend class GuiOpcodes<EditorHost>;
    void setByGui(int32_t pin, const PinValue& value) override;
    void changed(int32_t pin);

    PluginInstance& instance_;
    SEPlug* plug_ = nullptr;
    bool opened_ = false;
    int depth_ = 0;
    GuiPinAnswers pinAnswers_;  // the pin opcodes, over the instance's pin store
};

}  // namespace lv2adapter
