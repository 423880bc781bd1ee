// Korvelle's UI in jalv, the reference LV2 host, as a person uses it: jalv's GTK window embeds the X11 UI,
// under Xvfb with a JACK server of the test's own (dummy driver). The real pointer drags node 2, the
// plug-in receives the shape the editor sends, jalv saves the state through its own Save dialog, and a
// fresh jalv restores it: the UI shows the dragged shape, pixel for pixel as modhost paints it. The JACK
// server and its clients run over a /dev/shm of the test's own; without one the test is skipped.
#include <cairo.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "modhost_fixture.h"
#include "picture_difference.h"
#include "png_pictures.h"
#include "private_shm.h"
#include "x_test_client.h"
#include "xvfb_server.h"
// X's headers define None and Bool as macros, so they come after the test framework's.
#include <X11/X.h>

namespace {

using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;
constexpr int buttonStrip = 18;  // the UI's Load and Save buttons under the panel
// A new plug-in plays its default state, the ADSR preset: the pins that give modhost's editor that shape.
const std::string adsrPins =
    "pin nodes=(0.00000,0.00000)(0.10000,10.00000)(2.10000,6.00000)(5.10000,0.00000)(6.10000,0.00000)"
    "(7.10000,0.00000)(8.10000,0.00000)(9.10000,0.00000)(10.10000,0.00000)\npin Sustain Seg=1\npin End "
    "Seg=2\n";
// jackd told to end while a client of the dead test still talks to it can wait on that client for ever;
// killed, it leaves nothing outside the test's /dev/shm.
constexpr int orphanedServer = SIGKILL;

// A program the test runs beside it, its output in a file, ended at the end of the test.
class Program {
public:
    // `orphaned`: the signal the program gets when the test's process ends before it.
    Program(std::vector<std::string> argv, const std::vector<std::pair<std::string, std::string>>& environment,
            const std::string& output, int orphaned = SIGTERM) {
        std::vector<char*> pointers;
        for (std::string& word : argv) pointers.push_back(word.data());
        pointers.push_back(nullptr);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // jackd and jalv go with the test binary, also when that crashes and no destructor runs.
            if (prctl(PR_SET_PDEATHSIG, orphaned) != 0 || getppid() != parent) _exit(127);
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int in = open("/dev/null", O_RDONLY);
            if (out < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
            for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
            execvp(pointers[0], pointers.data());
            _exit(127);
        }
    }
    ~Program() { stop(); }
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    // Ends the program politely (SIGTERM), for good (SIGKILL) when it is still there after `polite`.
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        const auto until = Clock::now() + polite_;
        bool ended = false;
        while (!(ended = waitpid(pid_, nullptr, WNOHANG) != 0) && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // (Once reaped, the number may be another process's.)
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    void politeFor(std::chrono::seconds polite) { polite_ = polite; }

private:
    pid_t pid_ = -1;
    std::chrono::milliseconds polite_{3000};
};

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

template <class Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::milliseconds(15000)) {
    const auto until = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class JalvUiTest : public ModhostTest {
protected:
    void SetUp() override {
#if SE_SANITIZED
        // The instrumented plug-in and UI need the sanitizer runtimes loaded first, and jalv's GTK front
        // end does not start with them preloaded; the release build runs this test.
        GTEST_SKIP() << "jalv.gtk3 cannot load sanitizer-built plug-ins; run in the release build";
#endif
        // First, while the test has one thread (a user namespace needs that).
        const std::string why = enterPrivateShm();
        if (!why.empty())
            GTEST_SKIP()
                << "no mount namespace with a /dev/shm of its own for the test's JACK server (it needs "
                   "root or unprivileged user namespaces): "
                << why;
        ModhostTest::SetUp();
        std::filesystem::create_directories(path("home/.local/share"));
        // Qt makes /tmp/runtime-USER when it finds no runtime folder, and leaves it.
        std::filesystem::create_directories(path("run"));
        std::filesystem::permissions(path("run"), std::filesystem::perms::owner_all);
        server_ = std::make_unique<XvfbServer>("3840x2160x24");  // a 4K screen, room for jalv at 2x
        ASSERT_FALSE(server_->display().empty()) << server_->why();
        client_ = std::make_unique<XTestClient>(server_->display());
        ASSERT_TRUE(client_->connected());
        jackName_ = "se-ui-test-" + std::to_string(getpid());
        // Without real-time scheduling (the first -r), which a CI container may not grant; -t gives
        // clients on a busy machine ten seconds before jackd drops them.
        jack_ =
            std::make_unique<Program>(std::vector<std::string>{"jackd", "-r", "-t", "10000", "-n", jackName_,
                                                               "-d", "dummy", "-r", "44100", "-p", "256"},
                                      jackEnvironment(), path("jackd.log"), orphanedServer);
        // jackd gets the time it needs to close its clients and leave the registry.
        jack_->politeFor(std::chrono::seconds(30));
        // Each query bounded too: a client can wait long for a server that does not answer.
        ASSERT_TRUE(waitFor([this] {
            return std::system(("timeout 5 jack_lsp -s " + jackName_ + " >/dev/null 2>&1").c_str()) == 0;
        })) << slurp(path("jackd.log"));
    }
    void TearDown() override {
        jack_.reset();
        if (!saved_.empty()) std::filesystem::remove_all(saved_);
        if (server_ != nullptr) ModhostTest::TearDown();
    }

    // The folder jalv's Save dialog is to make, its name typed there key by key: lower-case letters,
    // digits and slashes only (the test's folder has others). Removed when the test ends, however it ends.
    std::string savedState() {
        saved_ = "/tmp/seuistate" + std::to_string(getpid());
        std::filesystem::remove_all(saved_);
        return saved_;
    }

    // Also a home and a runtime folder in the test's folder: GTK's file chooser records every folder
    // saved in recently-used.xbel there, not in the user's, and Qt makes no folder in /tmp.
    std::vector<std::pair<std::string, std::string>> jackEnvironment() const {
        std::vector<std::pair<std::string, std::string>> environment = {
            {"JACK_DEFAULT_SERVER", jackName_},
            {"JACK_NO_AUDIO_RESERVATION", "1"},
            {"JACK_NO_START_SERVER", "1"},
            {"DISPLAY", server_->display()},
            {"LV2_PATH", LV2_BUNDLES},
            {"NO_AT_BRIDGE", "1"},
            {"HOME", path("home")},
            {"XDG_CONFIG_HOME", path("home/.config")},
            {"XDG_CACHE_HOME", path("home/.cache")},
            {"XDG_DATA_HOME", path("home/.local/share")},
            {"XDG_RUNTIME_DIR", path("run")}};
        return environment;
    }

    // jalv with its GTK window (or `program`'s) and the plug-in's UI.
    std::unique_ptr<Program> jalv(const std::vector<std::string>& extra, const std::string& log,
                                  const std::vector<std::pair<std::string, std::string>>& variables = {},
                                  const std::string& program = "jalv.gtk3") {
        // Line-buffered (stdbuf execs jalv): the test reads jalv's dump of the messages while it runs, and a
        // block-buffered log may hold the line it waits for until jalv writes more.
        std::vector<std::string> argv = {"stdbuf", "-oL", program, "-d"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back("https://quorvanta.example/lv2/korvelle");
        std::vector<std::pair<std::string, std::string>> environment = jackEnvironment();
        environment.insert(environment.end(), variables.begin(), variables.end());
        return std::make_unique<Program>(argv, environment, path(log));
    }

    unsigned long editorWindow() const {
        unsigned long window = 0;
        waitFor([&] { return (window = client_->findNamed("Korvelle editor")) != 0; });
        return window;
    }

    // Waits until the host has stopped changing the window's size.
    void settled(unsigned long window) const {
        XTestClient::Geometry last = client_->geometry(window);
        waitFor([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const XTestClient::Geometry now = client_->geometry(window);
            const bool same = now.width == last.width && now.height == last.height;
            last = now;
            return same;
        });
    }

    bool shows(unsigned long window, const std::string& png, int scale = 1) const {
        const Picture picture = scaledUp(readPng(path(png)), scale);
        // The panel only: the button strip under it is the UI's own.
        return waitFor([&] {
            const int width = client_->geometry(window).width;
            return pictureDifference(topRows(client_->pixels(window), width, picture.height), width, picture)
                .empty();
        });
    }

    std::string scripted(const std::string& lines, const std::string& size) {
        std::ofstream(path("script.txt")) << lines;
        const ModhostResult result = run({"gui", KORVELLE_PATH, "--size", size, "--script", "script.txt"});
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }

    // The window's size as xwininfo, the X tool users have, reads it.
    std::pair<int, int> xwininfoSize(unsigned long window) const {
        const std::string command =
            "xwininfo -display " + server_->display() + " -id " + std::to_string(window) + " 2>&1";
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
            pclose(pipe);
        }
        const auto number = [&text](const std::string& label) {
            const size_t at = text.find(label);
            return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
        };
        return {number("Width: "), number("Height: ")};
    }

    // The host's window (named as the plug-in) made 200 x 100 larger: the UI's window must follow to a
    // 600 x 300 panel with its strip and show wide.png (modhost's picture of that size) over the strip.
    void followsALargerWindow(unsigned long window) const {
        const unsigned long top = client_->findNamed("Korvelle");
        ASSERT_NE(top, 0u);
        const XTestClient::Geometry outer = client_->geometry(top);
        client_->resize(top, outer.width + 200, outer.height + 100);
        EXPECT_TRUE(waitFor([&] { return xwininfoSize(window) == std::make_pair(600, 300 + buttonStrip); }))
            << xwininfoSize(window).first << " x " << xwininfoSize(window).second;
        EXPECT_TRUE(shows(window, "wide.png")) << "the panel did not follow the window";
    }

    // twm, the plainest window manager, with the server's built-in font (no fonts are installed) for
    // every font twm opens, the icon manager's too: twm ends at once on a font it cannot open.
    std::unique_ptr<Program> windowManager() {
        std::ofstream(path("twmrc")) << "RandomPlacement\nNoIconManagers\nTitleFont \"fixed\"\n"
                                        "ResizeFont \"fixed\"\nMenuFont \"fixed\"\nIconFont \"fixed\"\n"
                                        "IconManagerFont \"fixed\"\n";
        auto manager = std::make_unique<Program>(std::vector<std::string>{"twm", "-f", path("twmrc")},
                                                 jackEnvironment(), path("twm.log"));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(manager->running()) << "twm ended: " << slurp(path("twm.log"));
        return manager;
    }

    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<XTestClient> client_;
    std::string jackName_;
    std::unique_ptr<Program> jack_;
    std::string saved_;
};

TEST_F(JalvUiTest, ADragInJalvReachesThePluginAndASavedSessionReopensWithItsShape) {
    auto first = jalv({}, "jalv1.log");
    const unsigned long window = editorWindow();
    ASSERT_NE(window, 0u) << slurp(path("jalv1.log"));
    settled(window);
    // The editor asks for 100 x 60 (with the button strip under it); jalv's window may give it a little
    // more. The panel follows.
    XTestClient::Geometry at = client_->geometry(window);
    EXPECT_GE(at.width, 100);
    EXPECT_GE(at.height, 60 + buttonStrip);
    at.height -= buttonStrip;  // the panel
    // The ADSR's node 2, the sustain level, sits 21% across and 40% down; the drag takes it down and right.
    const int x = at.width * 21 / 100, y = at.height * 40 / 100;
    const std::string drag = "down " + std::to_string(x) + " " + std::to_string(y) + " left\nmove " +
                             std::to_string(x + 4) + " " + std::to_string(y + 6) + " left\nmove " +
                             std::to_string(x + 12) + " " + std::to_string(y + 14) + " left\nup " +
                             std::to_string(x + 12) + " " + std::to_string(y + 14) + "\n";
    const std::string printed =
        scripted(adsrPins + "paint fresh.png\n" + drag + "print nodes\npaint dragged.png\n",
                 std::to_string(at.width) + "x" + std::to_string(at.height));
    const std::string nodes = printed.substr(printed.find('=') + 1, printed.size() - printed.find('=') - 2);
    ASSERT_TRUE(shows(window, "fresh.png")) << "the editor did not open on the new shape";

    client_->movePointer(at.x + x, at.y + y);
    client_->button(Button1, true);
    client_->movePointer(at.x + x + 4, at.y + y + 6);
    client_->movePointer(at.x + x + 12, at.y + y + 14);
    client_->button(Button1, false);
    EXPECT_TRUE(shows(window, "dragged.png"));
    // jalv's dump shows the shape going to the plug-in.
    EXPECT_TRUE(waitFor([&] {
        return slurp(path("jalv1.log")).find("\"" + nodes + "\"") != std::string::npos;
    })) << nodes;

    // jalv's own Save (Ctrl+S) asks for a folder in its dialog; the name typed there is a new folder.
    const std::string saved = savedState();
    const unsigned long jalvWindow = client_->findWindow("Korvelle");
    ASSERT_NE(jalvWindow, 0u);
    client_->focus(jalvWindow);
    client_->movePointer(at.x + at.width / 2, at.y + at.height / 2);  // over the panel: the keys are jalv's
    client_->key("Control_L", true);
    client_->key("s", true);
    client_->key("s", false);
    client_->key("Control_L", false);
    unsigned long dialog = 0;
    ASSERT_TRUE(waitFor([&] { return (dialog = client_->findWindow("Save State")) != 0; }))
        << "Ctrl+S opened no Save dialog";
    client_->focus(dialog);
    client_->type(saved, true);
    // The first Return may only close the name's completion list; then the dialog saves.
    bool written = false;
    for (int attempt = 0; attempt < 4 && !written; ++attempt) {
        written = waitFor([&] { return std::filesystem::exists(saved + "/state.ttl"); },
                          std::chrono::milliseconds(1000));
        if (!written) client_->type("", true);
    }
    first.reset();
    ASSERT_TRUE(written) << "jalv saved no state";
    EXPECT_THAT(slurp(saved + "/state.ttl"), HasSubstr(nodes)) << "the saved state holds the dragged shape";
    EXPECT_THAT(slurp(path("jalv1.log")), ::testing::Not(HasSubstr("Segmentation")));

    auto second = jalv({"-l", saved}, "jalv2.log");
    const unsigned long reopened = editorWindow();
    ASSERT_NE(reopened, 0u) << slurp(path("jalv2.log"));
    EXPECT_TRUE(shows(reopened, "dragged.png")) << "the restored session does not show the dragged shape";
    second.reset();
}

}  // namespace

namespace {

// jalv.gtk3 opens the editor at its full size (the 400 x 200 panel and the button strip), with and without
// a window manager, and at twice that with GDK_SCALE=2 (each panel pixel a 2 x 2 block); the panel
// follows when the user makes jalv's window larger.
TEST_F(JalvUiTest, TheEditorOpensAtItsFullSizeAndFollowsJalvsWindow) {
    scripted(adsrPins + "paint full.png\n", "400x200");
    scripted(adsrPins + "paint wide.png\n", "600x300");
    for (const int scale : {1, 2})
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(std::string(managed ? "under twm" : "without a window manager") + " at " +
                     std::to_string(scale) + "x");
        std::unique_ptr<Program> manager = managed ? windowManager() : nullptr;
        auto host = jalv({}, "jalv.log", {{"GDK_SCALE", std::to_string(scale)}});
        const unsigned long window = editorWindow();
        ASSERT_NE(window, 0u) << slurp(path("jalv.log"));
        settled(window);
        EXPECT_EQ(xwininfoSize(window), std::make_pair(400 * scale, (200 + buttonStrip) * scale));
        EXPECT_TRUE(shows(window, "full.png", scale));
        if (manager != nullptr) {
            EXPECT_TRUE(manager->running()) << "twm ended: " << slurp(path("twm.log"));
        }
        // GTK counts its sizes in scaled pixels and jalv's embedding resizes the panel in them: the
        // resize is tried at 1x.
        if (scale != 1) continue;
        followsALargerWindow(window);
        host.reset();
        manager.reset();
    }
}

// jalv's Qt front end embeds the UI through suil's X11-in-Qt5 wrapper, which sizes its container from the
// UI's window and resizes the UI with it: the editor opens at its full size and follows the window.
TEST_F(JalvUiTest, JalvQt5OpensTheEditorAtItsFullSizeAndFollowsItsWindow) {
    if (std::system("command -v jalv.qt5 >/dev/null 2>&1") != 0) GTEST_SKIP() << "jalv.qt5 is not installed";
    // suil's wrapper needs Qt's X11 extras (scripts/deps.sh installs them); without them jalv.qt5 shows
    // no UI at all.
    void* extras = dlopen("libQt5X11Extras.so.5", RTLD_LAZY | RTLD_LOCAL);
    if (extras == nullptr) GTEST_SKIP() << "libQt5X11Extras.so.5, which suil's Qt5 wrapper needs, is missing";
    dlclose(extras);
    scripted(adsrPins + "paint full.png\n", "400x200");
    scripted(adsrPins + "paint wide.png\n", "600x300");
    auto host = jalv({}, "jalv.log", {}, "jalv.qt5");
    const unsigned long window = editorWindow();
    ASSERT_NE(window, 0u) << slurp(path("jalv.log"));
    settled(window);
    EXPECT_EQ(xwininfoSize(window), std::make_pair(400, 200 + buttonStrip));
    EXPECT_TRUE(shows(window, "full.png"));
    followsALargerWindow(window);
}

}  // namespace

