// An LV2 UI that hosts a module's GUI object in an X11 window: the GUI object's pins travel to and from
// the plug-in through port writes (control ports) and patch:Set messages (state pins), its data blocks as
// the kit's message objects; the panel is the drawing table of modhost's windows, so its pixels are those
// of `modhost gui` pictures. The editor opens only once the plug-in has announced its state, so that a
// restored shape is never overwritten by the editor's defaults.
#pragma once

#include <lv2/atom/forge.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "edit_history.h"
#include "file_chooser.h"
#include "module_pins.h"
#include "panel_window.h"
#include "pin_store.h"
#include "port_layout.h"
#include "trace.h"
#include "uris.h"
#include "x11_display.h"

namespace lv2ui {

class PluginUi : private PanelWindow::Client {
public:
    // Null when a required feature is missing, no display is reachable or the module makes no GUI object.
    static PluginUi* create(LV2UI_Write_Function write, LV2UI_Controller controller,
                            const LV2_Feature* const* features, LV2UI_Widget* widget);
    ~PluginUi() override;
    PluginUi(const PluginUi&) = delete;
    PluginUi& operator=(const PluginUi&) = delete;

    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // The host's idle call: handles the window's events; non-zero once the window is gone.
    int idle();

private:
    PluginUi() = default;
    bool build(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2_Feature* const* features);

    static intptr_t callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                             float opt);
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt);
    intptr_t fileDialog(bool save, void* record);
    // The chooser's answer copied into the dialog's buffers; 0 when it does not fit them.
    intptr_t answerDialog(SEFileDialog& dialog, const std::string& path);
    // Called from idle: reads what the open chooser wrote and, once it has answered, runs its answer.
    void watchChooser();
    const lv2adapter::ModulePin* guiPin(int32_t index) const;
    void setByGui(int32_t pin, const lv2adapter::PinValue& value);
    void report(int32_t pin);
    void sendToPlugin(int32_t pin);
    // A forge on the message buffer, with room for a value of `payload` bytes; sendAtom() writes what it
    // forged to the plug-in's control port.
    LV2_Atom_Forge startAtom(size_t payload);
    void sendAtom();
    void sendMessage(uint32_t id, const void* data, uint32_t size);
    void requestState();
    void received(int32_t pin, const lv2adapter::PinValue& value);
    // Whether `value` is the plug-in's echo of a value this UI sent for `pin` (and then forgets it and
    // the ones sent before it), rather than a change made elsewhere.
    bool isOwnEcho(int32_t pin, const lv2adapter::PinValue& value);
    void openEditorWhenReady();
    // The strip of buttons under the panel: the GUI object's button pins (Load, Save), which a host's
    // panel would show beside the editor. Returns the button at (x, y), or -1.
    void paintButtons(SEDrawingTable* table, int32_t width, int32_t height) const;
    int32_t buttonAt(int32_t x, int32_t y) const;
    void press(int32_t pin);
    void deliver(uint32_t id, const void* data, int32_t size);

    std::unique_ptr<CairoCanvas> paint(int32_t width, int32_t height) override;
    void mouse(int32_t event, int32_t x, int32_t y, int32_t keys) override;
    void resized(int32_t width, int32_t height) override;
    // The window's height for a panel of `panelHeight`: the button strip goes under the panel.
    int32_t windowHeight(int32_t panelHeight) const;
    // Tells the host the size the UI wants for a panel of width x height and the least it can show.
    void offerSize(int32_t width, int32_t height);
    void typed(const std::string&) override {}
    void shortcut(Shortcut which) override { stepThroughHistory(which == Shortcut::redo); }

    // Undo and redo on the host's side (edit_history.h): a snapshot of the editor's shape pins at the
    // end of each gesture; a step is restored pin by pin as the plug-in's announcements would set them,
    // so the editor hears them as changes and the plug-in gets them as sets.
    struct ShapeSnapshot {
        std::vector<lv2adapter::PinValue> values;  // by shapePins_
        bool operator==(const ShapeSnapshot& other) const;
    };
    void findShapePins();
    bool isShapePin(int32_t pin) const;
    ShapeSnapshot shapeSnapshot() const;
    void endOfGesture();
    void stepThroughHistory(bool forward);
    void closeRequested() override { closed_ = true; }

    LV2UI_Write_Function write_ = nullptr;
    LV2UI_Controller controller_ = nullptr;
    LV2_URID_Map* map_ = nullptr;
    const LV2UI_Resize* resize_ = nullptr;
    lv2adapter::Uris uris_;
    LV2_URID eventTransfer_ = 0;
    std::vector<lv2adapter::ModulePin> pins_;
    lv2adapter::PortLayout layout_;
    lv2adapter::PinStore store_;
    std::vector<LV2_URID> keys_;      // by declaration index: the state pin's property
    std::vector<bool> awaited_;       // state pins whose value the plug-in has not announced yet
    std::vector<std::string> texts_;  // GetPinText answers, kept until the next one for the pin
    // The values this UI sent for each pin that the plug-in has not echoed yet, oldest first. One whose
    // echo has not come after echoWait is forgotten (a host that does not echo), so that a value the host
    // sets later is taken even when it equals it; echoes come a few host cycles late. A drag sends one
    // value per move; at most maxUnechoed wait per pin.
    static constexpr std::chrono::seconds echoWait{2};
    static constexpr size_t maxUnechoed = 256;
    struct SentValue {
        lv2adapter::PinValue value;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<std::deque<SentValue>> unechoed_;
    std::vector<uint8_t> atomBuffer_;
    float sampleRate_ = 0.0f;  // the host's, for the editor's rate message; 0: none given

    SEPlug* gui_ = nullptr;
    SEPanelInfo panel_{};
    int32_t requestedWidth_ = 0, requestedHeight_ = 0;
    // The strip's buttons, left to right: the GUI object's button pins, then Undo and Redo.
    struct StripButton {
        std::string label;
        int32_t pin;  // a declaration index, or undoButton, redoButton
    };
    static constexpr int32_t undoButton = -1, redoButton = -2;
    std::vector<StripButton> buttons_;
    int32_t pressedButton_ = -1;
    bool opened_ = false;
    bool captured_ = false;
    int depth_ = 0;
    uint32_t lastDialogError_ = 0;
    std::string notice_;  // a message drawn over the panel until the next press
    // The file chooser runs beside the host's loop. The editor's dialog call answers at once as
    // cancelled (which changes nothing in the editor); when the user has chosen, the button that asked
    // (choiceButton_) is pressed again and its dialog call finds the answer waiting in choice_.
    std::vector<int32_t> shapePins_;
    EditHistory<ShapeSnapshot> history_;
    bool restoring_ = false;
    std::unique_ptr<SystemFileChooser> chooser_;
    bool chooserSaves_ = false;
    int32_t pressing_ = -1;      // the button pin whose press is running, -1 none
    int32_t choiceButton_ = -1;  // the button to press again with the chooser's answer
    std::optional<std::string> choice_;
    bool choiceSaves_ = false;
    std::chrono::steady_clock::time_point waitingSince_;
    bool closed_ = false;

    Trace trace_;  // off: the drawing table traces into it
    std::optional<X11Display> display_;
    std::unique_ptr<PanelWindow> window_;
};

}  // namespace lv2ui
