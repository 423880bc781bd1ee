// The value of every pin of one plug-in instance, by declaration index: what the host keeps for a module
// in its patch. Numbers for lists, bools, ints and floats; texts for text pins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module_pins.h"
#include "port_layout.h"

namespace lv2adapter {

struct PinValue {
    double number = 0.0;
    std::string text;
};

class PinStore {
public:
    // Every pin at its declared default; text pins get room for `textRoom` bytes, so that setting a
    // text no longer than that never allocates.
    void reset(const std::vector<ModulePin>& pins, size_t textRoom);

    PinValue& operator[](int32_t index) { return values_.at(static_cast<size_t>(index)); }
    const PinValue& operator[](int32_t index) const { return values_.at(static_cast<size_t>(index)); }
    size_t size() const { return values_.size(); }

    // The value as the kind stores it: a list's int16_t, a bool's byte, an int32_t, a float, or the text.
    static void write(const ModulePin& pin, const PinValue& value);
    // A port's float as the pin's number: lists and ints rounded to the nearest integer in their range,
    // bools true above 0, floats as they are.
    static double fromPort(const ModulePin& pin, float port);
    // A number from a state or a parameter set as the pin holds it: lists and ints rounded to the nearest
    // integer, bools 0 or 1, floats as floats, clamped into `range`. A NaN for a pin of whole numbers is
    // refused and leaves `out` as it was.
    enum class Fit { inRange, clamped, refused };
    static Fit fitNumber(const ModulePin& pin, const NumberRange& range, double number, double& out);
    // What the log says of a value that did not fit: "'end_seg' (999) lies outside 0 to 7; it was taken as 7".
    static std::string fitReport(const std::string& key, const NumberRange& range, Fit fit, double number,
                                 double out);
    // The 32 bits GetPinValue answers: an integer, or a float's bits.
    static uint32_t valueBits(const ModulePin& pin, const PinValue& value);

private:
    std::vector<PinValue> values_;
};

}  // namespace lv2adapter
