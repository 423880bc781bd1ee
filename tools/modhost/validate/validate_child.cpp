// fork, a pipe for the child's verdict, and waitpid with the signal that ended a crashed child.
#include "validate_child.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

namespace {

// write may take only part of the text, so each pass resumes at done. A failure returns quietly:
// the parent then has whatever arrived, and the exit status still tells it that the check failed.
void writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

[[noreturn]] void childMain(const std::function<std::string()>& body, const std::string& folder, int fd,
                            int timeoutSeconds) {
    // Set before the body runs. SIGALRM's default action ends the process, which the parent
    // recognises by the signal and reports as a timeout, not a crash.
    alarm(static_cast<unsigned>(timeoutSeconds));
    std::string verdict;
    int status = 0;
    try {
        // Inside the try, so that a folder that cannot be entered travels to the parent as an
        // ordinary verdict.
        if (chdir(folder.c_str()) != 0) throw std::runtime_error("cannot enter the check's folder");
        verdict = body();
        status = verdict.empty() ? 0 : 1;
    } catch (const std::exception& error) {
        verdict = std::string("stopped by an error: ") + error.what();
        status = 1;
    }
    writeAll(fd, verdict);
    close(fd);
    _exit(status);  // no destructors of the parent's objects, no flushing of its buffers
}

}  // namespace

std::string makeCheckFolder() {
    // mkdtemp replaces the X characters in place, so after success pattern itself holds the new
    // folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "modhost-validate-XXXXXX").string();
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

CheckOutcome runCheckInChild(const std::function<std::string()>& body, const std::string& folder,
                             int timeoutSeconds) {
    const auto start = std::chrono::steady_clock::now();
    CheckOutcome outcome;
    int fds[2];
    if (pipe(fds) != 0) {
        outcome.detail = "cannot make a pipe for the check";
        return outcome;
    }
    // Text still waiting in stdio buffers would be copied into the child and could be printed
    // twice if the body flushes there.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        outcome.detail = "cannot start a child process for the check";
        return outcome;
    }
    if (child == 0) {
        close(fds[0]);
        childMain(body, folder, fds[1], timeoutSeconds);
    }
    // While the parent kept this end open, read would never report end of file, even after the
    // child is gone.
    close(fds[1]);
    // The child's alarm ends a hang; a module that blocks the alarm is killed two seconds later.
    const auto deadline = start + std::chrono::seconds(timeoutSeconds + 2);
    bool killed = false;
    std::string verdict;
    char chunk[4096];
    while (true) {
        // Worked out again on each pass, so partial reads and interrupted waits do not extend the
        // deadline. The clamp to 0 matters because poll takes a negative timeout as waiting
        // forever.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd reading{fds[0], POLLIN, 0};
        const int ready = poll(&reading, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            kill(child, SIGKILL);
            killed = true;
            break;
        }
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // 0 means that the write end is closed, by childMain or by the child's death. Reading
        // while the child runs lets a verdict exceed the pipe's capacity.
        if (n <= 0) break;
        verdict.append(chunk, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    // Also reaps a child killed above, which would otherwise stay a zombie.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (killed) {
        outcome.timedOut = true;
        outcome.detail = "did not finish within " + std::to_string(timeoutSeconds) + " s";
        return outcome;
    }
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        outcome.timedOut = signal == SIGALRM;
        outcome.detail = outcome.timedOut ? "did not finish within " + std::to_string(timeoutSeconds) + " s"
                                          : std::string("crashed (") + strsignal(signal) + ")";
        return outcome;
    }
    // A pass needs all three: a normal exit, status 0 and no text. A module that calls exit(3)
    // itself ends up below as "exited with status 3".
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && verdict.empty()) {
        outcome.passed = true;
        return outcome;
    }
    outcome.detail = !verdict.empty() ? verdict : "exited with status " + std::to_string(WEXITSTATUS(status));
    return outcome;
}
