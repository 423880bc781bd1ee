// Pin values and how they reach a module's variables.
#include "pin_store.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace lv2adapter {

namespace {

// Carries a pin's value between the port's float, the double or text held per pin, and the
// module's own variable in the width of its kind. Incoming numbers are rounded and limited by
// fromPort and fitNumber; write and valueBits then narrow with plain casts and check nothing, so a
// whole number must already fit its kind when it gets there.
template <class T>
void store(void* address, T value) {
    std::memcpy(address, &value, sizeof value);
}

// The limits are compared as doubles, which hold both int32_t bounds exactly; a port at 3e9 gives
// 2147483647, which the later cast can take.
double roundedInto(float port, double low, double high) {
    if (!(port == port)) return 0.0;  // NaN
    const double rounded = std::nearbyint(static_cast<double>(port));
    return rounded < low ? low : rounded > high ? high : rounded;
}

}  // namespace

void PinStore::reset(const std::vector<ModulePin>& pins, size_t textRoom) {
    values_.assign(pins.size(), PinValue{});
    for (const ModulePin& pin : pins) {
        // The pin's index is the subscript, so the indexes must run from 0 to one less than the
        // number of pins.
        PinValue& value = values_[static_cast<size_t>(pin.index)];
        if (pin.kind == SE_KIND_TEXT) {
            value.text.reserve(textRoom);
            value.text = pin.defaultText;
        } else {
            value.number = defaultNumber(pin);
        }
    }
}

void PinStore::write(const ModulePin& pin, const PinValue& value) {
    void* address = pin.variable;
    if (address == nullptr) return;
    switch (pin.kind) {
        case SE_KIND_LIST:
            store(address, static_cast<int16_t>(value.number));
            break;
        case SE_KIND_BOOL:
            store(address, static_cast<uint8_t>(value.number != 0.0));
            break;
        case SE_KIND_INT:
            store(address, static_cast<int32_t>(value.number));
            break;
        case SE_KIND_FLOAT:
            store(address, static_cast<float>(value.number));
            break;
        case SE_KIND_TEXT:
            // The variable gets a pointer into the stored string, not a copy: once that text
            // changes or goes away, the pin has to be written again.
            store(address, value.text.c_str());
            break;
        default:
            break;
    }
}

double PinStore::fromPort(const ModulePin& pin, float port) {
    switch (pin.kind) {
        case SE_KIND_LIST:
            return roundedInto(port, INT16_MIN, INT16_MAX);
        case SE_KIND_INT:
            return roundedInto(port, INT32_MIN, INT32_MAX);
        case SE_KIND_BOOL:
            return port > 0.0f ? 1.0 : 0.0;
        default:
            return port;
    }
}

PinStore::Fit PinStore::fitNumber(const ModulePin& pin, const NumberRange& range, double number, double& out) {
    if (pin.kind == SE_KIND_FLOAT || pin.kind == SE_KIND_AUDIO) {
        out = number;
        return Fit::inRange;
    }
    if (std::isnan(number)) return Fit::refused;
    if (pin.kind == SE_KIND_BOOL) number = number != 0.0 ? 1.0 : 0.0;
    const double rounded = std::nearbyint(number);
    // With a range of 0 to 7, 999 becomes 7 and counts as clamped, while 7.4 rounds to 7 first and
    // counts as in range.
    out = rounded < range.minimum ? range.minimum : rounded > range.maximum ? range.maximum : rounded;
    return out == rounded ? Fit::inRange : Fit::clamped;
}

std::string PinStore::fitReport(const std::string& key, const NumberRange& range, Fit fit, double number,
                                double out) {
    auto text = [](double value) {
        char buffer[64];
        // Whole numbers are printed in full because %g keeps six digits: 1234567 would read
        // 1.23457e+06.
        if (std::isfinite(value) && value == std::nearbyint(value) && std::fabs(value) < 1e15)
            std::snprintf(buffer, sizeof buffer, "%.0f", value);
        else
            std::snprintf(buffer, sizeof buffer, "%g", value);
        return std::string(buffer);
    };
    if (fit == Fit::refused) return "'" + key + "' is not a number; it was ignored";
    return "'" + key + "' (" + text(number) + ") lies outside " + text(range.minimum) + " to " +
           text(range.maximum) + "; it was taken as " + text(out);
}

uint32_t PinStore::valueBits(const ModulePin& pin, const PinValue& value) {
    if (pin.kind == SE_KIND_FLOAT || pin.kind == SE_KIND_AUDIO) {
        const auto f = static_cast<float>(value.number);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return bits;
    }
    // The step through int32_t keeps negative values defined: -1 gives 0xFFFFFFFF, whereas a
    // negative double cast straight to unsigned is undefined.
    return static_cast<uint32_t>(static_cast<int32_t>(value.number));
}

}  // namespace lv2adapter
