// Running a check in place, in its folder.
#include "validate_in_process.h"

#include "wide_text.h"

#include <chrono>
#include <exception>
#include <filesystem>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The current folder, kept so a check can return to it; on POSIX by descriptor, which survives a rename.
class PreviousFolder {
public:
#if defined(_WIN32)
    PreviousFolder() : path_(std::filesystem::current_path(error_)) {}
    bool kept() const {
        return !error_;
    }
    bool restore() {
        // A successful call clears error_, so the result tells of this return alone.
        std::filesystem::current_path(path_, error_);
        return !error_;
    }

private:
    // Must stay declared before path_: members are built in this order, and path_'s initializer
    // writes into error_.
    std::error_code error_;
    std::filesystem::path path_;
#else
    PreviousFolder() : fd_(open(".", O_RDONLY | O_DIRECTORY)) {}
    ~PreviousFolder() {
        if (fd_ >= 0) close(fd_);
    }
    bool kept() const {
        return fd_ >= 0;
    }
    bool restore() {
        return fchdir(fd_) == 0;
    }

private:
    int fd_;
#endif
public:
    // A copy would close the same descriptor twice.
    PreviousFolder(const PreviousFolder&) = delete;
    PreviousFolder& operator=(const PreviousFolder&) = delete;
};

}  // namespace

CheckOutcome runCheckInProcess(const std::function<std::string()>& body, const std::string& folder) {
    const auto start = std::chrono::steady_clock::now();
    CheckOutcome outcome;
    PreviousFolder previous;
    std::error_code entered;
    if (previous.kept()) std::filesystem::current_path(pathOf(folder), entered);
    // Nothing has run yet and the current folder is unchanged, so there is nothing to restore.
    if (!previous.kept() || entered) {
        outcome.detail = "cannot enter the check's folder";
        return outcome;
    }
    try {
        outcome.detail = body();
    } catch (const std::exception& error) {
        // An exception becomes the failure text, so the return to the previous folder below still
        // happens.
        outcome.detail = std::string("stopped by an error: ") + error.what();
    }
    // The return is tried even after a failure, but its own message is used only when the body
    // gave none, so the first cause stays visible.
    if (!previous.restore() && outcome.detail.empty())
        outcome.detail = "cannot return from the check's folder";
    // An empty text is the only sign of success, so a body that fails must say why.
    outcome.passed = outcome.detail.empty();
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}
