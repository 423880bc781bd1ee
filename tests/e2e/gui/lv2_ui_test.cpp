// Korvelle's LV2 UI in a real X server, loaded by a small host of the test's own as a plug-in host loads
// it: inside a parent window, with the plug-in's side of the atom messages played by the test. The
// editor opens once the state has come, shows the PNG pixels of `modhost gui --restore` for the same
// pins, and a drag by the real pointer sends the nodes and stage texts that modhost's scripted drag prints.
#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <gmock/gmock.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "lv2_ui_host.h"
#include "modhost_fixture.h"
#include "picture_difference.h"
#include "png_pictures.h"
#include "x_test_client.h"
#include "xvfb_server.h"
// X's headers define None and Bool as macros, so they come after the test framework's.
#include <X11/Xlib.h>

namespace {

using ::testing::HasSubstr;

constexpr int buttonStrip = 18;  // the strip of buttons under the panel
using namespace lv2uihost;


// The UI's text left fontconfig's caches behind in this process, as in any host; they go at the end.
class FontCaches : public ::testing::Environment {
    void TearDown() override {
        cairo_debug_reset_static_data();
        FcFini();
    }
};
const auto* const fontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);

class Lv2UiTest : public ModhostTest {
protected:
    void SetUp() override {
        ModhostTest::SetUp();
        server_ = std::make_unique<XvfbServer>();
        ASSERT_FALSE(server_->display().empty()) << server_->why();
        setenv("DISPLAY", server_->display().c_str(), 1);
        client_ = std::make_unique<XTestClient>(server_->display());
        ASSERT_TRUE(client_->connected());
    }

