// modhost info: a deliverable's description, the kinds of object it makes and its pin table.
#include <cstdio>
#include <iostream>
#include <sstream>

#include "command_line.h"
#include "commands.h"
#include "errors.h"
#include "json.h"
#include "library.h"
#include "pin_table.h"
#include "pin_values.h"

namespace {

// Loads one library, makes an audio object and then a GUI object just long enough to learn which
// kinds exist and what the pins are, and prints the result as aligned text or as one JSON object.
// inspect() fills a ModuleReport, and both printers work from that report alone. runInfoCommand()
// keeps the Library object alive until printing is over, so whatever the report still refers to in
// it stays loaded.
struct ModuleReport {
    SEModuleInfo info{};
    std::vector<int32_t> kinds;
    PinTable pins;
};

// Objects made only to be described need no host: every opcode gets 0.
intptr_t silentHost(void*, int32_t, int32_t, intptr_t, void*, float) {
    return 0;
}

// A null from make() is no error here: that kind is simply left out of `kinds`. Pins are read from
// the audio object alone, so a library that makes only a GUI object keeps the default pin table.
// Each object is disposed before the next is made, so the two never exist together.
ModuleReport inspect(const Library& library) {
    ModuleReport report;
    report.info = library.describe();
    if (SEPlug* audio = library.make(SE_PLUG_AUDIO, &silentHost, nullptr)) {
        report.kinds.push_back(SE_PLUG_AUDIO);
        report.pins = PinTable::describe(audio);
        disposePlug(audio);
    }
    if (SEPlug* gui = library.make(SE_PLUG_GUI, &silentHost, nullptr)) {
        report.kinds.push_back(SE_PLUG_GUI);
        disposePlug(gui);
    }
    return report;
}

// The cast prints a negative value as its bit pattern: -1 gives "0xFFFFFFFF", ten characters,
// which fit the buffer with their terminator.
std::string hexFlags(int32_t flags) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(flags));
    return text;
}

// Texts in the pin table: quoted with escapes so blanks and line breaks stay visible; "-" when empty.
std::string quotedOrDash(const std::string& text) {
    return text.empty() ? "-" : jsonString(text);
}

// Null and empty both become "(none)"; the null test must come first, since the second one reads
// through the pointer.
std::string textOrNone(const char* text) {
    return text != nullptr && *text != '\0' ? text : "(none)";
}

// Never cuts: a text that already fills the width comes back whole, with no blank after it.
// "name:" padded to 14 gets nine blanks.
std::string padded(const std::string& text, size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

void printText(const ModuleReport& report, std::ostream& out) {
    // Must stay as wide as the 14 given to padded() for the labels.
    const std::string indent(14, ' ');
    out << padded("name:", 14) << textOrNone(report.info.name) << '\n';
    out << padded("identifier:", 14) << textOrNone(report.info.identifier) << '\n';
    // The about text runs over several lines; its continuation lines line up under the first.
    std::istringstream about(textOrNone(report.info.about));
    std::string line;
    bool first = true;
    // textOrNone() never gives an empty text, so this runs at least once and the label is printed.
    while (std::getline(about, line)) {
        // getline() splits at '\n' only, so a text with CR LF breaks would leave a '\r' at the end
        // of each line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out << (first ? padded("about:", 14) : indent) << line << '\n';
        first = false;
    }
    out << padded("flags:", 14) << hexFlags(report.info.flags) << '\n';
    out << padded("sdk version:", 14) << report.info.sdkVersion << '\n';
    std::string kinds;
    for (int32_t kind : report.kinds) kinds += (kinds.empty() ? "" : " ") + std::to_string(kind);
    out << padded("kinds:", 14) << (kinds.empty() ? "none" : kinds) << '\n';
    out << padded("pins:", 14) << report.pins.declarationCount() << '\n';
    if (report.pins.declarationCount() == 0) return;

    // The headings are a row like the others, so they count when the widths are measured and no
    // column is narrower than its heading.
    std::vector<std::vector<std::string>> rows = {
        {"index", "pos", "name", "dir", "kind", "flags", "default", "list"}};
    for (const PinInfo& pin : report.pins.pins())
        rows.push_back({std::to_string(pin.index), pin.inAudioArray() ? std::to_string(pin.position) : "-",
                        pin.name, pinDirectionName(pin.declaration.direction),
                        pinKindName(pin.declaration.kind), hexFlags(pin.declaration.flags),
                        quotedOrDash(pin.defaultText), quotedOrDash(pin.listText)});
    std::vector<size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows)
        for (size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    out << '\n';
    for (const auto& row : rows) {
        std::string text;
        // The last column is not padded, so no row gets trailing blanks; the others get their
        // width plus two.
        for (size_t column = 0; column < row.size(); ++column)
            text += column + 1 < row.size() ? padded(row[column], widths[column] + 2) : row[column];
        out << text << '\n';
    }
}

void printJson(const ModuleReport& report, std::ostream& out) {
    JsonWriter json;
    json.beginObject();
    // jsonTextOrNull() gives finished JSON, a quoted text or null, so it goes in through raw() and
    // is not quoted again.
    json.raw("name", jsonTextOrNull(report.info.name));
    json.raw("identifier", jsonTextOrNull(report.info.identifier));
    json.raw("about", jsonTextOrNull(report.info.about));
    json.integer("flags", report.info.flags);
    json.integer("sdkVersion", report.info.sdkVersion);
    json.beginArray("kinds");
    for (int32_t kind : report.kinds) json.integer({}, kind);
    json.endArray();
    json.beginArray("pins");
    for (const PinInfo& pin : report.pins.pins()) {
        json.beginObject();
        json.integer("index", pin.index);
        json.raw("name", jsonTextOrNull(pin.name));
        json.string("direction", pinDirectionName(pin.declaration.direction));
        json.string("kind", pinKindName(pin.declaration.kind));
        json.raw("default", jsonTextOrNull(pin.defaultText));
        json.raw("list", jsonTextOrNull(pin.listText));
        json.integer("flags", pin.declaration.flags);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    out << json.text() << '\n';
}

}  // namespace

int runInfoCommand(const std::vector<std::string>& arguments) {
    const ParsedCommandLine command = parseCommandLine(arguments, {{"--json", false}}, "info");
    if (command.positionals.size() != 1)
        throw UsageError(command.positionals.empty()
                             ? "info: name the library (modhost info LIB [--json])"
                             : "info: one library only, got '" + command.positionals[1] + "' too");
    const Library library(command.positionals.front());
    const ModuleReport report = inspect(library);
    for (const std::string& note : defaultTextNotes(report.pins)) std::cerr << "modhost: note: " << note << '\n';
    // --json is the only option declared to the parser above, so having any option means JSON. The
    // notes went to standard error, which keeps standard output parseable.
    if (command.options.empty())
        printText(report, std::cout);
    else
        printJson(report, std::cout);
    return std::cout.good() ? 0 : exitRunFailure;
}
