// Where modhost's outputs go: a FIFO or a character device is written directly and stays what it was;
// a regular file is replaced whole, and the temporary file a killed run left beside it goes on the next
// write. A FIFO whose reader leaves early is a clear failure, never a death by SIGPIPE.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "modhost_fixture.h"

extern char** environ;

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads a FIFO to its end on a thread of its own, as a consumer at the pipe's other end does.
class FifoReader {
public:
    explicit FifoReader(std::string path) : path_(std::move(path)) {
        thread_ = std::thread([this] {
            const int fd = open(path_.c_str(), O_RDONLY);
            if (fd < 0) return;
            char chunk[4096];
            for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
                bytes_.append(chunk, static_cast<size_t>(n));
            close(fd);
        });
    }
    // Everything the writer wrote. A writer that never opened the FIFO is stood in for, so the reader
    // sees its end.
    std::string finish() {
        const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
        thread_.join();
        return bytes_;
    }
    ~FifoReader() {
        if (thread_.joinable()) finish();
    }

private:
    std::string path_;
    std::string bytes_;
    std::thread thread_;
};

// The reading end of a FIFO that takes a few bytes and closes, as `head -c 16` would. It is opened before
// modhost starts, with the pipe's buffer at its smallest (one page), so that modhost cannot leave the
// whole file in the buffer before the reader goes.
class LeavingReader {
public:
    explicit LeavingReader(const std::string& path) {
        fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0 || fcntl(fd_, F_SETPIPE_SZ, 4096) < 0 || pipe2(stop_, O_CLOEXEC) != 0) return;
        thread_ = std::thread([this] {
            pollfd watched[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(watched, 2, 60000) == 1 && (watched[0].revents & POLLIN) != 0) {
                char bytes[16];
                got_ = read(fd_, bytes, sizeof bytes);
            }
            close(fd_);
        });
    }
    // The bytes it read; stops it if nothing came.
    ssize_t finish() {
        if (thread_.joinable()) {
            const char stop = 0;
            (void)!write(stop_[1], &stop, 1);
            thread_.join();
            close(stop_[0]);
            close(stop_[1]);
        }
        return got_;
    }
    ~LeavingReader() { finish(); }

private:
    int fd_ = -1;
    int stop_[2] = {-1, -1};
    ssize_t got_ = -1;
    std::thread thread_;
};

