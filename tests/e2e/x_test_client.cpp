// XTest input and XGetImage screenshots for the window tests.
#include "x_test_client.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

// A request on a window that is gone fails the check that made it, not the whole test program.
int ignoreErrors(Display*, XErrorEvent*) {
    // Xlib ignores this value. What matters is that the handler returns at all: the default one
    // prints the error and ends the process. The failed call then reports through its own result,
    // such as a zero status or a null image.
    return 0;
}

}  // namespace

// XOpenDisplay gives null when no server answers. The other methods use display_ unchecked, so a
// caller has to ask connected() first. The error handler is set for the whole process, not just
// for this connection.
XTestClient::XTestClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    XSetErrorHandler(&ignoreErrors);
}

XTestClient::~XTestClient() {
    // XCloseDisplay must not be given the null of a failed connection.
    if (display_ != nullptr) XCloseDisplay(display_);
}

// Looks only at the direct children of the root window; a window nested deeper is found by
// findNamed. The first match in the server's order, bottom of the stack first, wins.
unsigned long XTestClient::findWindow(const std::string& suffix) const {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(display_, children[i], &name) != 0 && name != nullptr) {
            const std::string title = name;
            // The size test comes first because the unsigned subtraction would wrap for a title
            // shorter than the suffix. For "window: Gain" and "Gain" the comparison starts at 12 -
            // 4 = 8.
            if (title.size() >= suffix.size() &&
                title.compare(title.size() - suffix.size(), suffix.size(), suffix) == 0)
                found = children[i];
            XFree(name);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

namespace {

// Depth-first search that tests the window itself before its children and wants the whole name to
// match. A window that vanishes during the search gives 0, and the search goes on with its
// siblings.
unsigned long findBelow(Display* display, Window window, const std::string& name) {
    char* title = nullptr;
    if (XFetchName(display, window, &title) != 0 && title != nullptr) {
        // Compared before XFree, which releases the text that title points to.
        const bool match = name == title;
        XFree(title);
        if (match) return window;
    }
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return 0;
    unsigned long found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) found = findBelow(display, children[i], name);
    if (children != nullptr) XFree(children);
    return found;
}

}  // namespace

unsigned long XTestClient::findNamed(const std::string& name) const {
    return findBelow(display_, DefaultRootWindow(display_), name);
}

void XTestClient::type(const std::string& text, bool enter) const {
    for (const char c : text) {
        // X names these two keys by word, while a letter or digit is its own name: "a/1" presses
        // a, slash and 1. Shift is never pressed, so an upper-case letter would arrive as lower
        // case.
        const std::string symbol = c == '/' ? "slash" : c == '.' ? "period" : std::string(1, c);
        key(symbol.c_str(), true);
        key(symbol.c_str(), false);
    }
    if (enter) {
        key("Return", true);
        key("Return", false);
    }
}

XTestClient::Geometry XTestClient::geometry(unsigned long window) const {
    XWindowAttributes attributes{};
    Geometry geometry;
    if (XGetWindowAttributes(display_, window, &attributes) == 0) return geometry;
    Window child;
    // The position in the attributes is relative to the parent window. Translating the window's
    // own corner to the root gives the screen coordinates that movePointer takes.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &geometry.x, &geometry.y,
                          &child);
    geometry.width = attributes.width;
    geometry.height = attributes.height;
    return geometry;
}

XTestClient::SizeHints XTestClient::sizeHints(unsigned long window) const {
    XSizeHints hints{};
    long supplied = 0;
    SizeHints sizes;
    if (XGetWMNormalHints(display_, window, &hints, &supplied) == 0) return sizes;
    // The flags tell which fields the window really supplied; the others stay 0 in the result.
    if ((hints.flags & PBaseSize) != 0) {
        sizes.baseWidth = hints.base_width;
        sizes.baseHeight = hints.base_height;
    }
    if ((hints.flags & PMinSize) != 0) {
        sizes.minimumWidth = hints.min_width;
        sizes.minimumHeight = hints.min_height;
    }
    return sizes;
}

std::vector<uint32_t> XTestClient::pixels(unsigned long window) const {
    const Geometry size = geometry(window);
    std::vector<uint32_t> pixels;
    // The server refuses this for a window that is not viewable or lies partly off the screen. The
    // error is swallowed by ignoreErrors, image is null and the caller gets an empty vector.
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned int>(size.width),
                              static_cast<unsigned int>(size.height), AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    // Pixel (x, y) ends up at index y * width + x: in a window 100 wide, (5, 2) is at 205. The
    // mask drops whatever lies above the 24 colour bits.
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

unsigned long XTestClient::createWindow(int width, int height) const {
    const Window window =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned int>(width),
                            static_cast<unsigned int>(height), 0, 0, 0);
    XMapWindow(display_, window);
    // After this round trip the server has handled the creation and mapping, so another client can
    // use the window's id at once. The window lasts until destroy() or the end of this connection.
    XSync(display_, False);
    return window;
}

std::vector<unsigned long> XTestClient::children(unsigned long window) const {
    Window root, parent, *list = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> found;
    if (XQueryTree(display_, window, &root, &parent, &list, &count) == 0) return found;
    found.assign(list, list + count);
    if (list != nullptr) XFree(list);
    return found;
}

void XTestClient::movePointer(int x, int y) const {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    XSync(display_, False);
}

// Press and release are separate calls so that a test can move the pointer in between and so drag.
void XTestClient::button(unsigned int button, bool press) const {
    XTestFakeButtonEvent(display_, button, press ? True : False, CurrentTime);
    XSync(display_, False);
}

void XTestClient::key(const char* keysymName, bool press) const {
    // Takes keysym names without the XK_ prefix, such as "Return". The key code depends on the
    // server's current keyboard mapping, so it is looked up on each call.
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysymName));
    XTestFakeKeyEvent(display_, code, press ? True : False, CurrentTime);
    XSync(display_, False);
}

void XTestClient::resize(unsigned long window, int width, int height) const {
    XResizeWindow(display_, window, static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    XSync(display_, False);
}

// Sends the WM_DELETE_WINDOW message instead of destroying the window, so the program that owns it
// decides what to do and can close in its own order.
void XTestClient::askToClose(unsigned long window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

void XTestClient::focus(unsigned long window) const {
    // The server refuses focus for a window that is not viewable; the error is ignored and the
    // focus stays where it was.
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
}

// Destroys the windows inside it too, even those that other clients created there, as when a host
// closes the parent of a plug-in's UI.
void XTestClient::destroy(unsigned long window) const {
    XDestroyWindow(display_, window);
    XSync(display_, False);
}
