// Runs one validate check in a child process, so that a crash or a hang is that check's failure.
#pragma once

#include <functional>
#include <string>

struct CheckOutcome {
    bool passed = false;
    std::string detail;  // why it failed; empty for a pass
    double seconds = 0.0;
    bool timedOut = false;  // it ran past its budget
};

// The body returns an empty text for a pass, else what failed. It runs in a fresh child process in
// `folder` (its current directory); an exception, a signal or running past `timeoutSeconds` fails it.
CheckOutcome runCheckInChild(const std::function<std::string()>& body, const std::string& folder,
                             int timeoutSeconds);
