// The Windows build has no X11 window: --window says so where the display would be opened, before
// anything is written. A scripted session's file dialogs are the system's own there.
#include "errors.h"
#include "x11_display.h"

X11Display::X11Display(const std::string&, Handlers) {
    throw UsageError("--window: this build of modhost has no window (it needs an X11 display; the Linux "
                     "build has it)");
}
X11Display::~X11Display() = default;
bool X11Display::windowExists(unsigned long) const {
    return false;
}
