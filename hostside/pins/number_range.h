// The numbers a pin's value may take, as a plug-in's pin store fits a value into them.
#pragma once

#include <cmath>

namespace lv2adapter {

// A list's 16 bits, an int's 32, a bool's 0 and 1, or the range a plug-in's profile declares; floats
// take any number.
struct NumberRange {
    double minimum = -HUGE_VAL;
    double maximum = HUGE_VAL;
    bool declared = false;  // the profile's range, written into the Turtle
};

}  // namespace lv2adapter
