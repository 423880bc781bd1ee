// Running a check in place, in its folder.
#include "validate_in_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <exception>

CheckOutcome runCheckInProcess(const std::function<std::string()>& body, const std::string& folder) {
    const auto start = std::chrono::steady_clock::now();
    CheckOutcome outcome;
    const int previous = open(".", O_RDONLY | O_DIRECTORY);
    if (previous < 0 || chdir(folder.c_str()) != 0) {
        if (previous >= 0) close(previous);
        outcome.detail = "cannot enter the check's folder";
        return outcome;
    }
    try {
        outcome.detail = body();
    } catch (const std::exception& error) {
        outcome.detail = std::string("stopped by an error: ") + error.what();
    }
    if (fchdir(previous) != 0 && outcome.detail.empty())
        outcome.detail = "cannot return from the check's folder";
    close(previous);
    outcome.passed = outcome.detail.empty();
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}
