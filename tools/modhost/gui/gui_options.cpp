// Reading modhost gui's command line into GuiOptions.
#include "gui_options.h"

#include <charconv>
#include <string_view>

#include "command_line.h"
#include "errors.h"
#include "number_text.h"

namespace {

// Turns the arguments of modhost gui into a GuiOptions, or raises UsageError with a message that
// names the option at fault. parseCommandLine splits the arguments by this table, whose flag says
// whether an option takes a value; parseGuiOptions then goes through the result in order and
// converts each value with the helpers. Checks that involve several options, and the library name,
// come after that loop. A new option needs an entry here and a branch in the loop: with the entry
// alone it would be accepted and ignored.
const std::vector<OptionSpec> guiSpecs = {
    {"-o", true},         {"--output", true}, {"--script", true},    {"--trace", true},
    {"--size", true},     {"--set", true},    {"--rate", true},      {"--block", true},
    {"--restore", false}, {"--files", true},  {"--tempo", true},     {"--window", false},
    {"--display", true},  {"--take", true},   {"--take-hold", true}, {"--take-release", true},
    {"--parent", true},   {"--scale", true},
};

// An X window id, in hex (0x...) as X tools print it, or in decimal.
unsigned long windowId(const ParsedOption& option) {
    const std::string& text = option.value;
    // A bare "0x" is too short to count as hex; it is read as decimal, stops at the x and is
    // refused below.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    unsigned long id = 0;
    const char* first = text.data() + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    // from_chars knows no 0x prefix, so first already points past it: "0x1e00003" is read from
    // "1e00003" and gives 31457283.
    const auto [end, error] = std::from_chars(first, last, id, hex ? 16 : 10);
    // end short of last means trailing characters, and first equal to last an empty value. Zero is
    // refused because parentWindow uses it for "no parent"; the upper limit follows from X ids
    // leaving their top three bits clear.
    if (error != std::errc() || end != last || first == last || id == 0 || id > 0x1FFFFFFF)
        throw UsageError("--parent: '" + text + "' is not an X window id (as in 0x1e00003)");
    return id;
}

// Take lengths: up to an hour each, so a take always fits a WAV.
constexpr double maxTakeSeconds = 3600.0;

double secondsIn(const ParsedOption& option) {
    const auto seconds = parseDouble(option.value);
    // Written as a negated >= so that a NaN, for which each comparison is false, is refused too.
    // Both 0 and 3600 are accepted.
    if (!seconds || !(*seconds >= 0.0) || *seconds > maxTakeSeconds)
        throw UsageError(option.name + ": '" + option.value + "' is not a number of seconds from 0 to 3600");
    return *seconds;
}

// Checks text but quotes the option's whole value in the message. low and high must lie within
// int32_t, or the cast at the end would change the number.
int32_t integerIn(const ParsedOption& option, std::string_view text, int64_t low, int64_t high) {
    const auto value = parseInteger(text);
    if (!value || *value < low || *value > high)
        throw UsageError(option.name + ": '" + option.value + "' is not an integer from " +
                         std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int32_t>(*value);
}

}  // namespace

GuiOptions parseGuiOptions(const std::vector<std::string>& arguments) {
    const ParsedCommandLine command = parseCommandLine(arguments, guiSpecs, "gui");
    GuiOptions options;
    // Options are applied in the order given, so a repeated one overwrites the earlier value,
    // while each --set is added to the list.
    for (const ParsedOption& option : command.options) {
        const std::string& name = option.name;
        if (name == "-o" || name == "--output") {
            options.output = option.value;
        } else if (name == "--script") {
            options.scriptPath = option.value;
        } else if (name == "--trace") {
            options.tracePath = option.value;
        } else if (name == "--size") {
            // Splits at the first lower-case x: "400x200" gives "400" and "200". A second x stays
            // in the height.
            const size_t x = option.value.find('x');
            if (x == std::string::npos)
                throw UsageError("--size: '" + option.value + "' is not of the form WxH (as in 400x200)");
            const std::string_view text(option.value);
            const auto width = parseInteger(text.substr(0, x));
            const auto height = parseInteger(text.substr(x + 1));
            // The pair is named as given: "is not an integer" would be wrong for the whole of "0x0".
            if (!width || !height || *width < 1 || *height < 1 || *width > maxPanelSide ||
                *height > maxPanelSide)
                throw UsageError("--size: '" + option.value + "' needs a width and a height from 1 to " +
                                 std::to_string(maxPanelSide) + " (as in 400x200)");
            options.width = static_cast<int32_t>(*width);
            options.height = static_cast<int32_t>(*height);
            // Lets later code tell a size the user asked for from the default one.
            options.sizeGiven = true;
        } else if (name == "--set") {
            // Splits at the first '=', so the value may contain more of them: "Name=a=b" sets Name
            // to "a=b". "Name=" is allowed and sets an empty value; an empty name is not.
            const size_t equals = option.value.find('=');
            if (equals == std::string::npos || equals == 0)
                throw UsageError("--set: '" + option.value + "' is not of the form PIN=VALUE");
            options.sets.push_back({option.value.substr(0, equals), option.value.substr(equals + 1)});
        } else if (name == "--rate") {
            options.rate = integerIn(option, option.value, 1, maxRate);
        } else if (name == "--block") {
            options.blockSize = integerIn(option, option.value, 1, maxBlockSize);
        } else if (name == "--restore") {
            options.restore = true;
        } else if (name == "--tempo") {
            const auto tempo = parseDouble(option.value);
            if (!tempo || *tempo <= 0.0)
                throw UsageError("--tempo: '" + option.value + "' is not a positive number");
            options.tempo = *tempo;
        } else if (name == "--window") {
            options.window = true;
        } else if (name == "--parent") {
            options.parentWindow = windowId(option);
        } else if (name == "--display") {
            options.display = option.value;
        } else if (name == "--scale") {
            options.scale = integerIn(option, option.value, 1, maxWindowScale);
        } else if (name == "--take") {
            if (option.value.empty()) throw UsageError("--take: name a file");
            options.takePath = option.value;
        } else if (name == "--take-hold") {
            options.takeHold = secondsIn(option);
        } else if (name == "--take-release") {
            options.takeRelease = secondsIn(option);
        } else if (name == "--files") {
            if (option.value.empty()) throw UsageError("--files: name a folder");
            options.filesFolder = option.value;
        }
    }
    // Tested after the loop so that --window may come after the options that depend on it. They
    // are recognised by differing from their defaults, so --scale 1 passes without a window. When
    // several are given, the message names --parent first, then --scale, then --display.
    if (!options.window && (options.parentWindow != 0 || !options.display.empty() || options.scale != 1))
        throw UsageError(std::string(options.parentWindow != 0 ? "--parent"
                                     : options.scale != 1      ? "--scale"
                                                               : "--display") +
                         " needs --window");
    // The library is checked last, so a bad option is reported before a missing or extra name.
    if (command.positionals.empty()) throw UsageError("gui: name the library (modhost gui LIB ...)");
    if (command.positionals.size() > 1)
        throw UsageError("gui: one library only; '" + command.positionals[1] + "' is extra");
    options.library = command.positionals.front();
    return options;
}
