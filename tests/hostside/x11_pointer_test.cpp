// The key bits of X pointer events: X reports the state before the event, the GUI object expects it after.
#include "x11_pointer.h"

#include <gtest/gtest.h>

#include "se_abi.h"
// X's headers define None and Bool as macros, so they come after the test framework's.
#include <X11/X.h>

namespace {

struct PointerCase {
    const char* what;
    unsigned int state;
    unsigned int button;
    bool press;
    int32_t keys;
};

TEST(X11Pointer, KeyBitsFollowTheWindowsMouseMessages) {
    const PointerCase cases[] = {
        {"a left press carries the left button", 0, Button1, true, SE_KEY_LBUTTON},
        {"a left release no longer does", Button1Mask, Button1, false, 0},
        {"a right press with Shift", ShiftMask, Button3, true, SE_KEY_RBUTTON | SE_KEY_SHIFT},
        {"a move with the left held and Ctrl", Button1Mask | ControlMask, 0, false,
         SE_KEY_LBUTTON | SE_KEY_CONTROL},
        {"both buttons, the right released", Button1Mask | Button3Mask, Button3, false, SE_KEY_LBUTTON},
        {"middle button, Lock and Mod1 carry no bit", Button2Mask | LockMask | Mod1Mask, 0, false, 0},
        {"a right press while the left is held", Button1Mask | ShiftMask | ControlMask, Button3, true,
         SE_KEY_LBUTTON | SE_KEY_RBUTTON | SE_KEY_SHIFT | SE_KEY_CONTROL},
    };
    for (const PointerCase& c : cases)
        EXPECT_EQ(x11pointer::keyBits(c.state, c.button, c.press), c.keys) << c.what;
}

TEST(X11Pointer, OnlyTheLeftAndRightButtonsAreMouseEvents) {
    EXPECT_EQ(x11pointer::buttonEvent(Button1, true), SE_GUI_EV_MOUSE_DOWN);
    EXPECT_EQ(x11pointer::buttonEvent(Button3, false), SE_GUI_EV_MOUSE_UP);
    for (unsigned int other : {2u, 4u, 5u, 6u, 7u, 8u}) {
        EXPECT_EQ(x11pointer::buttonEvent(other, true), -1) << "button " << other;
        EXPECT_EQ(x11pointer::buttonEvent(other, false), -1) << "button " << other;
    }
}

}  // namespace
