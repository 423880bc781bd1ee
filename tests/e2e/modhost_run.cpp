// fork/exec of modhost with its standard output and error captured through files.
#include "modhost_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "windows_render_check.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ModhostResult runProgram(std::vector<std::string> argv, const std::string& folder, const std::string& input) {
    // The captures live outside `folder`, so tests that list the folder see only what modhost wrote.
    const std::string outPath = folder + ".stdout";
    const std::string errPath = folder + ".stderr";
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        // Standard input is never the terminal the tests run from: nothing may wait for a person.
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(folder.c_str()) != 0)
            _exit(127);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    ModhostResult result;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return result;
}

ModhostResult runModhost(const std::vector<std::string>& arguments, const std::string& folder,
                         const std::string& input) {
    std::vector<std::string> argv = {MODHOST_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ModhostResult result = runProgram(argv, folder, input);
    if (result.status == 0 && !arguments.empty() && arguments.front() == "render") {
        const std::string difference = windowsRenderDifference(arguments, folder);
        if (!difference.empty()) {
            result.status = windowsRenderDiffers;
            result.err += difference;
        }
    }
    return result;
}
