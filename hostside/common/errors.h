// The two ways a command fails: a bad argument (exit status 2) or a failure while running (1).
#pragma once

#include <stdexcept>
#include <string>

// Raised before anything is written: the command line, a file or the library is not usable.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// Raised once the arguments have been accepted, e.g. when the output cannot be written.
class RunError : public std::runtime_error {
public:
    explicit RunError(const std::string& message) : std::runtime_error(message) {}
};

constexpr int exitRunFailure = 1;
constexpr int exitUsage = 2;
