// The Windows build's render beside this build's: same arguments, the DLLs in place of the shared
// libraries, the WAV and trace written outside the test's folder, the WAV bytes compared.
#include "windows_render_check.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "modhost_run.h"

namespace {

std::string slurpBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The DLL of the Windows build that stands for a shared library of this build, or empty.
std::string windowsLibraryFor(const std::string& argument, const std::string& windowsBuild) {
    const std::filesystem::path path(argument);
    if (path.extension() != ".so") return {};
    const std::filesystem::path dll = std::filesystem::path(windowsBuild) / "bin" / path.stem() += ".dll";
    return std::filesystem::exists(dll) ? dll.string() : std::string();
}

std::string inFolder(const std::string& path, const std::string& folder) {
    return !path.empty() && path.front() == '/' ? path : folder + "/" + path;
}

}  // namespace

std::string windowsRenderDifference(const std::vector<std::string>& arguments, const std::string& folder) {
    const char* windowsBuild = std::getenv("MODHOST_WINDOWS_BUILD");
    if (windowsBuild == nullptr || *windowsBuild == '\0') return {};
    const char* wine = std::getenv("MODHOST_WINE");
    std::vector<std::string> argv = {wine != nullptr && *wine != '\0' ? wine : "/usr/lib/wine/wine64",
                                     std::string(windowsBuild) + "/bin/modhost.exe"};
    // A module named rather than given as a file is found by the Linux build only.
    if (arguments.size() < 2 || windowsLibraryFor(arguments[1], windowsBuild).empty()) return {};
    const std::string windowsWav = folder + ".windows.wav";
    const std::string windowsTrace = folder + ".windows.trace";
    std::string linuxWav;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // What the Windows build does not have: pipes, formats other than float WAV. Such a render is
        // not repeated; a plot or a summary changes nothing in the WAV and is left out.
        if (hasValue &&
            ((argument == "-o" &&
              (arguments[i + 1] == "-" || std::filesystem::path(arguments[i + 1]).extension() != ".wav")) ||
             argument == "--bits" ||
             (argument == "--input" && arguments[i + 1].find("=-") != std::string::npos)))
            return {};
        if ((argument == "--plot" || argument == "--xy") && hasValue) {
            ++i;
            continue;
        }
        if (argument == "--json") continue;
        if ((argument == "-o" || argument == "--output") && hasValue) {
            linuxWav = inFolder(arguments[++i], folder);
            // A FIFO or a device holds no file to compare (and reading a FIFO would wait for a writer).
            std::error_code error;
            if (std::filesystem::exists(linuxWav, error) && !std::filesystem::is_regular_file(linuxWav, error))
                return {};
            argv.insert(argv.end(), {argument, windowsWav});
        } else if (argument == "--trace" && hasValue) {
            argv.insert(argv.end(), {argument, windowsTrace});
            ++i;
        } else {
            const std::string dll = windowsLibraryFor(argument, windowsBuild);
            argv.push_back(dll.empty() ? argument : dll);
        }
    }
    // Only a render into a regular file is compared: reading back a FIFO or a device would wait on
    // it or read something else.
    std::error_code ignored;
    if (linuxWav.empty() || !std::filesystem::is_regular_file(linuxWav, ignored)) return {};
    const ModhostResult windows = runProgram(argv, folder);
    const std::string linuxBytes = slurpBytes(linuxWav);
    const std::string windowsBytes = slurpBytes(windowsWav);
    unlink(windowsWav.c_str());
    unlink(windowsTrace.c_str());
    if (windows.status != 0)
        return "\nthe Windows build's render failed with status " + std::to_string(windows.status) + ": " +
               windows.err;
    if (linuxBytes != windowsBytes)
        return "\nthe Windows build's WAV differs (" + std::to_string(windowsBytes.size()) + " bytes, here " +
               std::to_string(linuxBytes.size()) + ")";
    return {};
}
