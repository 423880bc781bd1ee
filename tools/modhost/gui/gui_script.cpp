// Parsing the script's lines into events.
#include "gui_script.h"

#include <sstream>

#include "errors.h"
#include "number_text.h"
#include "se_abi.h"

namespace {

// Mouse coordinates are panel pixels; far outside any panel is a typing error.
constexpr int64_t maxCoordinate = 1 << 24;
// 2^40 samples, about 288 days at 44100 Hz.
constexpr int64_t maxRenderSamples = int64_t{1} << 40;

// Strips blanks and tabs only; text made of nothing else gives an empty string.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

class LineReader {
public:
    LineReader(const std::string& source, int line)
        : where_(source + " line " + std::to_string(line) + ": ") {}

    [[noreturn]] void fail(const std::string& message) const { throw UsageError(where_ + message); }

    // Takes the next word from the stream, so the order of calls decides which coordinate is read.
    // The range is checked on the 64-bit value first, which is why the narrowing cast cannot lose
    // anything.
    int32_t coordinate(std::istringstream& words, const char* what) const {
        std::string word;
        if (!(words >> word)) fail(std::string("missing ") + what + " (as in 'down 20 30 left')");
        const auto value = parseInteger(word);
        if (!value || *value < -maxCoordinate || *value > maxCoordinate)
            fail(std::string(what) + " '" + word + "' is not a pixel coordinate");
        return static_cast<int32_t>(*value);
    }

private:
    std::string where_;
};

// The keys are optional and stay 0 when left out. They must be one word: "left + shift" fails
// because "+" is then found after the keys.
ScriptEvent mouseEvent(ScriptEvent::Kind kind, std::istringstream& words, const LineReader& reader) {
    ScriptEvent event;
    event.kind = kind;
    event.x = reader.coordinate(words, "x");
    event.y = reader.coordinate(words, "y");
    std::string keys;
    if (words >> keys && !parseKeys(keys, event.keys))
        reader.fail("keys '" + keys + "' are not left, right, shift, ctrl joined by '+'");
    std::string extra;
    if (words >> extra) reader.fail("'" + extra + "' after the keys");
    return event;
}

}  // namespace

// Ors together one bit per name, so "left+shift" gives 1 | 4 = 5 and a repeated name changes
// nothing. On false, keys may already hold the bits of the names before the unknown one.
bool parseKeys(const std::string& text, int32_t& keys) {
    keys = 0;
    size_t start = 0;
    // The comparison includes the end of the text, so the empty piece after a trailing '+' is
    // still looked at: "left+" is refused, and so is an empty text.
    while (start <= text.size()) {
        const size_t plus = text.find('+', start);
        const std::string key =
            text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (key == "left")
            keys |= SE_KEY_LBUTTON;
        else if (key == "right")
            keys |= SE_KEY_RBUTTON;
        else if (key == "shift")
            keys |= SE_KEY_SHIFT;
        else if (key == "ctrl")
            keys |= SE_KEY_CONTROL;
        else
            return false;
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    return true;
}

// Blank and comment lines advance the number too, so messages give the line's real place in the
// script. The first bad line raises and no events are returned.
std::vector<ScriptEvent> readScript(std::istream& in, const std::string& name, const PinTable& pins,
                                    EditorLists* lists) {
    std::vector<ScriptEvent> events;
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number)
        if (auto event = parseScriptLine(raw, "script " + name, number, pins, lists))
            events.push_back(std::move(*event));
    return events;
}

