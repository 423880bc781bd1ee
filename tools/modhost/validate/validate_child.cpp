// fork, a pipe for the child's verdict, and waitpid with the signal that ended a crashed child.
#include "validate_child.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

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
    alarm(static_cast<unsigned>(timeoutSeconds));
    std::string verdict;
    int status = 0;
    try {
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

CheckOutcome runCheckInChild(const std::function<std::string()>& body, const std::string& folder,
                             int timeoutSeconds) {
    const auto start = std::chrono::steady_clock::now();
    CheckOutcome outcome;
    int fds[2];
    if (pipe(fds) != 0) {
        outcome.detail = "cannot make a pipe for the check";
        return outcome;
    }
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
    close(fds[1]);
    std::string verdict;
    char chunk[4096];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        verdict.append(chunk, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        outcome.detail = signal == SIGALRM ? "did not finish within " + std::to_string(timeoutSeconds) + " s"
                                           : std::string("crashed (") + strsignal(signal) + ")";
        return outcome;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && verdict.empty()) {
        outcome.passed = true;
        return outcome;
    }
    outcome.detail = !verdict.empty() ? verdict : "exited with status " + std::to_string(WEXITSTATUS(status));
    return outcome;
}
