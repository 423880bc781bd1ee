// Pin values and how they reach a module's variables.
#include "pin_store.h"

#include <cmath>
#include <cstring>

namespace lv2adapter {

namespace {

template <class T>
void store(void* address, T value) {
    std::memcpy(address, &value, sizeof value);
}

double roundedInto(float port, double low, double high) {
    if (!(port == port)) return 0.0;  // NaN
    const double rounded = std::nearbyint(static_cast<double>(port));
    return rounded < low ? low : rounded > high ? high : rounded;
}

}  // namespace

void PinStore::reset(const std::vector<ModulePin>& pins, size_t textRoom) {
    values_.assign(pins.size(), PinValue{});
    for (const ModulePin& pin : pins) {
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

uint32_t PinStore::valueBits(const ModulePin& pin, const PinValue& value) {
    if (pin.kind == SE_KIND_FLOAT || pin.kind == SE_KIND_AUDIO) {
        const auto f = static_cast<float>(value.number);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return bits;
    }
    return static_cast<uint32_t>(static_cast<int32_t>(value.number));
}

}  // namespace lv2adapter
