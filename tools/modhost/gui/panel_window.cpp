// The panel window: X events in, whole pictures out.
#include "panel_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <poll.h>

#include <algorithm>

#include "gui_options.h"
#include "x11_pointer.h"

namespace {

constexpr long eventMask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                           PointerMotionMask | KeyPressMask;
constexpr unsigned int grabMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

}  // namespace

int32_t panelSide(int32_t windowSide) {
    return std::clamp<int32_t>(windowSide, 1, maxPanelSide);
}

PanelWindow::PanelWindow(X11Display& display, unsigned long parent, int32_t width, int32_t height,
                         const std::string& title, Client& client)
    : display_(display), client_(client), width_(width), height_(height) {
    Display* x = display_.get();
    const int screen = DefaultScreen(x);
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;  // exposed areas are not cleared first: no flicker
    attributes.bit_gravity = ForgetGravity;
    // Inside a host's window the keys are the host's (its shortcuts work over the panel too).
    attributes.event_mask = parent != 0 ? eventMask & ~KeyPressMask : eventMask;
    const Window owner = parent != 0 ? parent : RootWindow(x, screen);
    window_ = XCreateWindow(x, owner, 0, 0, static_cast<unsigned int>(width),
                            static_cast<unsigned int>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixmap | CWBitGravity | CWEventMask, &attributes);
    XStoreName(x, window_, title.c_str());  // inside a host's window too: tools and tests find it by name
    if (parent == 0) {
        XClassHint hint{const_cast<char*>("modhost"), const_cast<char*>("modhost")};
        XSetClassHint(x, window_, &hint);
        protocolsAtom_ = XInternAtom(x, "WM_PROTOCOLS", False);
        deleteAtom_ = XInternAtom(x, "WM_DELETE_WINDOW", False);
        Atom deleteWindow = deleteAtom_;
        XSetWMProtocols(x, window_, &deleteWindow, 1);
        // Keys reach the window only when the window manager gives it the focus.
        XWMHints hints{};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints(x, window_, &hints);
    }
    if (parent != 0) grabShortcuts();
    target_ = cairo_xlib_surface_create(x, window_, DefaultVisual(x, screen), width, height);
    XMapWindow(x, window_);
    XFlush(x);
}

PanelWindow::~PanelWindow() {
    // Over a lost connection nothing more can be sent; the server has dropped the window anyway.
    if (display_.lost()) return;
    // A host may have destroyed its window, and this one with it, before it lets the UI go.
    display_.ignoringErrors([this] {
        if (target_ != nullptr) cairo_surface_destroy(target_);
        if (!destroyed_) {
            if (grabbed_) XUngrabPointer(display_.get(), CurrentTime);
            XDestroyWindow(display_.get(), window_);
        }
    });
}

void PanelWindow::grabShortcuts() {
    // A child window takes no keys (they are its host's), except these: a passive grab brings them here
    // while the pointer is over the panel inside the window that has the focus, and every other key still
    // goes to the host. With Caps Lock and Num Lock (Mod2) too, which would otherwise defeat the grab.
    Display* x = display_.get();
    for (const KeySym symbol : {XK_z, XK_y}) {
        const KeyCode code = XKeysymToKeycode(x, symbol);
        if (code == 0) continue;
        for (const unsigned int shift : {0u, static_cast<unsigned int>(ShiftMask)})
            for (const unsigned int locks : {0u, static_cast<unsigned int>(LockMask), static_cast<unsigned int>(Mod2Mask),
                                             static_cast<unsigned int>(LockMask | Mod2Mask)})
                XGrabKey(x, code, ControlMask | shift | locks, window_, False, GrabModeAsync, GrabModeAsync);
    }
}

void PanelWindow::handleEvents() {
    Display* x = display_.get();
    while (!display_.lost() && XPending(x) > 0) {
        XEvent event;
        XNextEvent(x, &event);
        handle(event);
    }
    update();
}

void PanelWindow::update() {
    // Shown now, not when the expose asked for comes back: a host that handles the events from a timer
    // (an LV2 UI's idle call) would show the change one call late.
    if (dirty_ && !modal_) show();
}

