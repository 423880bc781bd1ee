// The ports of a module's plug-in, derived from its pins and its profile: the one description both the
// Turtle generator and the running plug-in use, so that ports and pins cannot disagree.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "module_pins.h"
#include "module_profile.h"

namespace lv2adapter {

enum class PortType { audio, control, atomIn, atomOut };

struct ScalePoint {
    std::string label;
    float value;
};

struct Port {
    uint32_t index = 0;
    PortType type = PortType::control;
    bool input = true;
    int32_t pin = -1;  // declaration index of the pin behind the port; -1 for the atom ports
    std::string symbol;
    std::string name;
    bool ranged = false;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    bool integer = false;
    bool toggled = false;
    bool enumeration = false;
    bool trigger = false;
    const char* unit = nullptr;
    const char* group = nullptr;
    std::vector<ScalePoint> scalePoints;
};

// The numbers a pin's value may take: a list's 16 bits, an int's 32, a bool's 0 and 1, or the range its
// profile declares; floats take any number.
struct NumberRange {
    double minimum = -HUGE_VAL;
    double maximum = HUGE_VAL;
    bool declared = false;  // the profile's range, written into the Turtle
};
NumberRange numberRange(const ModulePin& pin, const PinSetting* setting);

// How a pin travels in the plug-in.
enum class PinRoute { port, state, none };

struct PortLayout {
    std::vector<Port> ports;
    std::vector<PinRoute> routes;    // by declaration index
    std::vector<int32_t> portOfPin;  // by declaration index; -1 without a port
    std::vector<std::string> keys;   // by declaration index: the pin's symbol, unique in the plug-in
    std::vector<NumberRange> ranges;  // by declaration index
    // State pins of the audio object a user sets (a file, stage settings): patch:writable parameters.
    // Texts the GUI object derives are not among them.
    std::vector<int32_t> parameters;
    int32_t eventsIn = -1;
    int32_t eventsOut = -1;
};

// A valid LV2 symbol from a pin name: letters, digits and '_', not starting with a digit.
std::string symbolOf(const std::string& name);
PortLayout layOut(const std::vector<ModulePin>& pins, const ModuleProfile& profile);

}  // namespace lv2adapter
