// Parsing user values for each pin kind and storing them the way the module reads them.
#include "pin_values.h"

#include <cstring>
#include <vector>

#include "json.h"
#include "list_text.h"
#include "number_text.h"
#include "wide_text.h"

namespace {

using ListLabel = ListEntry<int64_t>;

std::vector<ListLabel> listLabels(const std::string& listText) {
    return listEntries<int64_t>(listText, [](const std::string& text) { return parseInteger(text); });
}

std::string labelChoices(const std::vector<ListLabel>& labels) {
    std::string choices;
    for (const ListLabel& label : labels) {
        if (!choices.empty()) choices += ", ";
        choices += label.label;
    }
    return choices;
}

ParsedPinValue fail(const PinInfo& pin, std::string_view text, const std::string& expected) {
    return {std::nullopt, "'" + std::string(text) + "' does not fit " + describePinForMessage(pin) + " (" +
                              pinKindName(pin.declaration.kind) + "): expected " + expected};
}

ParsedPinValue parseIntegerIn(const PinInfo& pin, std::string_view text, int64_t low, int64_t high,
                              const std::string& expected) {
    const auto value = parseInteger(text);
    if (!value || *value < low || *value > high) return fail(pin, text, expected);
    PinValue result;
    result.kind = pin.declaration.kind;
    result.integer = *value;
    return {result, {}};
}

ParsedPinValue parseList(const PinInfo& pin, std::string_view text) {
    const std::vector<ListLabel> labels = listLabels(pin.listText);
    std::string expected = "an integer from -32768 to 32767";
    if (!labels.empty()) expected += " or one of " + labelChoices(labels);
    // A number is the pin's value itself, even where labels are numbers too ("1=0,2=1").
    if (parseInteger(text)) return parseIntegerIn(pin, text, INT16_MIN, INT16_MAX, expected);
    for (const ListLabel& label : labels) {
        if (label.label == text && label.value >= INT16_MIN && label.value <= INT16_MAX) {
            PinValue result;
            result.kind = SE_KIND_LIST;
            result.integer = label.value;
            return {result, {}};
        }
    }
    return fail(pin, text, expected);
}

ParsedPinValue parseBool(const PinInfo& pin, std::string_view text) {
    PinValue result;
    result.kind = SE_KIND_BOOL;
    if (text == "1" || text == "true")
        result.integer = 1;
    else if (text == "0" || text == "false")
        result.integer = 0;
    else
        return fail(pin, text, "0, 1, true or false");
    return {result, {}};
}

ParsedPinValue parseNumber(const PinInfo& pin, std::string_view text) {
    const auto value = parseFloat(text);
    if (!value) return fail(pin, text, "a finite number within float range");
    PinValue result;
    result.kind = pin.declaration.kind;
    result.number = *value;
    return {result, {}};
}

template <class T>
void store(void* address, T value) {
    std::memcpy(address, &value, sizeof value);
}

}  // namespace

ParsedPinValue parsePinValue(const PinInfo& pin, std::string_view text) {
    switch (pin.declaration.kind) {
        case SE_KIND_LIST:
            return parseList(pin, text);
        case SE_KIND_BOOL:
            return parseBool(pin, text);
        case SE_KIND_INT:
            return parseIntegerIn(pin, text, INT32_MIN, INT32_MAX,
                                  "an integer from -2147483648 to 2147483647");
        case SE_KIND_FLOAT:
        case SE_KIND_AUDIO:
            return parseNumber(pin, text);
        case SE_KIND_TEXT: {
            PinValue result;
            result.kind = SE_KIND_TEXT;
            result.text = std::make_shared<const std::string>(moduleText(std::string(text)));
            return {result, {}};
        }
        default:
            return {std::nullopt, describePinForMessage(pin) + " is of " + pinKindName(pin.declaration.kind) +
                                      ", which modhost cannot set"};
    }
}

std::string outsideListNote(const PinInfo& pin, const PinValue& value) {
    if (pin.declaration.kind != SE_KIND_LIST) return {};
    const std::vector<ListLabel> labels = listLabels(pin.listText);
    if (labels.empty()) return {};
    for (const ListLabel& label : labels)
        if (label.value == value.integer) return {};
    return std::to_string(value.integer) + " is outside the list of " + describePinForMessage(pin) + " (" +
           pin.listText + "); the module reads it as it is";
}

std::vector<std::string> defaultTextNotes(const PinTable& pins) {
    std::vector<std::string> notes;
    for (const PinInfo& pin : pins.pins())
        if (pin.isInput() && pin.inAudioArray())
            if (std::string problem = defaultPinValue(pin).problem; !problem.empty()) notes.push_back(problem);
    return notes;
}

ParsedPinValue defaultPinValue(const PinInfo& pin) {
    if (pin.declaration.kind == SE_KIND_TEXT) {
        // The module's own text, in its own code page already.
        PinValue text;
        text.kind = SE_KIND_TEXT;
        text.text = std::make_shared<const std::string>(pin.defaultText);
        return {text, {}};
    }
    if (!pin.defaultText.empty()) {
        ParsedPinValue parsed = parsePinValue(pin, pin.defaultText);
        if (parsed.value) return parsed;
        parsed.problem =
            "the default text of " + describePinForMessage(pin) + " does not fit its kind; it starts at 0";
        parsed.value = PinValue{};
        parsed.value->kind = pin.declaration.kind;
        return parsed;
    }
    PinValue zero;
    zero.kind = pin.declaration.kind;
    return {zero, {}};
}

void writePinValue(const PinInfo& pin, const PinValue& value) {
    void* address = pin.declaration.variableAddress;
    if (address == nullptr) return;
    switch (pin.declaration.kind) {
        case SE_KIND_LIST:
            store(address, static_cast<int16_t>(value.integer));
            break;
        case SE_KIND_BOOL:
            store(address, static_cast<uint8_t>(value.integer != 0));
            break;
        case SE_KIND_INT:
            store(address, static_cast<int32_t>(value.integer));
            break;
        case SE_KIND_FLOAT:
            store(address, value.number);
            break;
        case SE_KIND_TEXT:
            store(address, value.text != nullptr ? value.text->c_str() : "");
            break;
        default:
            break;
    }
}

std::string formatPinValue(const PinValue& value) {
    switch (value.kind) {
        case SE_KIND_TEXT:
            return jsonString(value.text != nullptr ? *value.text : std::string());
        case SE_KIND_FLOAT:
        case SE_KIND_AUDIO:
            return formatFloat(value.number);
        default:
            return std::to_string(value.integer);
    }
}