// Works on two forms of the line: the trimmed one for the command and most arguments, and the raw
// one for a pin's value, where blanks count. Events for pins keep a pointer to the resolved
// PinInfo, which must outlive them.
std::optional<ScriptEvent> parseScriptLine(std::string raw, const std::string& where, int number,
                                           const PinTable& pins, EditorLists* lists) {
    // getline leaves the '\r' of a CRLF ending, and trimmed() does not remove it; "close\r" would
    // be an unknown event.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const LineReader reader(where, number);
    // A NUL would cut a text value short where the module reads it; such a script is no text.
    if (raw.find('\0') != std::string::npos) reader.fail("a NUL byte in the line");
    const std::string line = trimmed(raw);
    if (line.empty() || line.front() == '#') return std::nullopt;
    const size_t space = line.find_first_of(" \t");
    // Without a blank, space is npos and the whole line is the command.
    const std::string command = line.substr(0, space);
    // The rest of the line after the command and its blanks, as typed (a text value keeps its blanks).
    const size_t restStart = space == std::string::npos ? line.size() : line.find_first_not_of(" \t", space);
    // Empty only when the command stands alone: the line is already trimmed, so a blank after the
    // command is followed by something else.
    const std::string rest = line.substr(restStart);
    std::istringstream words(rest);
    ScriptEvent event;
    if (command == "down") {
        event = mouseEvent(ScriptEvent::Kind::mouseDown, words, reader);
    } else if (command == "move") {
        event = mouseEvent(ScriptEvent::Kind::mouseMove, words, reader);
    } else if (command == "up") {
        event = mouseEvent(ScriptEvent::Kind::mouseUp, words, reader);
    } else if (command == "pin") {
        // The value runs to the end of the raw line, so trailing blanks of a text stay.
        const size_t equalsInRaw = raw.find('=');
        // The first '=' is looked for twice: in rest to cut out the name, in raw to find the
        // value. Both searches hit the same character, since nothing before rest holds a '='. For
        // "pin Name= a b " the name is "Name" and the value " a b ", with its outer blanks.
        const size_t equals = rest.find('=');
        if (equals == std::string::npos || equals == 0) reader.fail("'pin' needs PIN=VALUE");
        event.kind = ScriptEvent::Kind::pin;
        try {
            event.pin = &pins.resolve(trimmed(rest.substr(0, equals)), "pin");
        } catch (const UsageError& error) {
            // Raised again through the reader, which puts the source and line in front of the
            // message.
            reader.fail(error.what());
        }
        if (!event.pin->isInput()) reader.fail(describePinForMessage(*event.pin) + " is an output");
        // With lists the pin is first passed through withList, so that an entry of an editor's
        // list can be read as a value; without them only what the pin itself declares counts.
        const ParsedPinValue parsed =
            parsePinValue(lists != nullptr ? lists->withList(*event.pin) : *event.pin, raw.substr(equalsInRaw + 1));
        if (!parsed.value) reader.fail(parsed.problem);
        event.value = *parsed.value;
    } else if (command == "paint") {
        if (rest.empty()) reader.fail("'paint' needs a file name (paint panel.png)");
        event.kind = ScriptEvent::Kind::paint;
        event.file = rest;
    } else if (command == "render") {
        std::string word, extra;
        words >> word;
        const auto samples = parseInteger(word);
        // Zero is a valid count. The test for a second word comes last, so "render 100 200" is
        // refused although 100 is good.
        if (!samples || *samples < 0 || *samples > maxRenderSamples || (words >> extra))
            reader.fail("'render' needs a sample count (render 44100)");
        event.kind = ScriptEvent::Kind::render;
        event.samples = *samples;
    } else if (command == "dialog") {
        // The path runs to the end of the line, inner blanks included; "./cancel" names a file called
        // cancel.
        if (rest.empty()) reader.fail("'dialog' needs a file path or 'cancel' (dialog take.qvw)");
        event.kind = ScriptEvent::Kind::dialog;
        event.cancel = rest == "cancel";
        if (!event.cancel) event.file = rest;
    } else if (command == "print") {
        if (rest.empty()) reader.fail("'print' needs a pin");
        event.kind = ScriptEvent::Kind::print;
        try {
            // Unlike 'pin', this takes outputs as well as inputs. The rest of the line is the
            // pin's name, inner blanks included.
            event.pin = &pins.resolve(rest, "print");
        } catch (const UsageError& error) {
            reader.fail(error.what());
        }
    } else if (command == "take") {
        // The file runs to the end of the line; none: the session's --take file.
        event.kind = ScriptEvent::Kind::take;
        event.file = rest;
    } else if (command == "undo" || command == "redo") {
        if (!rest.empty()) reader.fail("'" + command + "' takes nothing after it");
        event.kind = command == "undo" ? ScriptEvent::Kind::undo : ScriptEvent::Kind::redo;
    } else if (command == "close") {
        if (!rest.empty()) reader.fail("'close' takes nothing after it");
        event.kind = ScriptEvent::Kind::close;
    } else {
        reader.fail("unknown event '" + command +
                    "' (down, move, up, pin, paint, render, print, dialog, take, undo, redo, close)");
    }
    // Set after the branches because the mouse events replace the whole event, which would put the
    // line back to 0.
    event.line = number;
    return event;
}
