// modhost's entry point: command dispatch, help, and the one-line error with its exit status.
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "errors.h"
#include "help_text.h"
#include "se_abi.h"

namespace {

bool isHelpFlag(const std::string& argument) {
    return argument == "--help" || argument == "-h";
}

int showHelp(const std::vector<std::string>& topics) {
    if (topics.empty()) {
        std::cout << generalHelp;
        return 0;
    }
    const char* text = commandHelp(topics.front());
    if (text == nullptr) throw UsageError("help: there is no command '" + topics.front() + "'");
    std::cout << text;
    return 0;
}

int dispatch(const std::vector<std::string>& arguments) {
    if (arguments.empty()) throw UsageError("name a command (see 'modhost --help')");
    const std::string& command = arguments.front();
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (isHelpFlag(command) || command == "help") return showHelp(rest);
    if (command == "--version") {
        std::cout << "modhost 1.0 (plug-in ABI " << SE_ABI_VERSION << ")\n";
        return 0;
    }
    for (const std::string& argument : rest)
        if (isHelpFlag(argument)) return showHelp({command});
    if (command == "info") return runInfoCommand(rest);
    if (command == "render") return runRenderCommand(rest);
    if (command == "gui") return runGuiCommand(rest);
    if (command == "validate") return runValidateCommand(rest);
    if (command == "plot") return runPlotCommand(rest);
    if (command == "list") return runListCommand(rest);
    throw UsageError("unknown command '" + command + "' (see 'modhost --help')");
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return dispatch(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        std::cerr << "modhost: " << error.what() << '\n';
        return exitUsage;
    } catch (const RunError& error) {
        std::cerr << "modhost: " << error.what() << '\n';
        return exitRunFailure;
    } catch (const std::exception& error) {
        std::cerr << "modhost: internal error: " << error.what() << '\n';
        return exitRunFailure;
    }
}
