// Pin values as the user writes them: parsed for the pin's kind and written at the pin's variable.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pin_table.h"

struct PinValue {
    int32_t kind = SE_KIND_INT;
    int64_t integer = 0;  // list, bool, int
    float number = 0.0f;  // float, and the constant of an audio pin
    // Text pins: the host-owned string the module's pointer refers to; shared so it never moves.
    std::shared_ptr<const std::string> text;
};

struct ParsedPinValue {
    std::optional<PinValue> value;
    std::string problem;  // why the text does not fit, when value is empty
};

// A number for list (int16, or one of the list text's labels), bool (0, 1, true, false), int (int32),
// float and audio pins; any text for a text pin.
ParsedPinValue parsePinValue(const PinInfo& pin, std::string_view text);
// The value a pin starts from: its default text, where an empty text means 0 (or the empty text).
// A default that does not fit its kind also gives 0; `problem` then says so.
ParsedPinValue defaultPinValue(const PinInfo& pin);

// A note when a parsed list value is none of the pin's list values ("99 is outside the list of pin 4
// 'Sustain Seg' (1=0,2=1,...,None=8); the module reads it as it is"); empty when it is one, or the pin
// has no list. The module takes any value: the note is for the user.
std::string outsideListNote(const PinInfo& pin, const PinValue& value);

// What defaultPinValue has to say about the input pins' default texts, one note a pin, for the commands
// that describe or judge a module (info, validate); the others start such pins at 0 without a word.
std::vector<std::string> defaultTextNotes(const PinTable& pins);

// Writes a list, text, bool, int or float value at the pin's variable (audio pins take their constant
// through the host's buffer instead). Does nothing for a pin without a variable address.
void writePinValue(const PinInfo& pin, const PinValue& value);
// The value as the trace shows it: a number, or a quoted text.
std::string formatPinValue(const PinValue& value);
