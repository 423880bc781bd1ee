// Splits a command's arguments into options (in the order given) and positional arguments.
#pragma once

#include <string>
#include <vector>

struct OptionSpec {
    const char* name;  // with its dashes: "--rate", "-o"
    bool takesValue;
};

struct ParsedOption {
    std::string name;
    std::string value;  // empty for a flag
};

struct ParsedCommandLine {
    std::vector<ParsedOption> options;
    std::vector<std::string> positionals;
};

// Accepts "--name value", "--name=value" and "-o value"; "--" ends the options. Raises UsageError for an
// unknown option or a missing value; `command` names the command in the message.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments,
                                   const std::vector<OptionSpec>& specs, const std::string& command);
