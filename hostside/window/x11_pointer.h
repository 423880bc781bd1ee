// X11 pointer events as the GUI object's mouse events: which buttons press and release, and the key bits
// (left and right button, Shift, Ctrl) the Windows mouse messages carry.
#pragma once

#include <cstdint>

namespace x11pointer {

// The GUI event a button press or release is (GuiMouseDown, GuiMouseUp), or -1 for a button the panel
// does not take (middle button, wheel).
int32_t buttonEvent(unsigned int button, bool press);

// The key bits of an event with X modifier `state`. X reports the state from before the event, Windows
// the state after it: a press adds its button, a release removes it (`button` 0 for a motion).
int32_t keyBits(unsigned int state, unsigned int button, bool press);

}  // namespace x11pointer
