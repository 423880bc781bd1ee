// Which pin becomes which port, with the properties a host shows.
#include "port_layout.h"

#include <algorithm>
#include <cctype>

namespace lv2adapter {

// A separator is written only when the next letter or digit arrives, so a run of other characters
// becomes one '_' and leading or trailing ones vanish: "Sustain Seg" gives "sustain_seg", " Gate
// (ms) " gives "gate_ms".
std::string symbolOf(const std::string& name) {
    std::string symbol;
    bool gap = false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // The cast keeps negative chars out of isalnum, where they are undefined; the 0x80 bound
        // makes bytes of UTF-8 letters count as gaps whatever the locale.
        if (std::isalnum(u) != 0 && u < 0x80) {
            if (gap && !symbol.empty()) symbol += '_';
            symbol += static_cast<char>(std::tolower(u));
            gap = false;
        } else {
            gap = true;
        }
    }
    // "2nd" becomes "p_2nd", and a name without a usable character becomes "p_".
    if (symbol.empty() || std::isdigit(static_cast<unsigned char>(symbol.front())) != 0)
        symbol.insert(0, "p_");
    return symbol;
}

namespace {

// Records what it hands out in taken, so the result depends on call order: the first "gate" keeps
// its name and the next becomes "gate_2", or "gate_3" if "gate_2" is already taken.
std::string uniqueSymbol(std::vector<std::string>& taken, const std::string& wanted) {
    std::string symbol = wanted;
    for (int n = 2; std::find(taken.begin(), taken.end(), symbol) != taken.end(); ++n)
        symbol = wanted + "_" + std::to_string(n);
    taken.push_back(symbol);
    return symbol;
}

// The order of the tests decides. The profile's transient and stateOnly win over everything about
// the pin, while controlPort passes through the same tests as automatic, so a text pin goes to the
// state even then.
PinRoute routeOf(const ModulePin& pin, const PinSetting* setting) {
    const PinUse use = setting != nullptr ? setting->use : PinUse::automatic;
    if (use == PinUse::transient) return PinRoute::none;
    if (use == PinUse::stateOnly) return PinRoute::state;
    if (!pin.inAudioArray()) return PinRoute::state;  // the GUI object's own
    if (pin.kind == SE_KIND_TEXT) return PinRoute::state;
    if (!pin.isInput() && !pin.isAudio()) return PinRoute::none;
    return PinRoute::port;
}

// Fills the port from the pin's kind first and the profile's setting last, so that the setting can
// override the default and range.
void describeControl(Port& port, const ModulePin& pin, const PinSetting* setting) {
    port.type = PortType::control;
    port.defaultValue = static_cast<float>(defaultNumber(pin));
    if (pin.kind == SE_KIND_LIST) {
        // The profile's list text is used only when the pin has none. Either branch yields a
        // temporary string, which the reference keeps alive.
        const std::string& text = setting != nullptr && setting->listText != nullptr && pin.listText.empty()
                                      ? std::string(setting->listText)
                                      : pin.listText;
        for (const ListLabel& label : listLabels(text))
            port.scalePoints.push_back({label.label, static_cast<float>(label.value)});
        port.integer = true;
        port.enumeration = !port.scalePoints.empty();
        port.ranged = true;
        // Labels may come in any order: starting from the first value, 3, 0, 5 widens to 0 to 5.
        // Without labels the 16-bit range stands.
        port.minimum = port.scalePoints.empty() ? -32768.0f : port.scalePoints.front().value;
        port.maximum = port.scalePoints.empty() ? 32767.0f : port.scalePoints.front().value;
        for (const ScalePoint& p : port.scalePoints) {
            port.minimum = std::min(port.minimum, p.value);
            port.maximum = std::max(port.maximum, p.value);
        }
    } else if (pin.kind == SE_KIND_BOOL) {
        port.toggled = true;
        port.ranged = true;
        port.minimum = 0.0f;
        port.maximum = 1.0f;
    } else if (pin.kind == SE_KIND_INT) {
        // An int stays unranged here; only the profile can give its port a range.
        port.integer = true;
    }
    if (setting == nullptr) return;
    if (setting->hasRange) {
        port.ranged = true;
        port.minimum = setting->minimum;
        port.maximum = setting->maximum;
    }
    if (setting->hasDefault) port.defaultValue = setting->defaultValue;
    // Comes after the declared range, so a toggled port ends up with 0 to 1 even if the setting
    // has another range.
    if (setting->toggled) {
        port.toggled = true;
        port.ranged = true;
        port.minimum = 0.0f;
        port.maximum = 1.0f;
    }
    port.trigger = setting->trigger;
    port.unit = setting->unit;
}

}  // namespace

