// One connection to an X server, made safe for a host that must outlive it: a server that goes away
// ends the connection instead of the process, and protocol errors (a window destroyed by someone else)
// are counted instead of aborting.
#pragma once

#include <functional>
#include <string>

typedef struct _XDisplay Display;

class X11Display {
public:
    // How far the connection's safety reaches. Xlib's protocol and I/O error handlers are process-wide:
    // a program of its own (modhost) takes them; a plug-in UI inside someone else's process leaves them
    // to the host and keeps only the per-connection exit handler.
    enum class Handlers { process, connectionOnly };

    // Connects to `name` (empty: $DISPLAY). Raises UsageError when no display is reachable.
    explicit X11Display(const std::string& name, Handlers handlers = Handlers::process);
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    Display* get() const { return display_; }
    int descriptor() const;
    // True once the connection broke; the display must not be used for requests any more.
    bool lost() const { return lost_; }
    // Whether a window of that id exists on the display.
    bool windowExists(unsigned long window) const;
    // Runs `requests` with protocol errors ignored and waits until the server has done them: for the
    // teardown of a window its parent's owner may already have destroyed, without touching the handler
    // the rest of the process relies on.
    void ignoringErrors(const std::function<void()>& requests);
    // A round trip: every request sent is done and every event it caused is queued; false when lost.
    bool sync();

private:
    static void connectionLost(Display* display, void* self);

    Display* display_ = nullptr;
    bool lost_ = false;
};
