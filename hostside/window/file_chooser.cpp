// Running zenity or kdialog for a file: their command lines, and their answer read from a pipe.
#include "file_chooser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// Runs zenity or kdialog as a child process and reads its answer back through a pipe. open() and
// openMessage() share start(), which takes the word list for whichever program it finds and leaves
// the pid and the pipe's read end in the object. The caller polls that descriptor and calls
// collect() until it returns true. At end of output, collect() reaps the child and finish() turns
// text and exit status into result_ and showed_.
extern char** environ;

namespace {

bool installed(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    // With "/usr/bin:/bin", start goes from 0 to 9, and the missing second colon ends the loop.
    // Empty entries are skipped, so the current folder is not searched.
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = folders.find(':', start);
        const std::string folder =
            folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// "*.qv8;*.txt" as the choosers list patterns: separated by blanks.
std::string patternsWithBlanks(std::string patterns) {
    for (char& c : patterns)
        if (c == ';') c = ' ';
    return patterns;
}

}  // namespace

std::vector<std::string> SystemFileChooser::commandLine(const std::string& chooser,
                                                        const FileChoice& choice) {
    std::vector<std::string> line = {chooser};
    if (chooser == "zenity") {
        line.push_back("--file-selection");
        if (!choice.title.empty()) line.push_back("--title=" + choice.title);
        if (choice.save) line.push_back("--save");
        if (choice.save && choice.confirmOverwrite) line.push_back("--confirm-overwrite");
        if (!choice.start.empty()) line.push_back("--filename=" + choice.start);
        // Filters are taken in pairs, and an unpaired last entry is dropped. "Presets" with
        // "*.qv8;*.txt" gives "--file-filter=Presets | *.qv8 *.txt".
        for (size_t i = 0; i + 1 < choice.filters.size(); i += 2)
            line.push_back("--file-filter=" + choice.filters[i] + " | " +
                           patternsWithBlanks(choice.filters[i + 1]));
    } else {
        if (!choice.title.empty()) line.insert(line.end(), {"--title", choice.title});
        line.push_back(choice.save ? "--getsavefilename" : "--getopenfilename");
        // kdialog takes the start and the filter by position, so "." holds the first place when no
        // start is given.
        line.push_back(choice.start.empty() ? "." : choice.start);
        std::string filter;
        // Here the pattern comes before the text, "*.qv8 *.txt|Presets", and all pairs share one
        // argument, separated by newlines.
        for (size_t i = 0; i + 1 < choice.filters.size(); i += 2)
            filter += (filter.empty() ? "" : "\n") + patternsWithBlanks(choice.filters[i + 1]) + "|" +
                      choice.filters[i];
        if (!filter.empty()) line.push_back(filter);
    }
    return line;
}

SystemFileChooser::~SystemFileChooser() {
    // pid_ is positive only while a child is unreaped; waiting after the signal keeps it from
    // staying a zombie.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
}

std::vector<std::string> SystemFileChooser::messageLine(const std::string& chooser, const std::string& caption,
                                                        const std::string& text) {
    // zenity reads markup in its text unless told not to: a file name with '<' must show as it is.
    if (chooser == "zenity") return {chooser, "--error", "--no-markup", "--title=" + caption, "--text=" + text};
    return {chooser, "--title", caption, "--error", text};
}

bool SystemFileChooser::open(const FileChoice& choice) {
    return start([&choice](const std::string& chooser) { return commandLine(chooser, choice); });
}

bool SystemFileChooser::openMessage(const std::string& caption, const std::string& text) {
    return start([&](const std::string& chooser) { return messageLine(chooser, caption, text); });
}

template <class Line>
bool SystemFileChooser::start(const Line& lineFor) {
    for (const char* chooser : {"zenity", "kdialog"}) {
        if (!installed(chooser)) continue;
        std::vector<std::string> line = lineFor(chooser);
        std::vector<char*> argv;
        // argv points into the strings of `line`, which must stay unchanged until the spawn
        // returns.
        for (std::string& word : line) argv.push_back(word.data());
        argv.push_back(nullptr);
        int pipe[2];
        if (pipe2(pipe, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // dup2 leaves close-on-exec off on the child's stdout, while the original pipe ends close
        // at exec.
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // modhost ignores SIGPIPE; the chooser gets the usual disposition back.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        const int failed = posix_spawnp(&pid_, chooser, &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        // The parent's copy of the write end must go, or read() would never report the end of
        // output.
        close(pipe[1]);
        if (failed != 0) {
            close(pipe[0]);
            // A failed spawn leaves pid_ unspecified, so it is reset before the next program is
            // tried.
            pid_ = -1;
            continue;
        }
        output_ = pipe[0];
        name_ = chooser;
        return true;
    }
    return false;
}

bool SystemFileChooser::collect() {
    if (output_ < 0) return true;
    char buffer[4096];
    const ssize_t count = read(output_, buffer, sizeof buffer);
    // An answer may come in several pieces, so false means poll and call again.
    if (count > 0) {
        written_.append(buffer, static_cast<size_t>(count));
        return false;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    // The end of its output: the chooser has answered.
    close(output_);
    output_ = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    finish(status);
    return true;
}

void SystemFileChooser::finish(int status) {
    // Both print the path and a line end and exit with 0; a cancel exits with 1.
    while (!written_.empty() && (written_.back() == '\n' || written_.back() == '\r')) written_.pop_back();
    // "/tmp/a.qv8\n" with status 0 gives "/tmp/a.qv8". An error box that prints nothing leaves
    // result_ empty, yet showed_ becomes true.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !written_.empty()) result_ = written_;
    showed_ = WIFEXITED(status) && WEXITSTATUS(status) <= 1;
}
