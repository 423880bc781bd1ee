// Runs the built modhost as a child process and hands back its exit status and output.
#pragma once

#include <string>
#include <vector>

struct ModhostResult {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs modhost with `arguments` (no shell), in `folder`, its standard input read from `input`.
ModhostResult runModhost(const std::vector<std::string>& arguments, const std::string& folder,
                         const std::string& input = "/dev/null");

// Runs `argv` (the program's path first, no shell) in `folder`, its standard input read from `input`.
ModhostResult runProgram(std::vector<std::string> argv, const std::string& folder,
                         const std::string& input = "/dev/null");
