// Reading modhost render's command line into RenderOptions.
#include "render_options.h"

#include <cmath>
#include <string_view>

#include "audio_format.h"
#include "command_line.h"
#include "errors.h"
#include "number_text.h"
#include "plot_options.h"
#include "wide_text.h"

namespace {

// The flag says whether the option takes a value. A new entry also needs a branch in
// parseRenderOptions: its chain has no final else, so an option listed only here would be accepted
// and ignored.
const std::vector<OptionSpec> renderSpecs = {
    {"-o", true},          {"--output", true}, {"--rate", true},  {"--block", true}, {"--length", true},
    {"--seconds", true},   {"--input", true},  {"--set", true},   {"--at", true},    {"--tempo", true},
    {"--no-tempo", false}, {"--trace", true},  {"--files", true}, {"--plot", true},  {"--xy", true},
    {"--bits", true},      {"--json", false},
};

// --at SAMPLE:message=ID[:TEXT]: the word that makes an --at a message instead of a pin change.
constexpr std::string_view messagePrefix = "message=";

// Both bounds are inclusive. Callers that narrow the result to int32_t depend on `high` fitting
// that type.
int64_t integerIn(const ParsedOption& option, int64_t low, int64_t high) {
    const auto value = parseInteger(option.value);
    if (!value || *value < low || *value > high)
        throw UsageError(option.name + ": '" + option.value + "' is not an integer from " +
                         std::to_string(low) + " to " + std::to_string(high));
    return *value;
}

double positiveNumber(const ParsedOption& option) {
    const auto value = parseDouble(option.value);
    if (!value || *value <= 0.0)
        throw UsageError(option.name + ": '" + option.value + "' is not a positive number");
    return *value;
}

// PIN=REST, split at the first '=' (pin names hold no '=', values may).
std::pair<std::string, std::string> splitAssignment(const ParsedOption& option, const std::string& text,
                                                    const char* form) {
    // "gain=a=b" splits into "gain" and "a=b". An empty name is refused, but an empty value
    // passes, so callers that need one check for it themselves.
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        throw UsageError(option.name + ": '" + option.value + "' is not of the form " + form);
    return {text.substr(0, equals), text.substr(equals + 1)};
}

// With "in=C:take.wav:2" the file is "C:take.wav" and the channel 2. With "in=C:take.wav" the text
// after the last colon is not all digits, so the whole name is kept and the channel stays 0.
InputOption parseInput(const ParsedOption& option) {
    auto [pin, file] = splitAssignment(option, option.value, "PIN=FILE[:CH]");
    InputOption input{pin, file, 0};
    // A trailing ":digits" picks the channel; any other colon belongs to the file name.
    const size_t colon = file.rfind(':');
    if (colon != std::string::npos && colon + 1 < file.size() &&
        file.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        // Only digits get this far, so an empty result means parseInteger could not take the
        // number; that is refused just like a channel above 4096.
        const auto channel = parseInteger(std::string_view(file).substr(colon + 1));
        if (!channel || *channel > 4096)
            throw UsageError(option.name + ": channel '" + file.substr(colon + 1) + "' is out of range");
        input.channel = static_cast<int32_t>(*channel);
        input.file = file.substr(0, colon);
    }
    // Tested after the channel is cut off, so that "in=:3" is caught as well as "in=".
    if (input.file.empty()) throw UsageError(option.name + ": '" + option.value + "' names no file");
    return input;
}

// ID[:TEXT] after "message=": four characters, then the text the data block carries with its NUL.
GuiMessage parseMessage(const ParsedOption& option, std::string_view text) {
    // Without a colon, find gives npos and substr takes the whole text as the id.
    const std::string_view id = text.substr(0, text.find(':'));
    // The length is part of the test because the loop below reads id[0] to id[3]. The accepted
    // range leaves out spaces, control characters and anything beyond ASCII.
    bool printable = id.size() == 4;
    for (char c : id) printable = printable && c > ' ' && c <= '~';
    if (!printable)
        throw UsageError(option.name + ": message id '" + std::string(id) +
                         "' is not four printable characters (as in message=save:PATH)");
    GuiMessage message;
    // The first character lands in the lowest byte: "save" becomes 0x65766173. The cast to
    // unsigned char keeps a negative char from spreading sign bits over the other bytes.
    for (size_t i = 0; i < 4; ++i)
        message.id |= static_cast<uint32_t>(static_cast<unsigned char>(id[i])) << (8 * i);
    // An id shorter than the text means a colon follows it, so the data starts at offset 5, after
    // four characters and the colon. "save" adds no data, while "save:" still gets the closing
    // NUL.
    if (id.size() < text.size()) {
        message.data = moduleText(std::string(text.substr(5)));
        message.data += '\0';
    }
    return message;
}

// Splits at the first colon, so later ones stay in the value or message: "4800:message=save:a.txt"
// gives sample 4800 and the message text "save:a.txt".
AtOption parseAt(const ParsedOption& option) {
    const size_t colon = option.value.find(':');
    if (colon == std::string::npos)
        throw UsageError(option.name + ": '" + option.value + "' is not of the form SAMPLE:PIN=VALUE");
    const auto sample = parseInteger(std::string_view(option.value).substr(0, colon));
    if (!sample || *sample < 0)
        throw UsageError(option.name + ": '" + option.value.substr(0, colon) +
                         "' is not a sample number (0 or more)");
    const std::string_view rest = std::string_view(option.value).substr(colon + 1);
    // This test has to precede splitAssignment, which would take "message=..." for an ordinary pin
    // assignment. A pin called "message" therefore cannot be changed through --at.
    if (rest.substr(0, messagePrefix.size()) == messagePrefix)
        return {*sample, {}, {}, parseMessage(option, rest.substr(messagePrefix.size()))};
    auto [pin, value] = splitAssignment(option, std::string(rest), "SAMPLE:PIN=VALUE");
    return {*sample, pin, value, std::nullopt};
}

}  // namespace