void PanelWindow::handle(XEvent& event) {
    // Events for another window, or for this one after it was destroyed, are dropped.
    if (destroyed_ || event.xany.window != window_) return;
    if (modal_ && (event.type == MotionNotify || event.type == ButtonPress || event.type == ButtonRelease ||
                   event.type == KeyPress))
        return;
    switch (event.type) {
        case MapNotify:
            mapped_ = true;
            break;
        case UnmapNotify:
            mapped_ = false;
            break;
        case Expose:
            if (event.xexpose.count == 0) {
                exposeAsked_ = false;
                show();
            }
            break;
        case ConfigureNotify:
            sizeChanged(event.xconfigure.width, event.xconfigure.height);
            break;
        case DestroyNotify:
            destroyed_ = true;
            grabbed_ = false;
            break;
        case MotionNotify:
            client_.mouse(SE_GUI_EV_MOUSE_MOVE, event.xmotion.x, event.xmotion.y,
                          x11pointer::keyBits(event.xmotion.state, 0, false));
            break;
        case ButtonPress:
        case ButtonRelease: {
            const bool press = event.type == ButtonPress;
            const int32_t guiEvent = x11pointer::buttonEvent(event.xbutton.button, press);
            if (guiEvent >= 0)
                client_.mouse(guiEvent, event.xbutton.x, event.xbutton.y,
                              x11pointer::keyBits(event.xbutton.state, event.xbutton.button, press));
            break;
        }
        case KeyPress: {
            char text[16];
            KeySym symbol;
            const int length = XLookupString(&event.xkey, text, sizeof text, &symbol, nullptr);
            if ((event.xkey.state & ControlMask) != 0 && (symbol == XK_z || symbol == XK_Z || symbol == XK_y ||
                                                          symbol == XK_Y)) {
                const bool redo = symbol == XK_y || symbol == XK_Y || (event.xkey.state & ShiftMask) != 0;
                client_.shortcut(redo ? Client::Shortcut::redo : Client::Shortcut::undo);
            } else if (length > 0) {
                client_.typed(std::string(text, static_cast<size_t>(length)));
            }
            break;
        }
        case ClientMessage:
            if (event.xclient.message_type == protocolsAtom_ && event.xclient.format == 32 &&
                static_cast<unsigned long>(event.xclient.data.l[0]) == deleteAtom_)
                client_.closeRequested();
            break;
        default:
            break;
    }
}

void PanelWindow::sizeChanged(int32_t width, int32_t height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    cairo_xlib_surface_set_size(target_, width, height);
    client_.resized(panelSide(width), panelSide(height));
    invalidate();
}

void PanelWindow::invalidate() {
    // A redraw asked for while the picture is being painted is that picture: asking for another expose
    // would repaint for ever.
    if (painting_) return;
    dirty_ = true;
    if (exposeAsked_ || !alive()) return;
    // One expose for any number of requests until it arrives: a drag paints once per pass of events.
    XClearArea(display_.get(), window_, 0, 0, 0, 0, True);
    exposeAsked_ = true;
}

void PanelWindow::show() {
    if (!mapped_ || !alive()) return;
    const int32_t width = panelSide(width_), height = panelSide(height_);
    const bool stale =
        dirty_ || picture_ == nullptr || picture_->width() != width || picture_->height() != height;
    if (stale && modal_) {
        if (picture_ == nullptr) return;
    } else if (stale) {
        struct Painting {
            bool& flag;
            explicit Painting(bool& f) : flag(f) { flag = true; }
            ~Painting() { flag = false; }
        } painting(painting_);
        picture_ = client_.paint(width, height);
        dirty_ = false;
    }
    // The finished picture replaces the window's pixels in one copy; beyond a picture's largest side
    // the window is black.
    cairo_t* cairo = cairo_create(target_);
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cairo, picture_->picture(), 0, 0);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    cairo_surface_flush(target_);
    XFlush(display_.get());
    shown_ = true;
}

void PanelWindow::waitModally(int descriptor, const std::function<bool()>& answered) {
    setModal(true);
    for (bool done = false; !done;) {
        const bool windowUp = alive();
        if (windowUp) handleEvents();
        pollfd watched[2] = {{descriptor, POLLIN, 0},
                             {windowUp ? ConnectionNumber(display_.get()) : -1, POLLIN, 0}};
        if (poll(watched, 2, 500) <= 0) continue;
        if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) done = answered();
    }
    setModal(false);
}

void PanelWindow::setModal(bool modal) {
    modal_ = modal;
    // What was asked for meanwhile is painted now.
    if (!modal && dirty_) invalidate();
}

void PanelWindow::requestSize(int32_t width, int32_t height) {
    if (!alive()) return;
    XResizeWindow(display_.get(), window_, static_cast<unsigned int>(width),
                  static_cast<unsigned int>(height));
}

void PanelWindow::setSizeHints(int32_t baseWidth, int32_t baseHeight, int32_t minimumWidth,
                               int32_t minimumHeight) {
    if (!alive()) return;
    XSizeHints hints{};
    // PSize too: older readers take the program's size from width and height.
    hints.flags = PSize | PBaseSize | PMinSize;
    hints.width = hints.base_width = baseWidth;
    hints.height = hints.base_height = baseHeight;
    hints.min_width = minimumWidth;
    hints.min_height = minimumHeight;
    XSetWMNormalHints(display_.get(), window_, &hints);
    // Done before the caller goes on: a host reads the hints on its own connection as soon as the UI
    // is made, and the server must have them by then.
    display_.sync();
}

void PanelWindow::capture(bool captured) {
    if (!alive() || captured == grabbed_) return;
    Display* x = display_.get();
    if (captured) {
        grabbed_ = XGrabPointer(x, window_, False, grabMask, GrabModeAsync, GrabModeAsync, None, None,
                                CurrentTime) == GrabSuccess;
    } else {
        XUngrabPointer(x, CurrentTime);
        grabbed_ = false;
    }
}
