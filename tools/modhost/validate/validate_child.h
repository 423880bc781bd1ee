// Runs one validate check in a child process, so that a crash or a hang is that check's failure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CheckOutcome {
    bool passed = false;
    std::string detail;  // why it failed; empty for a pass
    double seconds = 0.0;
    bool timedOut = false;  // it ran past its budget
};

// A new, empty folder for one check, under the system's folder for temporary files; empty when none can
// be made.
std::string makeCheckFolder();

#if defined(_WIN32)
// Windows has no fork: a fresh modhost.exe runs `validate` with `arguments` (which name one check and
// its folder) and hands its verdict back through a pipe whose handle is added to them. A crash, a
// verdict, an exit status other than 0 or running past `timeoutSeconds` fails it. `exitCode`, when
// given, receives the child's exit status.
CheckOutcome runCheckInChild(const std::vector<std::string>& arguments, int timeoutSeconds,
                             uint32_t* exitCode = nullptr);
// Makes this process a child that ends with an exception's code on a crash, with no debugger and no box.
void prepareChild();
// The child's side: runs `body` in `folder`, writes the verdict to the pipe `verdictHandle` and ends the
// process at once with status 0 for a pass, 1 for a failure. A crash ends it with the exception's code.
[[noreturn]] void serveCheckInChild(const std::function<std::string()>& body, const std::string& folder,
                                    uintptr_t verdictHandle);
// Ends the process at once with `status`, after flushing its streams: no destructors, no module detach.
[[noreturn]] void endChild(uint32_t status);
#else
// The body returns an empty text for a pass, else what failed. It runs in a fresh child process in
// `folder` (its current directory); an exception, a signal or running past `timeoutSeconds` fails it.
CheckOutcome runCheckInChild(const std::function<std::string()>& body, const std::string& folder,
                             int timeoutSeconds);
#endif
