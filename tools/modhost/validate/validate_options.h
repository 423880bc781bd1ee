// The options of modhost validate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ValidateOptions {
    std::vector<std::string> libraries;  // every LIB given, in order
    std::string library;                 // the one being checked
    uint64_t seed = 1;
    std::vector<float> rates = {8000.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};
    std::vector<int32_t> blocks = {1, 2, 3, 64, 333, 1024, 4096};
    int32_t repeat = 1;  // each processing check runs this many times, with seeds seed, seed + 1, ...
    bool json = false;
    // A check that runs longer is reported as hanging; 0: each check's own default.
    int32_t timeoutSeconds = 0;
    bool list = false;       // --list: name the checks, run none
    std::string only;        // --only PATTERN: the checks whose names match; empty: all
    std::string exclude;     // --exclude PATTERN: the checks whose names match are left out; empty: none
    bool quiet = false;      // --quiet: only failures and the verdict
    bool inProcess = false;  // --in-process: no child processes, for a debugger
#if defined(_WIN32)
    // A child modhost.exe's task (validate_child.h), given by its parent and named in no help text:
    // --child-check NAME runs that check in --child-folder FOLDER, --child-kinds asks which object kinds
    // the library makes, and --child-verdict HANDLE is the pipe the verdict goes to.
    std::string childCheck;
    std::string childFolder;
    bool childKinds = false;
    uint64_t childVerdict = 0;
#endif
};

// Parses the arguments after "validate"; raises UsageError for bad ones.
ValidateOptions parseValidateOptions(const std::vector<std::string>& arguments);