    // modhost gui --restore with the session's pins, then `lines`; its standard output.
    std::string restoredInModhost(const std::vector<StatePin>& session, const std::string& lines) {
        std::ofstream(path("script.txt")) << lines;
        std::vector<std::string> arguments = {"gui",     KORVELLE_PATH, "--restore", "--size",
                                              "400x200", "--script",    "script.txt"};
        for (const StatePin& pin : session)
            if (!pin.value.empty())
                arguments.insert(arguments.end(), {"--set", std::string(pin.name) + "=" + pin.value});
        const ModhostResult result = run(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }

    // The UI opened inside a parent window the size a host gives it, with the session announced.
    // At `scale` the window is that many times the panel: the host gives it as ui:scaleFactor when
    // `byOption`, else the UI finds it itself (GDK_SCALE).
    std::unique_ptr<UiHost> openUi(unsigned long parent, const std::vector<StatePin>& session, int scale = 1,
                                   bool byOption = true) {
        auto host = std::make_unique<UiHost>(parent, 44100.0f,
                                             scale == 1 || !byOption ? 0.0f : static_cast<float>(scale));
        EXPECT_NE(host->descriptor(), nullptr) << dlerror();
        if (host->descriptor() == nullptr || !host->open()) return nullptr;
        client_->resize(host->window(), 400 * scale, (200 + buttonStrip) * scale);
        for (uint32_t port : {2u, 3u, 4u}) host->control(port, 0.0f);
        for (const StatePin& pin : session) host->announce(pin);
        host->idle();
        return host;
    }

    // shape.qv8 saved by modhost, and what modhost prints when it loads it.
    ModhostResult savedShapeLoadedInModhost() {
        std::ofstream(path("save.txt")) << "pin nodes=(0,0)(0.2,10)(3,5)(6,0)(7,0)(8,0)(9,0)(10,0)(11,0)\n"
                                           "dialog shape.qv8\npin Save=1\npin Save=0\n";
        const ModhostResult saved = run({"gui", KORVELLE_PATH, "--script", "save.txt"});
        if (saved.status != 0) return saved;
        std::ofstream(path("load.txt")) << "dialog shape.qv8\npin Load=1\npin Load=0\nprint nodes\n";
        return run({"gui", KORVELLE_PATH, "--script", "load.txt"});
    }

    // The panel's pixels, above the button strip.
    std::vector<uint32_t> panelPixels(unsigned long window) const {
        return topRows(client_->pixels(window), 400, 200);
    }

    void drag(unsigned long window, const std::vector<std::pair<int, int>>& points) const {
        const XTestClient::Geometry at = client_->geometry(window);
        client_->movePointer(at.x + points.front().first, at.y + points.front().second);
        client_->button(Button1, true);
        for (size_t i = 1; i < points.size(); ++i)
            client_->movePointer(at.x + points[i].first, at.y + points[i].second);
        client_->button(Button1, false);
    }

    // A click on the first button under the panel, Load, with the file choosers found in `folder` alone;
    // the texts the UI then sent.
    std::map<std::string, std::string> clickLoad(UiHost& host, const std::string& folder) const {
        const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        setenv("PATH", folder.c_str(), 1);
        drag(host.window(), {{20, 200 + buttonStrip / 2}});
        host.idle();
        setenv("PATH", oldPath.c_str(), 1);
        return host.sentTexts();
    }

    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<XTestClient> client_;
};

TEST_F(Lv2UiTest, TheEditorOpensOnTheAnnouncedStateAndADragSendsWhatModhostPrints) {
    const unsigned long parent = client_->createWindow(500, 300);
    UiHost waiting(parent, 44100.0f);
    ASSERT_TRUE(waiting.open());
    // The window opens at the full 400 x 200 panel with the button strip under it, says so in its size
    // hints (which embedding hosts read) and in ui:resize; the least it allows is the editor's
    // SetPanelSize (100 x 60), widened to the strip's four buttons (Load, Save, Undo, Redo).
    EXPECT_EQ(waiting.lastResize(), std::make_pair(400, 200 + buttonStrip));
    const XTestClient::SizeHints hints = client_->sizeHints(waiting.window());
    EXPECT_EQ(std::make_pair(hints.baseWidth, hints.baseHeight), std::make_pair(400, 200 + buttonStrip));
    EXPECT_EQ(std::make_pair(hints.minimumWidth, hints.minimumHeight), std::make_pair(244, 60 + buttonStrip));
    EXPECT_EQ(client_->geometry(waiting.window()).width, 400);
    EXPECT_TRUE(waiting.askedForState());
    waiting.idle();
    EXPECT_TRUE(waiting.sentTexts().empty()) << "nothing is sent before the state has come";
    waiting.close();

    const std::vector<StatePin> session = adsrSession();
    auto host = openUi(parent, session);
    ASSERT_NE(host, nullptr);
    const std::vector<uint32_t> opened = panelPixels(host->window());
    // Node 2 of the ADSR at (84, 80) on a 400 x 200 panel, dragged up and right.
    drag(host->window(), {{84, 80}, {90, 70}, {101, 52}});
    host->idle();
    const std::vector<uint32_t> dragged = panelPixels(host->window());
    const std::map<std::string, std::string> sent = host->sentTexts();
    host->close();

    const std::string printed =
        restoredInModhost(session,
                          "paint opened.png\ndown 84 80 left\nmove 90 70 left\nmove 101 52 left\nup 101 52\n"
                          "print nodes\nprint EnvParams\npaint dragged.png\n");
    ASSERT_TRUE(sent.count("nodes") == 1 && sent.count("envparams") == 1);
    EXPECT_EQ("nodes=" + sent.at("nodes") + "\nEnvParams=" + sent.at("envparams") + "\n", printed);
    EXPECT_THAT(printed, HasSubstr("(2.52500,7.40000)"))
        << "17 pixels right and 28 up: 4.25 units, level 7.4";

    // A host that saved what the plug-in stored restores it into a fresh UI: the dragged shape.
    std::vector<StatePin> saved = session;
    for (StatePin& pin : saved)
        if (sent.count(pin.key) != 0) pin.value = sent.at(pin.key);
    auto restored = openUi(parent, saved);
    ASSERT_NE(restored, nullptr);
    const std::vector<uint32_t> reopened = panelPixels(restored->window());
    restored.reset();
    // Read only now: reading a PNG resets cairo's caches, which a live UI still uses.
    EXPECT_EQ(pictureDifference(opened, 400, readPng(path("opened.png"))), "");
    EXPECT_EQ(pictureDifference(dragged, 400, readPng(path("dragged.png"))), "");
    EXPECT_EQ(pictureDifference(reopened, 400, readPng(path("dragged.png"))), "");
}

// With the host's ui:scaleFactor 2, or GDK_SCALE=2 where the host gives none, the window is twice the
// panel, the panel shows the 1x picture in 2 x 2 blocks, and a drag at twice the positions sends what
// the 1x drag sends.
TEST_F(Lv2UiTest, AtScaleFactorTwoThePanelIsThePngScaledUpAndADragIsHalved) {
    const unsigned long parent = client_->createWindow(1000, 600);
    const std::vector<StatePin> session = adsrSession();
    const std::string printed =
        restoredInModhost(session, "paint opened.png\ndown 84 80 left\nmove 90 70 left\nmove 101 52 left\n"
                                   "up 101 52\nprint nodes\n");
    const Picture expected = scaledUp(readPng(path("opened.png")), 2);
    for (const bool byOption : {true, false}) {
        SCOPED_TRACE(byOption ? "ui:scaleFactor" : "GDK_SCALE");
        if (byOption)
            setenv("GDK_SCALE", "3", 1);  // the host's option comes first
        else
            setenv("GDK_SCALE", "2", 1);
        auto host = openUi(parent, session, 2, byOption);
        unsetenv("GDK_SCALE");
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->lastResize(), std::make_pair(800, 2 * (200 + buttonStrip)));
        const std::vector<uint32_t> opened = topRows(client_->pixels(host->window()), 800, 400);
        drag(host->window(), {{168, 161}, {181, 140}, {203, 105}});
        host->idle();
        const std::map<std::string, std::string> sent = host->sentTexts();
        host->close();
        ASSERT_EQ(sent.count("nodes"), 1u);
        EXPECT_EQ("nodes=" + sent.at("nodes") + "\n", printed);
        EXPECT_EQ(pictureDifference(opened, 800, expected), "");
    }
}