// Restoring a state fits saved numbers to this range. The bounds are doubles because a float would
// round 2147483647 up to 2147483648.
NumberRange numberRange(const ModulePin& pin, const PinSetting* setting) {
    NumberRange range;
    if (setting != nullptr && setting->hasRange && pin.kind != SE_KIND_TEXT) {
        range.minimum = setting->minimum;
        range.maximum = setting->maximum;
        range.declared = true;
        return range;
    }
    switch (pin.kind) {
        case SE_KIND_LIST:
            range.minimum = INT16_MIN;
            range.maximum = INT16_MAX;
            break;
        case SE_KIND_INT:
            range.minimum = INT32_MIN;
            range.maximum = INT32_MAX;
            break;
        case SE_KIND_BOOL:
            range.minimum = 0.0;
            range.maximum = 1.0;
            break;
        default:
            break;
    }
    return range;
}

// The per-pin vectors are indexed by pin.index, so each index must be unique and below
// pins.size(). Ports are numbered as they are added: if the second of three pins goes to the
// state, portOfPin is 0, -1, 1.
PortLayout layOut(const std::vector<ModulePin>& pins, const ModuleProfile& profile) {
    PortLayout layout;
    std::vector<std::string> taken;
    layout.routes.resize(pins.size(), PinRoute::none);
    layout.portOfPin.resize(pins.size(), -1);
    layout.keys.resize(pins.size());
    layout.ranges.resize(pins.size());
    for (const ModulePin& pin : pins) {
        const auto at = static_cast<size_t>(pin.index);
        const PinSetting* setting = profile.setting(pin.name.c_str());
        layout.ranges[at] = numberRange(pin, setting);
        // Every pin takes a key, even one without a route, so changing one pin's route leaves the
        // other pins' keys as they were.
        layout.keys[at] = uniqueSymbol(taken, symbolOf(pin.name));
        layout.routes[at] = routeOf(pin, setting);
        const bool isPath = profile.pathPin != nullptr && pin.name == profile.pathPin;
        if (layout.routes[at] == PinRoute::state && pin.inAudioArray() &&
            (pin.kind != SE_KIND_TEXT || isPath))
            layout.parameters.push_back(pin.index);
        if (layout.routes[at] != PinRoute::port) continue;
        Port port;
        port.index = static_cast<uint32_t>(layout.ports.size());
        port.input = pin.isInput();
        port.pin = pin.index;
        port.symbol = layout.keys[at];
        port.name = pin.name;
        port.group = setting != nullptr ? setting->group : nullptr;
        const PinUse use = setting != nullptr ? setting->use : PinUse::automatic;
        // An audio pin the profile marks controlPort is described as a control instead.
        if (pin.isAudio() && use != PinUse::controlPort) {
            // Every signal pin is an lv2:AudioPort, control signals (a gate, X/Y) as well: DAWs such as
            // Ardour load no plug-in with an lv2:CVPort.
            port.type = PortType::audio;
            port.defaultValue = static_cast<float>(defaultNumber(pin));
        } else {
            describeControl(port, pin, setting);
        }
        layout.portOfPin[at] = static_cast<int32_t>(port.index);
        layout.ports.push_back(std::move(port));
    }
    // The event ports follow all pin ports, so adding them shifts no pin's port number. Their
    // symbols are also made unique last: a pin named "Control" keeps "control" and the event input
    // becomes "control_2".
    if (profile.eventPorts) {
        Port in;
        in.index = static_cast<uint32_t>(layout.ports.size());
        in.type = PortType::atomIn;
        in.symbol = uniqueSymbol(taken, "control");
        in.name = "Control";
        layout.eventsIn = static_cast<int32_t>(in.index);
        layout.ports.push_back(in);
        Port out;
        out.index = static_cast<uint32_t>(layout.ports.size());
        out.type = PortType::atomOut;
        out.input = false;
        out.symbol = uniqueSymbol(taken, "notify");
        out.name = "Notify";
        layout.eventsOut = static_cast<int32_t>(out.index);
        layout.ports.push_back(out);
    }
    return layout;
}

}  // namespace lv2adapter
