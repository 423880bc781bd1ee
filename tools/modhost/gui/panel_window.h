// A GUI object's panel in an X11 window: each picture is painted whole into a cairo image (the same
// drawing table as the PNG pictures, so the pixels are the same) and then copied to the window through
// cairo's Xlib surface, so a drag never shows a half-drawn panel. Pointer events arrive as the GUI
// object's mouse events; a redraw request is answered by an expose; the window may be resized.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cairo_canvas.h"
#include "x11_display.h"

typedef struct _cairo_surface cairo_surface_t;
union _XEvent;

class PanelWindow {
public:
    class Client {
    public:
        virtual ~Client() = default;
        // A fresh picture of the whole panel, width x height pixels.
        virtual std::unique_ptr<CairoCanvas> paint(int32_t width, int32_t height) = 0;
        // GuiMouseDown, GuiMouseUp or GuiMouseMove at panel pixel (x, y) with the key bits.
        virtual void mouse(int32_t event, int32_t x, int32_t y, int32_t keys) = 0;
        // The panel's new size (1 to 16384 a side), before the picture of that size is asked for.
        virtual void resized(int32_t width, int32_t height) = 0;
        // A key typed in the window, as the text it types ("r"); keys that type nothing are not passed.
        virtual void typed(const std::string& text) = 0;
        // The user asked the window manager to close the window.
        virtual void closeRequested() = 0;
        // Ctrl+Z (undo), Ctrl+Shift+Z or Ctrl+Y (redo), inside a host's window too while the pointer is
        // over the panel; they are not typed.
        enum class Shortcut { undo, redo };
        virtual void shortcut(Shortcut) {}
    };

    // Opens a window of width x height on `display`, a top-level one when `parent` is 0, else a child of
    // that window (a plug-in host's). `title` names a top-level window.
    PanelWindow(X11Display& display, unsigned long parent, int32_t width, int32_t height,
                const std::string& title, Client& client);
    ~PanelWindow();
    PanelWindow(const PanelWindow&) = delete;
    PanelWindow& operator=(const PanelWindow&) = delete;

    unsigned long id() const { return window_; }
    // False once the window was destroyed (by anyone) or the display was lost.
    bool alive() const { return !destroyed_ && !display_.lost(); }
    // True once a picture has been shown since the window was mapped.
    bool shown() const { return shown_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    // Handles every event queued so far, then shows a new picture if they made the old one stale;
    // returns at once when nothing is queued.
    void handleEvents();
    // The picture is out of date: a new one is painted by the next update() or handleEvents(), or when
    // the expose this asks for arrives.
    void invalidate();
    // Paints and shows a new picture now if the one shown is out of date.
    void update();
    // Asks for a new size (the GUI object's SetPanelSize); the panel follows when the server grants it.
    void requestSize(int32_t width, int32_t height);
    // The window's size hints (WM_NORMAL_HINTS), which embedding hosts and window managers read: the
    // size it wants (base) and the least it can show (minimum).
    void setSizeHints(int32_t baseWidth, int32_t baseHeight, int32_t minimumWidth, int32_t minimumHeight);
    // The GUI object's mouse capture: every pointer event comes to this window until it is released.
    void capture(bool captured);
    // While the GUI object waits inside a call (a file chooser is open), the window shows its last
    // picture on exposes and takes no input: the object must not be entered again. Waits so until
    // `answered` returns true, calling it whenever `descriptor` is readable.
    void waitModally(int descriptor, const std::function<bool()>& answered);
    // The same without waiting, for a host whose own loop must go on: while modal the window shows its
    // last picture on exposes and takes no input, until it is made modeless again.
    void setModal(bool modal);
    bool modal() const { return modal_; }

private:
    void handle(_XEvent& event);
    void grabShortcuts();
    void show();
    void sizeChanged(int32_t width, int32_t height);

    X11Display& display_;
    Client& client_;
    unsigned long window_ = 0;
    unsigned long deleteAtom_ = 0;
    unsigned long protocolsAtom_ = 0;
    cairo_surface_t* target_ = nullptr;  // the window as cairo draws on it
    std::unique_ptr<CairoCanvas> picture_;
    int32_t width_;
    int32_t height_;
    bool dirty_ = true;
    bool exposeAsked_ = false;
    bool painting_ = false;
    bool modal_ = false;
    bool mapped_ = false;
    bool shown_ = false;
    bool destroyed_ = false;
    bool grabbed_ = false;
};

// The panel's side for a window side: at least 1, at most what a picture can have.
int32_t panelSide(int32_t windowSide);
