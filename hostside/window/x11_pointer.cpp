// The mapping from X11 buttons and modifier state to the GUI object's mouse events and key bits.
#include "x11_pointer.h"

#include <X11/X.h>

#include "se_abi.h"

namespace x11pointer {

namespace {

// The key bit of a pointer button: Button1 is the left, Button3 the right one.
int32_t buttonBit(unsigned int button) {
    switch (button) {
        case Button1:
            return SE_KEY_LBUTTON;
        case Button3:
            return SE_KEY_RBUTTON;
        default:
            return 0;
    }
}

}  // namespace

int32_t buttonEvent(unsigned int button, bool press) {
    if (buttonBit(button) == 0) return -1;
    return press ? SE_GUI_EV_MOUSE_DOWN : SE_GUI_EV_MOUSE_UP;
}

int32_t keyBits(unsigned int state, unsigned int button, bool press) {
    int32_t keys = 0;
    if ((state & Button1Mask) != 0) keys |= SE_KEY_LBUTTON;
    if ((state & Button3Mask) != 0) keys |= SE_KEY_RBUTTON;
    if ((state & ShiftMask) != 0) keys |= SE_KEY_SHIFT;
    if ((state & ControlMask) != 0) keys |= SE_KEY_CONTROL;
    const int32_t bit = buttonBit(button);
    return press ? (keys | bit) : (keys & ~bit);
}

}  // namespace x11pointer
