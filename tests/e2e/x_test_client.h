// The test's own connection to the X server: finds modhost's window, moves the real pointer and
// presses buttons and keys through the XTest extension, and reads the window's pixels back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

class XTestClient {
public:
    explicit XTestClient(const std::string& display);
    ~XTestClient();
    XTestClient(const XTestClient&) = delete;
    XTestClient& operator=(const XTestClient&) = delete;

    bool connected() const { return display_ != nullptr; }
    // The top-level window whose title ends with `suffix`; 0 when there is none.
    unsigned long findWindow(const std::string& suffix) const;
    // A window named `name` anywhere on the screen (inside other clients' windows too); 0 when none is.
    unsigned long findNamed(const std::string& name) const;
    // Types `text` (lower-case letters, digits, '/', '.') as key presses, then Return when asked.
    void type(const std::string& text, bool enter) const;
    struct Geometry {
        int x = 0, y = 0;  // on the screen
        int width = 0, height = 0;
    };
    Geometry geometry(unsigned long window) const;
    // The window's WM_NORMAL_HINTS base and minimum sizes; 0 where it gives none.
    struct SizeHints {
        int baseWidth = 0, baseHeight = 0;
        int minimumWidth = 0, minimumHeight = 0;
    };
    SizeHints sizeHints(unsigned long window) const;
    // The window's pixels as 0x00RRGGBB, row by row.
    std::vector<uint32_t> pixels(unsigned long window) const;

    // Real input, at screen coordinates; every call waits until the server has taken it.
    void movePointer(int x, int y) const;
    void button(unsigned int button, bool press) const;
    void key(const char* keysymName, bool press) const;
    // A mapped top-level window of that size, as a plug-in host's parent for a UI.
    unsigned long createWindow(int width, int height) const;
    // The windows inside `window`.
    std::vector<unsigned long> children(unsigned long window) const;
    // Requests as a window manager or a plug-in host makes them.
    void resize(unsigned long window, int width, int height) const;
    void askToClose(unsigned long window) const;
    // Gives `window` the keyboard focus, as a window manager does on a click.
    void focus(unsigned long window) const;
    void destroy(unsigned long window) const;

private:
    Display* display_ = nullptr;
};
