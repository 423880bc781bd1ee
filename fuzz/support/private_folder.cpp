// The fuzz hosts' private folders: made with mkdtemp, removed at exit and by a watcher process.
#include "private_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr int maxFolders = 4;
constexpr size_t pathRoom = 4096;

// What the watcher needs of one folder, sent to it whole through its pipe.
struct Entry {
    char folder[pathRoom];
    void (*beforeRemove)(const char*);
};

// Plain buffers, so the clean-up at exit never meets a destroyed string.
Entry entries[maxFolders];
int folderCount = 0;
int watcherPipe = -1;  // the write end; the watcher sees its end when this process is gone

void fail(const char* what) {
    std::fprintf(stderr, "fuzz host: %s\n", what);
    std::abort();
}

void removeEntry(const Entry& entry) {
    if (entry.beforeRemove != nullptr) entry.beforeRemove(entry.folder);
    std::error_code ignored;
    std::filesystem::remove_all(entry.folder, ignored);
}

void removeAll() {
    for (int i = 0; i < folderCount; ++i) removeEntry(entries[i]);
}

bool readWhole(int fd, Entry& entry) {
    auto* bytes = reinterpret_cast<char*>(&entry);
    for (size_t done = 0; done < sizeof entry;) {
        const ssize_t got = read(fd, bytes + done, sizeof entry - done);
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// The watcher: a fork of the run that reads the folders it is sent until the run's end of the pipe
// closes, then removes them. Signals sent to the whole process group (Ctrl-C) leave it running.
[[noreturn]] void watch(int fd) {
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM}) ::signal(number, SIG_IGN);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    Entry received[maxFolders];
    int count = 0;
    while (count < maxFolders && readWhole(fd, received[count])) ++count;
    for (int i = 0; i < count; ++i) removeEntry(received[i]);
    _exit(0);
}

void startWatcher() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) fail("cannot make the watcher's pipe");
    const pid_t child = fork();
    if (child < 0) fail("cannot start the watcher");
    if (child == 0) {
        close(fds[1]);
        watch(fds[0]);
    }
    close(fds[0]);
    watcherPipe = fds[1];
}

void tellWatcher(const Entry& entry) {
    const auto* bytes = reinterpret_cast<const char*>(&entry);
    for (size_t done = 0; done < sizeof entry;) {
        const ssize_t written = write(watcherPipe, bytes + done, sizeof entry - done);
        if (written <= 0) fail("cannot tell the watcher a folder");
        done += static_cast<size_t>(written);
    }
}

}  // namespace

const char* fuzzfolder::make(const char* prefix, void (*beforeRemove)(const char* folder)) {
    if (folderCount == maxFolders) fail("too many private folders");
    const char* base = std::getenv("TMPDIR");
    const std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + "_XXXXXX";
    if (pattern.size() >= pathRoom) fail("TMPDIR is too long");
    Entry& entry = entries[folderCount];
    pattern.copy(entry.folder, pattern.size());
    entry.folder[pattern.size()] = '\0';
    if (mkdtemp(entry.folder) == nullptr) fail("cannot make a private folder");
    entry.beforeRemove = beforeRemove;
    if (folderCount++ == 0) {
        std::atexit(removeAll);
        startWatcher();
    }
    tellWatcher(entry);
    return entry.folder;
}