namespace {

// Ctrl+Z in jalv after two drags: the panel shows the first drag's shape again and the plug-in gets it
// (jalv's dump); the key reaches the UI with the pointer over the panel while jalv has the focus.
TEST_F(JalvUiTest, CtrlZAfterTwoDragsGivesThePluginTheFirstShapeAgain) {
    auto host = jalv({}, "jalv.log");
    const unsigned long window = editorWindow();
    ASSERT_NE(window, 0u) << slurp(path("jalv.log"));
    settled(window);
    const XTestClient::Geometry at = client_->geometry(window);
    const int panelHeight = at.height - buttonStrip;
    const std::string size = std::to_string(at.width) + "x" + std::to_string(panelHeight);
    // A fresh plug-in opens on the ADSR; its node 2, the sustain level, sits 21% across and 40% down. The
    // first drag takes it down and right, the second further.
    const int x = at.width * 21 / 100, y = panelHeight * 40 / 100;
    const auto drag = [](int fromX, int fromY, int toX, int toY) {
        return "down " + std::to_string(fromX) + " " + std::to_string(fromY) + " left\nmove " +
               std::to_string(toX) + " " + std::to_string(toY) + " left\nup " + std::to_string(toX) + " " +
               std::to_string(toY) + "\n";
    };
    const std::string first = drag(x, y, x + 10, y + 20), second = drag(x + 10, y + 20, x + 30, y + 30);
    const std::string printed =
        scripted(adsrPins + first + "print nodes\npaint first.png\n" + second + "print nodes\n", size);
    const std::string nodes1 = printed.substr(6, printed.find('\n') - 6);
    const std::string nodes2 = printed.substr(printed.find('\n') + 7, printed.rfind('\n') - printed.find('\n') - 7);
    ASSERT_NE(nodes1, nodes2);
    for (const auto& [from, to] : {std::pair{std::pair{x, y}, std::pair{x + 10, y + 20}},
                                   std::pair{std::pair{x + 10, y + 20}, std::pair{x + 30, y + 30}}}) {
        client_->movePointer(at.x + from.first, at.y + from.second);
        client_->button(Button1, true);
        client_->movePointer(at.x + to.first, at.y + to.second);
        client_->button(Button1, false);
    }
    ASSERT_TRUE(waitFor([&] { return slurp(path("jalv.log")).find("\"" + nodes2 + "\"") != std::string::npos; }))
        << nodes2;
    client_->focus(client_->findNamed("Korvelle"));
    client_->movePointer(at.x + at.width / 2, at.y + panelHeight / 2);
    client_->key("Control_L", true);
    client_->key("z", true);
    client_->key("z", false);
    client_->key("Control_L", false);
    EXPECT_TRUE(shows(window, "first.png")) << "the panel does not show the first shape again";
    EXPECT_TRUE(waitFor([&] {
        const std::string log = slurp(path("jalv.log"));
        const size_t again = log.rfind("\"" + nodes1 + "\"");
        return again != std::string::npos && again > log.find("\"" + nodes2 + "\"");
    })) << "the plug-in did not get the first shape again";
}

}  // namespace
