// modhost's entry point: command dispatch, help, and the one-line error with its exit status.
#if !defined(_WIN32)
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "errors.h"
#include "help_text.h"
#include "se_abi.h"
#include "wide_text.h"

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

// What the command printed must have reached standard output: a failed write is a failed run.
int checkStandardOutput(int status) {
    if (std::cout.flush()) return status;
    bool readerGone = false;
#if !defined(_WIN32)
    // The write end of a pipe whose reader has closed it polls as an error.
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    readerGone = poll(&out, 1, 0) == 1 && (out.revents & POLLERR) != 0;
#endif
    std::cerr << (readerGone ? "modhost: standard output was closed before all of the output was written\n"
                             : "modhost: cannot write to standard output\n");
    return exitRunFailure;
}

}  // namespace

int main(int argc, char** argv) {
#if !defined(_WIN32)
    // A reader that goes away (a pipe, a FIFO) makes writes fail with EPIPE, which every write reports
    // as an error naming its output, rather than killing modhost without a word.
    signal(SIGPIPE, SIG_IGN);
#endif
    try {
#if defined(_WIN32)
        // The UTF-16 command line: argv holds it in the ANSI code page, which changes the names it lacks.
        (void)argc;
        (void)argv;
        return checkStandardOutput(dispatch(wideCommandLineArguments()));
#else
        return checkStandardOutput(dispatch(std::vector<std::string>(argv + 1, argv + argc)));
#endif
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