bool isFifo(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

bool isLink(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

std::vector<std::string> temporaryFiles(const std::vector<std::string>& names) {
    std::vector<std::string> found;
    for (const std::string& name : names)
        if (name.rfind(".modhost-", 0) == 0) found.push_back(name);
    return found;
}

using OutputTargetsTest = ModhostTest;

TEST_F(OutputTargetsTest, FifosAndStandardOutputGetTheSameBytesAsFiles) {
    const std::vector<std::string> render = {"render", KORVELLE_PATH, "--length",
                                             "3000",   "--at",        "100:Gate=1"};
    auto arguments = render;
    arguments.insert(arguments.end(), {"-o", "file.wav", "--trace", "file.txt"});
    ASSERT_EQ(run(arguments).status, 0);

    ASSERT_EQ(mkfifo(path("pipe.wav").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(path("pipe.txt").c_str(), 0600), 0);
    FifoReader wavReader(path("pipe.wav"));
    FifoReader traceReader(path("pipe.txt"));
    arguments = render;
    arguments.insert(arguments.end(), {"-o", "pipe.wav", "--trace", "pipe.txt"});
    const ModhostResult result = run(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(wavReader.finish(), fileBytes(path("file.wav")));
    EXPECT_EQ(traceReader.finish(), fileBytes(path("file.txt")));
    EXPECT_TRUE(isFifo(path("pipe.wav")));
    EXPECT_TRUE(isFifo(path("pipe.txt")));
    EXPECT_THAT(temporaryFiles(folderContents()), IsEmpty());

    // Standard output takes the same way as a FIFO.
    arguments = render;
    arguments.insert(arguments.end(), {"-o", "-"});
    const ModhostResult piped = run(arguments);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, fileBytes(path("file.wav")));
}

// Each output that can be a FIFO, with the reader gone after 16 bytes: status 1 and one line naming the
// FIFO; the regular files of the same run are not left behind, whole or in part.
TEST_F(OutputTargetsTest, AFifoWhoseReaderLeavesEarlyIsAClearFailure) {
    writeWav(path("in.wav"), 44100, {std::vector<float>(100000, 0.25f)});
    std::ofstream(path("script.txt")) << "paint picture.png\nrender 100000\n";
    const std::vector<std::string> render = {"render", KORVELLE_PATH, "--length",
                                             "100000", "--at",        "100:Gate=1"};
    auto with = [&render](std::vector<std::string> extra) {
        extra.insert(extra.begin(), render.begin(), render.end());
        return extra;
    };
    const struct {
        std::vector<std::string> arguments;
        std::string fifo;
    } cases[] = {
        {with({"-o", "pipe.wav"}), "pipe.wav"},
        {with({"-o", "out.wav", "--trace", "pipe.txt", "--block", "32"}), "pipe.txt"},
        {with({"-o", "out.wav", "--plot", "pipe.png"}), "pipe.png"},
        {{"plot", "in.wav", "-o", "pipe.png"}, "pipe.png"},
        {{"gui", KORVELLE_PATH, "--script", "script.txt", "-o", "pipe.wav"}, "pipe.wav"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(mkfifo(path(c.fifo).c_str(), 0600), 0);
        LeavingReader reader(path(c.fifo));
        const ModhostResult result = run(c.arguments);
        EXPECT_EQ(reader.finish(), 16) << c.arguments[0] << " " << c.fifo;
        EXPECT_EQ(result.status, 1) << c.fifo << " (-1: ended by a signal)";
        EXPECT_EQ(result.err, "modhost: cannot write '" + c.fifo +
                                  "': the reader closed it before the whole file was written\n");
        EXPECT_EQ(folderContents(), (std::vector<std::string>{"in.wav", c.fifo, "script.txt"})) << c.fifo;
        std::filesystem::remove(path(c.fifo));
    }
}

TEST_F(OutputTargetsTest, TheNullDeviceBehindALinkIsWrittenNotReplaced) {
    for (const char* name : {"null.wav", "null.txt", "null.png"})
        std::filesystem::create_symlink("/dev/null", path(name));
    std::ofstream(path("script.txt")) << "paint null.png\nrender 100\n";
    const ModhostResult gui =
        run({"gui", KORVELLE_PATH, "--script", "script.txt", "-o", "null.wav", "--trace", "null.txt"});
    EXPECT_EQ(gui.status, 0) << gui.err;
    const ModhostResult render = run({"render", KORVELLE_PATH, "--length", "100", "-o", "null.wav"});
    EXPECT_EQ(render.status, 0) << render.err;
    for (const char* name : {"null.wav", "null.txt", "null.png"}) {
        EXPECT_TRUE(isLink(path(name))) << name;
        EXPECT_EQ(std::filesystem::read_symlink(path(name)), "/dev/null");
    }
    struct stat null {};
    ASSERT_EQ(stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"null.png", "null.txt", "null.wav", "script.txt"}));
}

TEST_F(OutputTargetsTest, ALinkToAFileIsWrittenThroughAndStays) {
    // Links relative to their own folder, absolute, chained, and dangling (the file is made), for the
    // sound file and the trace alike.
    std::filesystem::create_directory(path("real"));
    std::ofstream(path("real/old.wav")) << "the old output";
    std::filesystem::create_symlink("real/old.wav", path("relative.wav"));
    std::filesystem::create_symlink(path("real/old.wav"), path("real/absolute.wav"));
    std::filesystem::create_symlink("relative.wav", path("chained.wav"));
    std::filesystem::create_symlink("real/new.wav", path("dangling.wav"));
    std::filesystem::create_symlink("real/trace.txt", path("trace.txt"));
    const struct {
        const char* link;
        const char* file;
    } cases[] = {{"relative.wav", "real/old.wav"},
                 {"real/absolute.wav", "real/old.wav"},
                 {"chained.wav", "real/old.wav"},
                 {"dangling.wav", "real/new.wav"}};
    size_t length = 10;
    for (const auto& c : cases) {
        const ModhostResult result = run({"render", KORVELLE_PATH, "--length", std::to_string(length), "-o",
                                          c.link, "--trace", "trace.txt"});
        ASSERT_EQ(result.status, 0) << c.link << ": " << result.err;
        EXPECT_TRUE(isLink(path(c.link))) << c.link;
        EXPECT_EQ(wav(c.file).channels.at(0).size(), length) << c.link;
        ++length;
    }
    EXPECT_TRUE(isLink(path("trace.txt")));
    EXPECT_FALSE(fileBytes(path("real/trace.txt")).empty());
    EXPECT_THAT(temporaryFiles(folderContents()), IsEmpty());
}

// A long render killed with SIGKILL once its temporary file exists.
void killMidWrite(const std::string& folder) {
    const std::vector<std::string> arguments = {MODHOST_PATH, "render", KORVELLE_PATH,
                                                "--seconds",  "3000",   "--rate",
                                                "8000",       "-o",     folder + "/out.wav"};
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, MODHOST_PATH, nullptr, nullptr, argv.data(), environ), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool started = false;
    while (!started && std::chrono::steady_clock::now() < deadline) {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            started = started || entry.path().filename().string().rfind(".modhost-", 0) == 0;
        if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(started) << "no temporary file appeared";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the render finished before it was killed";
}

TEST_F(OutputTargetsTest, AKilledRunsTemporaryFileIsRemovedOnTheNextWrite) {
    std::ofstream(path("out.wav")) << "the old output";
    std::ofstream(path("other.wav")) << "another output";
    killMidWrite(path(""));
    EXPECT_EQ(fileBytes(path("out.wav")), "the old output");
    ASSERT_EQ(temporaryFiles(folderContents()).size(), 1u);

    // A write of another target leaves it; the next write of the same target removes it.
    ASSERT_EQ(run({"render", KORVELLE_PATH, "--length", "10", "-o", "other.wav"}).status, 0);
    EXPECT_EQ(temporaryFiles(folderContents()).size(), 1u);
    ASSERT_EQ(run({"render", KORVELLE_PATH, "--length", "10", "-o", "out.wav"}).status, 0);
    EXPECT_THAT(folderContents(), ElementsAre("other.wav", "out.wav"));
    EXPECT_EQ(wav("out.wav").channels.at(0).size(), 10u);
}

// A new output gets the permissions a plain create gives under the umask, whatever the umask: checked by
// the mode bits themselves, since a test run as root writes any file.
TEST_F(OutputTargetsTest, ANewOutputGetsThePermissionsOfAPlainCreate) {
    const mode_t before = umask(022);
    for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}, mode_t{0}}) {
        umask(mask);
        const std::string name = "out" + std::to_string(mask) + ".wav";
        const ModhostResult result = run({"render", KORVELLE_PATH, "--length", "10", "-o", name, "--trace",
                                          name + ".txt"});
        umask(before);
        ASSERT_EQ(result.status, 0) << result.err;
        for (const std::string& file : {name, name + ".txt"}) {
            struct stat status {};
            ASSERT_EQ(stat(path(file).c_str(), &status), 0) << file;
            EXPECT_EQ(status.st_mode & 07777, 0666u & ~mask) << file << " under umask 0" << std::oct << mask;
        }
    }
    umask(before);
}

}  // namespace