// A plug-in echoes what the UI sets a host cycle late, by then the drag has moved on: the UI takes the
// echoes of its own values for what they are, and a long drag ends where modhost's ends.
TEST_F(Lv2UiTest, EchoesOfItsOwnValuesDoNotHoldBackALongDrag) {
    const unsigned long parent = client_->createWindow(500, 300);
    const std::vector<StatePin> session = adsrSession();
    auto host = openUi(parent, session);
    ASSERT_NE(host, nullptr);
    host->echoAfter(2);
    // Node 2 at (84, 80) dragged over 150 moves of a pixel or two, one host idle call per move.
    std::string script = "down 84 80 left\n";
    const XTestClient::Geometry at = client_->geometry(host->window());
    client_->movePointer(at.x + 84, at.y + 80);
    client_->button(Button1, true);
    host->idle(1);
    int x = 84, y = 80;
    for (int move = 1; move <= 150; ++move) {
        x += move % 2;
        y -= move % 3 == 0 ? 1 : 0;
        client_->movePointer(at.x + x, at.y + y);
        host->idle(1);
        script += "move " + std::to_string(x) + " " + std::to_string(y) + " left\n";
    }
    client_->button(Button1, false);
    host->idle();
    script += "up " + std::to_string(x) + " " + std::to_string(y) + "\nprint nodes\nprint EnvParams\n";
    const std::map<std::string, std::string> sent = host->sentTexts();
    host->close();
    const std::string printed = restoredInModhost(session, script);
    ASSERT_EQ(sent.count("nodes"), 1u);
    EXPECT_EQ("nodes=" + sent.at("nodes") + "\nEnvParams=" + sent.at("envparams") + "\n", printed);
}

