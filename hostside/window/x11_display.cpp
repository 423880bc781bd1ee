// The X connection: opened with a one-line refusal when there is none, and kept from ending the process.
#include "x11_display.h"

#include <X11/Xlib.h>

#include <cstdlib>

#include "errors.h"

namespace {

// Xlib's default handlers print and exit; a host keeps running and finds out through lost() or the
// window's own events.
int ignoreProtocolError(Display*, XErrorEvent*) {
    return 0;
}

int noteConnectionError(Display*) {
    return 0;  // the display's exit handler (connectionLost) takes it from here
}

}  // namespace

X11Display::X11Display(const std::string& name, Handlers handlers) {
    display_ = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (display_ == nullptr) {
        const char* shown = name.empty() ? std::getenv("DISPLAY") : name.c_str();
        throw UsageError(std::string("no X display is reachable (DISPLAY=") +
                         (shown != nullptr && *shown != '\0' ? shown : "unset") + ")");
    }
    if (handlers == Handlers::process) {
        XSetErrorHandler(&ignoreProtocolError);
        XSetIOErrorHandler(&noteConnectionError);
    }
    XSetIOErrorExitHandler(display_, &X11Display::connectionLost, this);
}

X11Display::~X11Display() {
    // A lost connection is left as it is: closing it would send requests over a dead socket.
    if (display_ != nullptr && !lost_) XCloseDisplay(display_);
}

int X11Display::descriptor() const {
    return ConnectionNumber(display_);
}

bool X11Display::windowExists(unsigned long window) const {
    XWindowAttributes attributes;
    return !lost_ && XGetWindowAttributes(display_, window, &attributes) != 0;
}

void X11Display::ignoringErrors(const std::function<void()>& requests) {
    if (lost_) return;
    XSync(display_, False);  // errors of earlier requests go to the handler they belong to
    const auto previous = XSetErrorHandler(&ignoreProtocolError);
    requests();
    XSync(display_, False);
    XSetErrorHandler(previous);
}

bool X11Display::sync() {
    if (lost_) return false;
    XSync(display_, False);
    return !lost_;
}

void X11Display::connectionLost(Display*, void* self) {
    static_cast<X11Display*>(self)->lost_ = true;
}
