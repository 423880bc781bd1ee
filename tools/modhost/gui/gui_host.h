// The host side of one instance's GUI object: it makes the object, owns the pins it sees, answers its
// opcodes, carries shared pins and data blocks to and from the instance's audio object, and traces it all.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "edit_history.h"
#include "gui_dialogs.h"
#include "host_instance.h"
#include "library.h"
#include "panel_canvas.h"
#include "pin_values.h"
#include "trace.h"

class GuiHost {
public:
    // Makes the GUI object (makeModule kind 2) beside `audio`, with a panel of width x height pixels. Every
    // pin starts from its declared default. Raises UsageError when the library makes no GUI object.
    GuiHost(const Library& library, HostInstance& audio, Trace& trace, int32_t width, int32_t height);
    ~GuiHost();
    // GuiDispose; the object is gone afterwards (the destructor does it when nobody did).
    void dispose();
    GuiHost(const GuiHost&) = delete;
    GuiHost& operator=(const GuiHost&) = delete;

    // A pin's value before the objects start (--set), for the GUI side; the caller writes the audio side.
    void setStartValue(const PinInfo& pin, const PinValue& value);
    const PinValue& storedValue(const PinInfo& pin) const {
        return values_.at(static_cast<size_t>(pin.index));
    }

    // GuiOpen: index 1 when the panel is restored.
    void open(bool restore);
    // GuiMouseDown, GuiMouseMove, GuiMouseUp.
    void mouse(int32_t event, int32_t x, int32_t y, int32_t keys);
    // A change of a pin by the host: stored, carried to the audio object when it has the pin, and
    // reported to the GUI object when the pin is one of its own.
    void changePin(const PinInfo& pin, const PinValue& value);
    // GuiPaint on a fresh canvas; the picture as PNG bytes.
    std::string paint();
    // Drawing objects the last paint created and did not delete (still alive in the drawing table).
    int leftoverObjects() const { return leftoverObjects_; }
    // The list the GUI object gave the pin at declaration `index` (SetPinList), empty for none.
    std::string pinList(int32_t index) const {
        return index >= 0 && index < static_cast<int32_t>(lists_.size()) ? lists_[static_cast<size_t>(index)]
                                                                          : std::string();
    }
    // GuiPaint on `canvas`, which has the panel's size.
    void paintOn(PanelCanvas& canvas);
    // The panel every paint and mouse event carries; a window changes it when the user resizes it.
    void resize(int32_t width, int32_t height);
    int32_t width() const { return panel_.width; }
    int32_t height() const { return panel_.height; }
    // The size the GUI object asked for with SetPanelSize, if it did (the last request).
    bool sizeRequested() const { return requestedWidth_ > 0 && requestedHeight_ > 0; }
    int32_t requestedWidth() const { return requestedWidth_; }
    int32_t requestedHeight() const { return requestedHeight_; }

    // A window that shows the panel: it hears the GUI object's Redraw, mouse capture and size requests.
    class Surface {
    public:
        virtual ~Surface() = default;
        virtual void redraw() = 0;
        virtual void capture(bool captured) = 0;
        virtual void requestSize(int32_t width, int32_t height) = 0;
    };
    void setSurface(Surface* surface) { surface_ = surface; }
    bool mouseCaptured() const { return captured_; }
    // The window lost the pointer (closed or destroyed): the capture ends as Windows ends it.
    void loseCapture() { captured_ = false; }
    // Hands the audio object's data blocks to the GUI object, after the audio call that sent them.
    void deliverAudioMessages();
    // The audio object's MessageToGui: the block is copied and delivered later.
    void queueAudioMessage(uint32_t id, int32_t byteCount, const void* data);

    // A pin's value as `print` shows it: a number, or the text as it is.
    std::string printable(const PinInfo& pin) const;

    // Undo and redo of the editor's shape (the pins of editorShapePins() the module has): the end of
    // every gesture (a mouse release, a button pin released by the host) is a step when it changed
    // them; a step is restored as a host restores a patch, pin by pin through changePin. False when
    // there is nothing to undo or redo, or a drag is under way.
    bool undo() { return step(false); }
    bool redo() { return step(true); }

    // Who answers the GUI object's file dialogs and message boxes; none: they fail.
    void setDialogs(GuiDialogs* dialogs) { dialogs_ = dialogs; }

private:
    struct Message {
        uint32_t id;
        std::string data;
    };
    struct ShapeSnapshot {
        std::vector<PinValue> values;  // by shapePins_
        std::vector<std::string> texts;  // the same, as the trace writes them: what is compared
        bool operator==(const ShapeSnapshot& other) const { return texts == other.texts; }
    };
    ShapeSnapshot shapeSnapshot() const;
    void startHistory();
    void endOfGesture();
    void restoreShape(const ShapeSnapshot& snapshot);
    bool step(bool forward);

    static intptr_t callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                             float opt);
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt);
    // The GUI pin `index`, or null (with a finding in the trace) when the object may not address it.
    const PinInfo* guiPin(int32_t index, const char* call);
    // Stores a set by the GUI object, carries it to the audio object, and reports it back at once.
    void setByGui(const PinInfo& pin, PinValue value);
    void store(const PinInfo& pin, const PinValue& value);
    void carryToAudio(const PinInfo& pin);
    void reportChange(const PinInfo& pin);
    uint32_t valueBits(const PinInfo& pin) const;
    Trace::Line callLine(const char* name) {
        return trace_.line(Trace::Origin::module, audio_.clock(), std::string("gui ") + name);
    }
    Trace::Line eventLine(const char* name) {
        return trace_.line(Trace::Origin::host, audio_.clock(), std::string("gui ") + name);
    }

    HostInstance& audio_;
    Trace& trace_;
    SEPlug* plug_ = nullptr;
    SEPanelInfo panel_{};
    std::vector<PinValue> values_;  // by declaration index
    std::vector<std::string> lists_;
    std::deque<Message> messages_;
    int leftoverObjects_ = 0;
    bool captured_ = false;
    int reportDepth_ = 0;
    GuiDialogs* dialogs_ = nullptr;
    Surface* surface_ = nullptr;
    int32_t requestedWidth_ = 0;
    int32_t requestedHeight_ = 0;
    std::vector<const PinInfo*> shapePins_;
    EditHistory<ShapeSnapshot> history_;
    bool restoring_ = false;
};