// Each move is on the screen when the idle call that handled it returns: the picture is read back
// without another idle call (the server is given a moment to take the UI's copy, nothing more).
TEST_F(Lv2UiTest, AMoveIsPaintedInTheIdleCallThatHandledIt) {
    const unsigned long parent = client_->createWindow(500, 300);
    const std::vector<StatePin> session = adsrSession();
    const std::vector<std::pair<int, int>> points = {{84, 80}, {90, 70}, {101, 52}, {101, 52}};
    std::string script;
    for (size_t step = 0; step < points.size(); ++step) {
        const std::string at = std::to_string(points[step].first) + " " + std::to_string(points[step].second);
        script += (step == 0 ? "down " + at + " left" : step + 1 < points.size() ? "move " + at + " left"
                                                                                  : "up " + at) +
                  "\npaint step" + std::to_string(step) + ".png\n";
    }
    restoredInModhost(session, script);
    std::vector<Picture> expected;
    for (size_t step = 0; step < points.size(); ++step)
        expected.push_back(readPng(path("step" + std::to_string(step) + ".png")));
    auto host = openUi(parent, session);
    ASSERT_NE(host, nullptr);
    const XTestClient::Geometry at = client_->geometry(host->window());
    for (size_t step = 0; step < points.size(); ++step) {
        client_->movePointer(at.x + points[step].first, at.y + points[step].second);
        if (step == 0) client_->button(Button1, true);
        if (step + 1 == points.size()) client_->button(Button1, false);
        host->idle(1);
        std::string difference;
        for (int look = 0; look < 40; ++look) {
            difference = pictureDifference(panelPixels(host->window()), 400, expected[step]);
            if (difference.empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(difference, "") << "step " << step;
    }
    host->close();
}

// Undo and redo by the keys (with the pointer over the panel inside the host's window, which has the
// focus) and by the strip's buttons: the UI sends the shapes that modhost's undo and redo lines give.
TEST_F(Lv2UiTest, UndoAndRedoByKeysAndButtonsSendWhatModhostsLinesGive) {
    const unsigned long parent = client_->createWindow(500, 300);
    const std::vector<StatePin> session = adsrSession();
    auto host = openUi(parent, session);
    ASSERT_NE(host, nullptr);
    const XTestClient::Geometry at = client_->geometry(host->window());
    const auto shortcut = [&](bool shift, const char* key) {
        client_->movePointer(at.x + 200, at.y + 100);
        client_->key("Control_L", true);
        if (shift) client_->key("Shift_L", true);
        client_->key(key, true);
        client_->key(key, false);
        if (shift) client_->key("Shift_L", false);
        client_->key("Control_L", false);
        host->idle();
    };
    const auto click = [&](int button) {  // 2 Undo, 3 Redo
        drag(host->window(), {{4 + button * 60 + 20, 200 + buttonStrip / 2}});
        host->idle();
    };
    client_->focus(parent);
    std::vector<std::string> seen;
    const auto look = [&] {
        const std::map<std::string, std::string> sent = host->sentTexts();
        seen.push_back("nodes=" + (sent.count("nodes") ? sent.at("nodes") : "") + "\nEnvParams=" +
                       (sent.count("envparams") ? sent.at("envparams") : "") + "\n");
    };
    drag(host->window(), {{84, 80}, {90, 70}, {101, 52}});
    host->idle();
    drag(host->window(), {{165, 200 - 3}, {180, 150}});  // node 3, at the bottom
    host->idle();
    look();
    shortcut(false, "z");
    look();
    shortcut(false, "z");
    look();
    shortcut(false, "y");
    look();
    click(3);
    look();
    click(2);
    look();
    shortcut(true, "z");
    look();
    host->close();
    std::string printed;
    for (const std::string& line : seen) printed += line;
    const std::string shape = "print nodes\nprint EnvParams\n";
    EXPECT_EQ(printed, restoredInModhost(session, "down 84 80 left\nmove 90 70 left\nmove 101 52 left\n"
                                                  "up 101 52\ndown 165 197 left\nmove 180 150 left\n"
                                                  "up 180 150\n" + shape + "undo\n" + shape + "undo\n" +
                                                  shape + "redo\n" + shape + "redo\n" + shape + "undo\n" +
                                                  shape + "redo\n" + shape));
}

// The Load button under the panel runs the editor's load through the desktop's file chooser (a stand-in
// zenity here); without any chooser the panel says so and nothing waits.
TEST_F(Lv2UiTest, TheLoadButtonOpensTheDesktopChooser) {
    const ModhostResult loaded = savedShapeLoadedInModhost();
    ASSERT_EQ(loaded.status, 0) << loaded.err;

    std::filesystem::create_directory(path("bin"));
    std::ofstream(path("bin/zenity")) << "#!/bin/sh\nprintf '%s\\n' '" << path("shape.qv8") << "'\n";
    std::filesystem::permissions(path("bin/zenity"), std::filesystem::perms::owner_all);
    std::filesystem::create_directory(path("empty"));
    const unsigned long parent = client_->createWindow(500, 300);
    for (const std::string& folder : {path("empty"), path("bin")}) {
        auto host = openUi(parent, adsrSession());
        ASSERT_NE(host, nullptr);
        const std::map<std::string, std::string> sent = clickLoad(*host, folder);
        if (folder == path("bin")) {
            ASSERT_EQ(sent.count("nodes"), 1u);
            EXPECT_EQ("nodes=" + sent.at("nodes") + "\n", loaded.out);
        } else {
            EXPECT_EQ(sent.count("nodes"), 0u) << "nothing was loaded";
        }
    }
}

// The chooser runs beside the host's loop: idle calls return while it is open, the panel takes no input
// meanwhile, the answer is loaded once it comes, and a UI closed with a chooser open ends it.
TEST_F(Lv2UiTest, TheChooserLeavesTheHostsLoopRunning) {
    const ModhostResult loaded = savedShapeLoadedInModhost();
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    // A stand-in zenity that answers only once the test says so (or gives up after 10 s, cancelled).
    std::filesystem::create_directory(path("bin"));
    std::ofstream(path("bin/zenity")) << "#!/bin/sh\necho $$ > '" << path("asked") << "'\nn=0\n"
                                      << "while [ ! -e '" << path("go") << "' ]; do\n"
                                      << "  n=$((n+1)); [ $n -gt 200 ] && exit 1; sleep 0.05\ndone\n"
                                      << "printf '%s\\n' '" << path("shape.qv8") << "'\n";
    std::filesystem::permissions(path("bin/zenity"), std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (path("bin") + ":" + oldPath).c_str(), 1);  // the stand-in first; sleep from the rest
    const unsigned long parent = client_->createWindow(500, 300);
    auto host = openUi(parent, adsrSession());
    ASSERT_NE(host, nullptr);
    drag(host->window(), {{20, 200 + buttonStrip / 2}});  // Load
    host->idle();
    EXPECT_TRUE(std::filesystem::exists(path("asked"))) << "the chooser did not open";
    EXPECT_EQ(host->sentTexts().count("nodes"), 0u) << "the idle calls waited for the chooser's answer";
    drag(host->window(), {{84, 80}, {101, 52}});  // node 2, while the chooser is open
    host->idle();
    EXPECT_EQ(host->sentTexts().count("nodes"), 0u) << "the panel took input under the chooser";
    std::ofstream(path("go")).close();
    for (int call = 0; call < 400 && host->sentTexts().count("nodes") == 0; ++call) host->idle(1);
    ASSERT_EQ(host->sentTexts().count("nodes"), 1u);
    EXPECT_EQ("nodes=" + host->sentTexts().at("nodes") + "\n", loaded.out);

    // Closed with a chooser open: the chooser goes with the UI.
    std::filesystem::remove(path("go"));
    std::filesystem::remove(path("asked"));
    drag(host->window(), {{20, 200 + buttonStrip / 2}});
    for (int call = 0; call < 400 && !std::filesystem::exists(path("asked")); ++call) host->idle(1);
    setenv("PATH", oldPath.c_str(), 1);
    pid_t chooser = 0;
    std::ifstream(path("asked")) >> chooser;
    ASSERT_GT(chooser, 0);
    host->close();
    EXPECT_NE(kill(chooser, 0), 0) << "the chooser outlived the UI";
}

// A failed save shows its box before the chooser opens again: the desktop's error box (a stand-in
// zenity that waits to be dismissed), or, where that program cannot show one, a box drawn over the
// panel that a click dismisses.
TEST_F(Lv2UiTest, AFailedSaveShowsItsBoxBeforeTheChooserOpensAgain) {
    std::filesystem::create_directory(path("bin"));
    std::ofstream(path("bin/zenity"))
        << "#!/bin/sh\necho \"$1 $2 $3\" >> '" << path("asked") << "'\n"
        << "if [ \"$1\" = --file-selection ]; then\n"
        << "  [ $(grep -c file-selection '" << path("asked") << "') = 1 ] || exit 1\n"
        << "  printf '%s\\n' '" << path("missing/shape.qv8") << "'; exit 0\nfi\n"
        << "[ -e '" << path("drawn") << "' ] && exit 3\n"
        << "n=0; while [ ! -e '" << path("ok") << "' ] && [ $n -lt 200 ]; do n=$((n+1)); sleep 0.05; done\n";
    std::filesystem::permissions(path("bin/zenity"), std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (path("bin") + ":" + oldPath).c_str(), 1);
    const auto asked = [this] {
        std::vector<std::string> lines;
        std::ifstream in(path("asked"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    const unsigned long parent = client_->createWindow(500, 300);
    for (const bool drawn : {false, true}) {
        SCOPED_TRACE(drawn ? "drawn over the panel" : "the desktop's box");
        std::filesystem::remove(path("asked"));
        std::filesystem::remove(path("ok"));
        if (drawn) std::ofstream(path("drawn")).close();
        auto host = openUi(parent, adsrSession());
        ASSERT_NE(host, nullptr);
        drag(host->window(), {{4 + 60 + 20, 200 + buttonStrip / 2}});  // Save
        for (int call = 0; call < 100 && asked().size() < 2; ++call) host->idle(1);
        host->idle();
        ASSERT_EQ(asked().size(), 2u) << "the chooser, then the box, and no chooser while it is up";
        EXPECT_EQ(asked()[1], "--error --no-markup --title=Error: File not saved");
        if (drawn) {
            const std::vector<uint32_t> pixels = panelPixels(host->window());
            EXPECT_EQ(pixels[100 * 400 + 200], 0xC8D0D4u) << "the box's face in the middle of the panel";
            drag(host->window(), {{200, 100}});
        } else {
            std::ofstream(path("ok")).close();
        }
        for (int call = 0; call < 100 && asked().size() < 3; ++call) host->idle(1);
        ASSERT_EQ(asked().size(), 3u) << "the chooser did not open again after the box";
        EXPECT_EQ(asked()[2].rfind("--file-selection", 0), 0u);
        host->idle();
        host->close();
    }
    setenv("PATH", oldPath.c_str(), 1);
}

// The UI's own notices are wrapped to the panel's width (a second line of text on a narrow panel, none
// on a wide one), and the editor opens when the settings come late, as the notice after 3 s says.
TEST_F(Lv2UiTest, NoticesWrapOnANarrowPanelAndTheEditorOpensWhenTheSettingsComeLate) {
    const unsigned long parent = client_->createWindow(500, 300);
    const auto brightBetween = [this](unsigned long window, int width, int top, int bottom) {
        const std::vector<uint32_t> pixels = client_->pixels(window);
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width; ++x)
                if (((pixels[static_cast<size_t>(y * width + x)] >> 16) & 0xFF) > 0x80) return true;
        return false;
    };
    for (const int width : {400, 150}) {
        UiHost waiting(parent, 44100.0f);
        ASSERT_TRUE(waiting.open());
        client_->resize(waiting.window(), width, 100 + buttonStrip);
        waiting.idle();
        EXPECT_TRUE(brightBetween(waiting.window(), width, 2, 14)) << width << ": the first line";
        EXPECT_EQ(brightBetween(waiting.window(), width, 16, 27), width == 150) << width << ": a second line";
        waiting.close();
    }
    auto host = std::make_unique<UiHost>(parent, 44100.0f);
    ASSERT_TRUE(host->open());
    client_->resize(host->window(), 400, 200 + buttonStrip);
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    host->idle();
    const std::vector<StatePin> session = adsrSession();
    for (uint32_t port : {2u, 3u, 4u}) host->control(port, 0.0f);
    for (const StatePin& pin : session) host->announce(pin);
    host->idle();
    const std::vector<uint32_t> opened = panelPixels(host->window());
    host.reset();
    restoredInModhost(session, "paint opened.png\n");
    EXPECT_EQ(pictureDifference(opened, 400, readPng(path("opened.png"))), "") << "the editor did not open";
}

// A host that destroys its window before it lets the UI go: the UI asks to be closed on its next idle
// call and goes without an X error reaching the host's handler (Xlib's default one ends the process).
TEST_F(Lv2UiTest, AParentDestroyedFirstEndsTheUiQuietly) {
    const unsigned long parent = client_->createWindow(500, 300);
    auto host = openUi(parent, adsrSession());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->idle(), 0);
    client_->destroy(parent);
    XSetErrorHandler(nullptr);  // the default handler: any error now ends the test program
    EXPECT_EQ(host->idle(), 1);
    host->close();
}

// The view the editor keeps in the state goes to the plug-in as the floats it is: a scroll by a drag on
// an empty spot and a zoom by a Shift-drag.
TEST_F(Lv2UiTest, TheViewIsSentAsFloats) {
    const unsigned long parent = client_->createWindow(500, 300);
    auto host = openUi(parent, adsrSession());
    ASSERT_NE(host, nullptr);
    drag(host->window(), {{300, 40}, {290, 40}, {270, 40}});
    host->idle();
    client_->key("Shift_L", true);
    drag(host->window(), {{300, 40}, {310, 40}});  // 1% a pixel
    client_->key("Shift_L", false);
    host->idle();
    const auto sent = host->sentValues();
    host->close();
    const std::pair<const char*, float> expected[] = {{"horiz_scroll_offset", 30.0f}, {"horiz_zoom", 1.1f}};
    for (const auto& [key, value] : expected) {
        ASSERT_EQ(sent.count(key), 1u) << key;
        EXPECT_EQ(sent.at(key).first, LV2_ATOM__Float) << key;
        ASSERT_EQ(sent.at(key).second.size(), sizeof(float)) << key;
        float got = 0.0f;
        std::memcpy(&got, sent.at(key).second.data(), sizeof got);
        EXPECT_EQ(got, value) << key;
    }
}

// The file chooser's answer goes into the editor's 300-byte buffer with its NUL: a path of 299
// characters loads, one of 300 is refused as too long for it, and nothing is written past the buffer.
TEST_F(Lv2UiTest, AChosenPathThatFillsTheBufferLeavesRoomForTheNul) {
    constexpr size_t room = 300;
    std::ofstream(path("save.txt")) << "pin nodes=(0,0)(0.2,10)(3,5)(6,0)(7,0)(8,0)(9,0)(10,0)(11,0)\n"
                                       "dialog shape.qv8\npin Save=1\npin Save=0\n";
    ASSERT_EQ(run({"gui", KORVELLE_PATH, "--script", "save.txt"}).status, 0);
    std::string deep = path("");
    while (deep.size() + 100 < room) {
        deep += std::string(60, 'd') + "/";
        std::filesystem::create_directory(deep);
    }
    const std::string fits = deep + std::string(room - 1 - deep.size() - std::strlen("/shape.qv8"), 'f');
    std::filesystem::path bin = path("bin");
    std::filesystem::create_directory(bin);
    const unsigned long parent = client_->createWindow(500, 300);
    for (const auto& [folder, loads] : {std::pair{fits, true}, std::pair{fits + "x", false}}) {
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(path("shape.qv8"), folder + "/shape.qv8");
        const std::string chosen = folder + "/shape.qv8";
        ASSERT_EQ(chosen.size(), loads ? room - 1 : room);
        std::ofstream(bin / "zenity") << "#!/bin/sh\nprintf '%s\\n' '" << chosen << "'\n";
        std::filesystem::permissions(bin / "zenity", std::filesystem::perms::owner_all);
        auto host = openUi(parent, adsrSession());
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(clickLoad(*host, bin).count("nodes"), loads ? 1u : 0u) << chosen.size() << " characters";
    }
}

}  // namespace
