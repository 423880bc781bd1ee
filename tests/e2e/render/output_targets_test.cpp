// Where modhost's outputs go: a FIFO or a character device is written directly and stays what it was;
// a regular file is replaced whole, and the temporary file a killed run left beside it goes on the next
// write.
#include <fcntl.h>
#include <gmock/gmock.h>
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

TEST_F(OutputTargetsTest, FifosGetTheSameBytesAsFilesAndStayFifos) {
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

}  // namespace
