// The option splitter shared by every modhost command.
#include "command_line.h"

#include "errors.h"

namespace {

// The match is exact and includes the dashes. The result points into the caller's specs, so it is
// valid only while that vector stays unchanged; null means no such option.
const OptionSpec* findSpec(const std::vector<OptionSpec>& specs, const std::string& name) {
    for (const OptionSpec& rule : specs)
        if (name == rule.name) return &rule;
    return nullptr;
}

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments,
                                   const std::vector<OptionSpec>& specs, const std::string& command) {
    ParsedCommandLine parsed;
    bool optionsEnded = false;
    for (size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        // A lone "-" is a positional argument, as is everything after "--". A negative number such
        // as "-5" is looked up as an option unless "--" comes before it.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            parsed.positionals.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Only double-dash arguments are split at "=": "--rate=44100" gives the name "--rate",
        // while "-o=x" is looked up whole. Without an "=", npos makes substr take the whole
        // argument.
        const size_t equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
        const std::string name = argument.substr(0, equals);
        const OptionSpec* rule = findSpec(specs, name);
        if (rule == nullptr)
            throw UsageError("unknown option '" + name + "' for " + command + " (see 'modhost help " +
                             command + "')");
        ParsedOption option{name, {}};
        if (equals != std::string::npos) {
            if (!rule->takesValue) throw UsageError("option " + name + " takes no value");
            option.value = argument.substr(equals + 1);
        } else if (rule->takesValue) {
            if (at + 1 >= arguments.size()) throw UsageError("option " + name + " needs a value");
            // The next argument becomes the value even when it starts with a dash, and the
            // increment keeps the loop from reading it again.
            option.value = arguments[++at];
        }
        parsed.options.push_back(std::move(option));
    }
    return parsed;
}