// Collects the options first and checks combinations after the loop, so their order on the command
// line does not matter. When a single-valued option is repeated the last one wins, while --input,
// --set and --at add up in the order given.
RenderOptions parseRenderOptions(const std::vector<std::string>& arguments) {
    const ParsedCommandLine command = parseCommandLine(arguments, renderSpecs, "render");
    RenderOptions options;
    std::optional<int64_t> length;
    std::optional<double> seconds;
    bool tempoGiven = false;
    bool noTempo = false;
    for (const ParsedOption& option : command.options) {
        const std::string& name = option.name;
        if (name == "-o" || name == "--output")
            options.output = option.value;
        else if (name == "--rate")
            options.rate = static_cast<int32_t>(integerIn(option, 1, maxRate)), options.rateGiven = true;
        else if (name == "--bits")
            options.bits = option.value;
        else if (name == "--json")
            options.json = true;
        else if (name == "--block")
            options.blockSize = static_cast<int32_t>(integerIn(option, 1, maxBlockSize));
        else if (name == "--length")
            length = integerIn(option, 1, INT64_MAX / 2);
        else if (name == "--seconds")
            seconds = positiveNumber(option);
        else if (name == "--input")
            options.inputs.push_back(parseInput(option));
        else if (name == "--set") {
            auto [pin, value] = splitAssignment(option, option.value, "PIN=VALUE");
            options.sets.push_back({pin, value});
        } else if (name == "--at")
            options.ats.push_back(parseAt(option));
        else if (name == "--tempo")
            options.tempo = positiveNumber(option), tempoGiven = true;
        else if (name == "--no-tempo")
            noTempo = true;
        else if (name == "--trace")
            options.tracePath = option.value;
        else if (name == "--plot")
            requirePngName(name, option.value), options.plotPath = option.value;
        else if (name == "--xy")
            options.plotXy = parseXyOption(name, option.value);
        else if (name == "--files") {
            if (option.value.empty()) throw UsageError("--files: name a folder");
            options.filesFolder = option.value;
        }
    }
    if (command.positionals.empty())
        throw UsageError("render: name the library (modhost render LIB -o OUT.wav)");
    if (command.positionals.size() > 1)
        throw UsageError("render: one library only, got '" + command.positionals[1] + "' too");
    options.library = command.positionals.front();
    if (options.output.empty()) throw UsageError("render: name the output file with -o OUT.wav");
    if (length && seconds) throw UsageError("render: give --length or --seconds, not both");
    if (tempoGiven && noTempo) throw UsageError("render: give --tempo or --no-tempo, not both");
    // Only here does the tempo become empty; without --no-tempo it keeps its default or the given
    // value.
    if (noTempo) options.tempo.reset();
    options.length = length;
    options.seconds = seconds;
    // Called even though the rate does not change, because this is what turns --seconds into a
    // length. runRenderCommand calls it again when the first input file decides the rate.
    setRenderRate(options, options.rate);
    // Refuses an extension or width it cannot write.
    options.format = outputFormatFor(options.output, options.bits, "-o");
    if (options.json && options.output == "-")
        throw UsageError("render: --json and -o - both want standard output; write the WAV to a file");
    if (options.plotXy && options.plotPath.empty()) throw UsageError("render: --xy needs --plot FILE.png");
    // The plot path is known to be non-empty here, so an absent trace path cannot count as a
    // match.
    if (!options.plotPath.empty() &&
        (options.plotPath == options.output || options.plotPath == options.tracePath))
        throw UsageError("render: the plot needs a file of its own");
    if (!options.tracePath.empty() && options.tracePath == options.output)
        throw UsageError("render: the trace and the output cannot be the same file");
    return options;
}

// The seconds stay stored, so each call works the length out afresh: 0.5 s is 22050 samples at
// 44100 and 24000 at 48000. A length given with --length is a sample count and stays the same at
// any rate.
void setRenderRate(RenderOptions& options, int32_t rate) {
    options.rate = rate;
    if (!options.seconds) return;
    // Rounds to the nearest sample: at 48000, 0.00002 s is 0.96 and becomes 1, while 0.00001 s is
    // 0.48, becomes 0 and is refused.
    const double frames = std::round(*options.seconds * rate);
    if (frames < 1.0)
        throw UsageError("--seconds: " + formatDouble(*options.seconds) + " s is less than one sample");
    // Has to come before the cast below, since converting a double that int64_t cannot hold is
    // undefined. The limit is the same one --length has.
    if (frames > static_cast<double>(INT64_MAX / 2))
        throw UsageError("--seconds: " + formatDouble(*options.seconds) + " s is too long");
    options.length = static_cast<int64_t>(frames);
}
