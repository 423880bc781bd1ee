// modhost gui --window in a real X server: the tests start Xvfb, drive the window with real pointer and
// key events through XTest, read its pixels back and compare them with the PNG paintings of the same
// state; the console's printed texts show what the editor did.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <tuple>

#include "modhost_fixture.h"
#include "picture_difference.h"
#include "png_pictures.h"
#include "window_child.h"
#include "x_test_client.h"
#include "xvfb_server.h"
// X's headers define None and Bool as macros, so they come after the test framework's.
#include <X11/X.h>

namespace {

using ::testing::HasSubstr;

const char* const titleSuffix = " - modhost";
const char* const printState =
    "print nodes\nprint EnvParams\nprint End Seg\nprint Sustain Seg\nprint Modulated Seg\n"
    "print Horiz Zoom\nprint Horiz Scroll Offset\n";
constexpr int printedLines = 7;

// The input of a gesture, given once for both ways of making it: pointer and button events in panel
// pixels, and the keys held.
struct Step {
    enum Kind { press, move, release, keyDown, keyUp } kind;
    int x = 0, y = 0;
    unsigned int button = Button1;
    const char* key = nullptr;
};

class WindowTest : public ModhostTest {
protected:
    void SetUp() override {
        ModhostTest::SetUp();
        server_ = std::make_unique<XvfbServer>();
        ASSERT_FALSE(server_->display().empty()) << server_->why();
        client_ = std::make_unique<XTestClient>(server_->display());
        ASSERT_TRUE(client_->connected()) << "cannot connect to " << server_->display();
    }

    // Opens Korvelle's editor in a window and waits until it is shown (the console answers only then).
    std::unique_ptr<ModhostChild> open(const std::vector<std::string>& extra = {"--size", "400x200"}) {
        std::vector<std::string> arguments = {"gui", KORVELLE_PATH, "--window"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        auto child = std::make_unique<ModhostChild>(arguments, path(""), server_->display());
        child->send("print End Seg\n");
        const auto answer = child->readLine();
        EXPECT_EQ(answer, std::optional<std::string>("End Seg=7")) << child->errors();
        window_ = client_->findWindow(titleSuffix);
        EXPECT_NE(window_, 0u) << "no window titled '..." << titleSuffix << "'";
        return child;
    }

    // Sends console lines and collects the `count` lines they print.
    std::string ask(ModhostChild& child, const std::string& lines, int count) {
        child.send(lines);
        std::string answers;
        for (int i = 0; i < count; ++i) {
            const auto line = child.readLine();
            if (!line) break;
            answers += *line + "\n";
        }
        return answers;
    }

    // Makes the gesture with real input on the window.
    void perform(const std::vector<Step>& steps) const {
        const XTestClient::Geometry at = client_->geometry(window_);
        for (const Step& step : steps) {
            switch (step.kind) {
                case Step::press:
                    client_->movePointer(at.x + step.x, at.y + step.y);
                    client_->button(step.button, true);
                    break;
                case Step::move:
                    client_->movePointer(at.x + step.x, at.y + step.y);
                    break;
                case Step::release:
                    client_->movePointer(at.x + step.x, at.y + step.y);
                    client_->button(step.button, false);
                    break;
                case Step::keyDown:
                    client_->key(step.key, true);
                    break;
                case Step::keyUp:
                    client_->key(step.key, false);
                    break;
            }
        }
    }

    // The same gesture as script lines: the key bits held at each event, as Windows reports them.
    static std::string script(const std::vector<Step>& steps) {
        std::string lines;
        bool left = false, right = false, shift = false, ctrl = false;
        for (const Step& step : steps) {
            if (step.kind == Step::keyDown || step.kind == Step::keyUp) {
                const bool down = step.kind == Step::keyDown;
                (std::string(step.key).rfind("Shift", 0) == 0 ? shift : ctrl) = down;
                continue;
            }
            if (step.kind == Step::press) (step.button == Button1 ? left : right) = true;
            if (step.kind == Step::release) (step.button == Button1 ? left : right) = false;
            std::string keys;
            for (const auto& [held, name] :
                 {std::pair{left, "left"}, {right, "right"}, {shift, "shift"}, {ctrl, "ctrl"}})
                if (held) keys += (keys.empty() ? "" : "+") + std::string(name);
            const char* event = step.kind == Step::press ? "down" : step.kind == Step::move ? "move" : "up";
            lines += std::string(event) + " " + std::to_string(step.x) + " " + std::to_string(step.y) +
                     (keys.empty() ? "" : " " + keys) + "\n";
        }
        return lines;
    }

    // modhost gui without a window, on the script; its standard output.
    std::string scripted(const std::string& lines,
                         const std::vector<std::string>& extra = {"--size", "400x200"}) {
        std::ofstream(path("scripted.txt")) << lines;
        std::vector<std::string> arguments = {"gui", KORVELLE_PATH, "--script", "scripted.txt"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const ModhostResult result = run(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }

    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<XTestClient> client_;
    unsigned long window_ = 0;
    std::map<std::string, std::vector<uint32_t>> pixelsAt_;
    std::map<std::string, int> sizes_;
};

// Node 4 of the default shape sits at (160, 200) on a 400 x 200 panel; the drag takes it up and left
// in several steps, and the picture is compared while the node is held (with its readout) and after.
const std::vector<Step> node4Drag = {
    {Step::press, 160, 196}, {Step::move, 155, 183}, {Step::move, 142, 150}, {Step::move, 131, 101}};
const Step node4Release{Step::release, 131, 101};

TEST_F(WindowTest, ARealPointerDragOfNode4ChangesTheTextsAndPixelsAsTheScriptedDrag) {
    const auto child = open();
    perform(node4Drag);
    const std::string held = ask(*child, printState, printedLines);
    const std::vector<uint32_t> heldPixels = client_->pixels(window_);
    perform({node4Release});
    const std::string released = ask(*child, printState, printedLines);
    const std::vector<uint32_t> releasedPixels = client_->pixels(window_);
    child->send("close\n");
    ASSERT_EQ(child->wait(), 0) << child->errors();

    const std::string expected = scripted(script(node4Drag) + printState + "paint held.png\n" +
                                          script({node4Release}) + printState + "paint released.png\n");
    EXPECT_EQ(held + released, expected);
    EXPECT_THAT(held, HasSubstr("(3.27500,4.75000)"))
        << "29 pixels left, 95 up: 7.25 units earlier, level 4.75";
    EXPECT_EQ(pictureDifference(heldPixels, 400, readPng(path("held.png"))), "");
    EXPECT_EQ(pictureDifference(releasedPixels, 400, readPng(path("released.png"))), "");
}

// A fresh window has the size --size gives and the pixels of the PNG painting; without --size it opens
// at the size the editor asks for (SetPanelSize 100 x 60).
TEST_F(WindowTest, AFreshWindowShowsThePngPaintingAtItsFirstSize) {
    for (const auto& [options, width, height] :
         {std::tuple{std::vector<std::string>{"--size", "320x180"}, 320, 180},
          std::tuple{std::vector<std::string>{}, 100, 60}}) {
        const auto child = open(options);
        const XTestClient::Geometry size = client_->geometry(window_);
        EXPECT_EQ(size.width, width);
        EXPECT_EQ(size.height, height);
        const std::vector<uint32_t> pixels = client_->pixels(window_);
        child->send("close\n");
        ASSERT_EQ(child->wait(), 0) << child->errors();
        scripted("paint fresh.png\n", {"--size", std::to_string(width) + "x" + std::to_string(height)});
        EXPECT_EQ(pictureDifference(pixels, width, readPng(path("fresh.png"))), "") << width << "x" << height;
    }
}

// The key bits come from the real modifier and button state: Shift zooms, Ctrl drags finely, the right
// button held with the left scrolls ten times as far, and the status line's fields step.
TEST_F(WindowTest, ModifiersAndButtonsGiveTheScriptedKeyBits) {
    const std::vector<std::vector<Step>> gestures = {
        {{Step::keyDown, 0, 0, Button1, "Control_L"},
         {Step::press, 161, 196},
         {Step::move, 141, 186},
         {Step::release, 141, 186},
         {Step::keyUp, 0, 0, Button1, "Control_L"}},
        {{Step::keyDown, 0, 0, Button1, "Shift_L"},
         {Step::press, 250, 60},
         {Step::move, 260, 60},
         {Step::release, 260, 60},
         {Step::keyUp, 0, 0, Button1, "Shift_L"}},
        // Releasing the right button ends the gesture: the last move is not captured any more.
        {{Step::press, 300, 60},
         {Step::press, 300, 60, Button3},
         {Step::move, 296, 60},
         {Step::release, 296, 60, Button3},
         {Step::move, 290, 60},
         {Step::release, 290, 60}},
        {{Step::press, 60, 180}, {Step::move, 60, 192}, {Step::release, 60, 192}},
    };
    const auto child = open();
    std::string answers, lines;
    for (const auto& gesture : gestures) {
        perform(gesture);
        answers += ask(*child, printState, printedLines);
        lines += script(gesture) + printState;
    }
    const std::vector<uint32_t> pixels = client_->pixels(window_);
    child->send("close\n");
    ASSERT_EQ(child->wait(), 0) << child->errors();
    EXPECT_EQ(answers, scripted(lines + "paint after.png\n"));
    EXPECT_THAT(answers, HasSubstr("Horiz Zoom=1.1\n"));
    EXPECT_THAT(answers, HasSubstr("(3.95000,0.05000)")) << "a tenth of 20 pixels left and 10 up";
    EXPECT_THAT(answers, HasSubstr("Horiz Scroll Offset=40\n")) << "4 pixels with the right button held";
    EXPECT_THAT(answers, HasSubstr("End Seg=4\n")) << "12 pixels down: three steps";
    EXPECT_EQ(pictureDifference(pixels, 400, readPng(path("after.png"))), "");
}

// The panel follows the window: a resize to 1 x 1, to 10,000 pixels wide and back leaves a window that
// still answers and shows the PNG painting of its new size.
TEST_F(WindowTest, ResizesFromOnePixelToTenThousandKeepTheWindowExact) {
    const auto child = open();
    for (const auto& [width, height] : {std::pair{1, 1}, {10000, 200}, {300, 150}}) {
        client_->resize(window_, width, height);
        EXPECT_EQ(ask(*child, "print End Seg\n", 1), "End Seg=7\n") << width << "x" << height;
        const std::string name = std::to_string(width) + ".png";
        // The answer shows the paint ran before the next resize reaches the window.
        EXPECT_EQ(ask(*child, "paint " + name + "\nprint End Seg\n", 1), "End Seg=7\n");
        pixelsAt_[name] = client_->pixels(window_);
        sizes_[name] = width;
    }
    child->send("close\n");
    ASSERT_EQ(child->wait(), 0) << child->errors();
    for (const auto& [name, pixels] : pixelsAt_)
        EXPECT_EQ(pictureDifference(pixels, sizes_[name], readPng(path(name))), "") << name;
}

// The r key makes a take of the current shape, the same samples as the take event of a script.
TEST_F(WindowTest, TheRKeyWritesATakeOfTheCurrentShape) {
    const auto child =
        open({"--size", "400x200", "--take", "key.wav", "--take-hold", "0.5", "--take-release", "0.5"});
    perform(node4Drag);
    perform({node4Release});
    client_->key("r", true);
    client_->key("r", false);
    child->send("close\n");
    ASSERT_EQ(child->wait(), 0) << child->errors();
    EXPECT_THAT(child->errors(), HasSubstr("wrote the take 'key.wav' (44100 samples)"));
    scripted(script(node4Drag) + script({node4Release}) + "take scripted.wav\n",
             {"--size", "400x200", "--take-hold", "0.5", "--take-release", "0.5"});
    const WavData key = wav("key.wav"), expected = wav("scripted.wav");
    ASSERT_EQ(key.channels.size(), 1u);
    EXPECT_EQ(key.channels, expected.channels);
    EXPECT_GT(*std::max_element(key.channels[0].begin(), key.channels[0].end()), 0.4f)
        << "the gate rose and the envelope reached most of node 4's level";
}

// Ctrl+Z after two drags gives back the first shape, and the audio object plays it (the r key's take);
// Ctrl+Y and Ctrl+Shift+Z redo, as the script's lines do.
TEST_F(WindowTest, CtrlZUndoesADragAndTheTakePlaysTheShapeBefore) {
    const auto child =
        open({"--size", "400x200", "--take", "key.wav", "--take-hold", "0.5", "--take-release", "0.5"});
    const std::vector<Step> secondDrag = {{Step::press, 131, 101}, {Step::move, 200, 60}, {Step::release, 200, 60}};
    const auto keys = [this](bool shift, const char* key) {
        std::vector<Step> steps = {{Step::keyDown, 0, 0, Button1, "Control_L"}};
        if (shift) steps.push_back({Step::keyDown, 0, 0, Button1, "Shift_L"});
        steps.push_back({Step::keyDown, 0, 0, Button1, key});
        steps.push_back({Step::keyUp, 0, 0, Button1, key});
        if (shift) steps.push_back({Step::keyUp, 0, 0, Button1, "Shift_L"});
        steps.push_back({Step::keyUp, 0, 0, Button1, "Control_L"});
        perform(steps);
    };
    perform(node4Drag);
    perform({node4Release});
    perform(secondDrag);
    keys(false, "z");
    std::string answers = ask(*child, "print nodes\n", 1);
    client_->key("r", true);
    client_->key("r", false);
    keys(false, "y");
    answers += ask(*child, "print nodes\nundo\n", 1);
    keys(true, "z");
    answers += ask(*child, "print nodes\n", 1);
    child->send("close\n");
    ASSERT_EQ(child->wait(), 0) << child->errors();

    const std::string first = scripted(script(node4Drag) + script({node4Release}) + "print nodes\n" +
                                       "take scripted.wav\n",
                                       {"--size", "400x200", "--take-hold", "0.5", "--take-release", "0.5"});
    const std::string second = scripted(script(node4Drag) + script({node4Release}) + script(secondDrag) +
                                        "print nodes\n");
    ASSERT_NE(first, second);
    EXPECT_EQ(answers, first + second + second);
    EXPECT_EQ(wav("key.wav").channels, wav("scripted.wav").channels);
}

// Closing the window in the middle of a drag ends the session normally; the shape the drag made had
// already gone to the pins, as the trace shows.
TEST_F(WindowTest, ClosingTheWindowDuringADragKeepsTheShape) {
    const auto child = open({"--size", "400x200", "--trace", "trace.txt"});
    perform(node4Drag);
    const std::string held = ask(*child, "print nodes\n", 1);
    client_->askToClose(window_);
    EXPECT_EQ(child->wait(), 0) << child->errors();
    client_->button(Button1, false);  // the release reaches no window any more
    std::string lastNodes;
    for (const std::string& line : lines("trace.txt"))
        if (line.find("gui SetPinText pin=10 ") != std::string::npos) lastNodes = line;
    const std::string text = held.substr(held.find('=') + 1, held.size() - held.find('=') - 2);
    EXPECT_THAT(lastNodes, HasSubstr(text));
    EXPECT_EQ(client_->findWindow(titleSuffix), 0u);
}

// A window destroyed by another client ends the session; the events still queued for it are dropped.
TEST_F(WindowTest, AWindowDestroyedByAnotherClientEndsTheSession) {
    const auto child = open({"--size", "400x200", "-o", "out.wav"});
    perform(node4Drag);
    client_->destroy(window_);
    perform({node4Release});
    EXPECT_EQ(child->wait(), 0) << child->errors();
}

// A display that goes away ends the session with one line and status 1; what it made is written.
TEST_F(WindowTest, ADisplayThatGoesAwayEndsTheSessionAndKeepsItsFiles) {
    const auto child = open();
    EXPECT_EQ(ask(*child, "paint before.png\nprint End Seg\n", 1), "End Seg=7\n");
    client_.reset();  // the test's own connection would end the test program with the server
    server_->kill();
    EXPECT_EQ(child->wait(), 1);
    EXPECT_EQ(child->errors(), "modhost: the X display went away; the session ends\n");
    EXPECT_EQ(readPng(path("before.png")).width, 400);
}

// A bad console line is reported in one line and skipped; the session goes on.
TEST_F(WindowTest, TheConsoleReportsABadLineAndGoesOn) {
    const auto child = open();
    EXPECT_EQ(ask(*child, "bogus 1 2\nrender 10\ndown 1 x\nprint End Seg\n", 1), "End Seg=7\n");
    child->send("close\n");
    ASSERT_EQ(child->wait(), 0) << child->errors();
    EXPECT_EQ(child->errors(),
              "modhost: console line 2: unknown event 'bogus' (down, move, up, pin, paint, render, print, "
              "dialog, take, undo, redo, close)\n"
              "modhost: console line 3: 'render' needs -o OUT.wav\n"
              "modhost: console line 4: y 'x' is not a pixel coordinate\n");
}

// Inside a window of another client, as a plug-in host embeds a UI: the same pixels and the same edits
// by the real pointer; the host destroying its window ends the session.
TEST_F(WindowTest, InsideAParentWindowItEditsAsOnItsOwnUntilTheParentGoes) {
    const unsigned long parent = client_->createWindow(600, 400);
    char id[24];
    std::snprintf(id, sizeof id, "0x%lx", parent);
    auto child = std::make_unique<ModhostChild>(
        std::vector<std::string>{"gui", KORVELLE_PATH, "--window", "--parent", id, "--size", "400x200"},
        path(""), server_->display());
    EXPECT_EQ(ask(*child, "print End Seg\n", 1), "End Seg=7\n") << child->errors();
    const std::vector<unsigned long> inside = client_->children(parent);
    ASSERT_EQ(inside.size(), 1u);
    window_ = inside.front();
    perform(node4Drag);
    perform({node4Release});
    const std::string answers = ask(*child, printState, printedLines);
    const std::vector<uint32_t> pixels = client_->pixels(window_);
    client_->destroy(parent);
    EXPECT_EQ(child->wait(), 0) << child->errors();
    EXPECT_EQ(answers,
              scripted(script(node4Drag) + script({node4Release}) + printState + "paint embedded.png\n"));
    EXPECT_EQ(pictureDifference(pixels, 400, readPng(path("embedded.png"))), "");
}

TEST_F(WindowTest, AParentThatIsNoWindowIsRefused) {
    ModhostChild child({"gui", KORVELLE_PATH, "--window", "--parent", "0x1fffffff"}, path(""),
                       server_->display());
    EXPECT_EQ(child.wait(), 2);
    EXPECT_EQ(child.errors(), "modhost: --parent: there is no window 0x1fffffff on the display\n");
}

// The editor's Load opens the desktop's file chooser (here a stand-in zenity that answers from a file
// and notes its command line); without any chooser the dialog is cancelled at once, with a note.
TEST_F(WindowTest, LoadOpensTheDesktopFileChooserAndAMissingOneCancels) {
    const std::string saveShape =
        "pin nodes=(0,0)(0.1,10)(2.1,6)(6.1,0)(7,0)(8,0)(9,0)(10,0)(11,0)\npin End Seg=2\n"
        "dialog shape.qv8\npin Save=1\npin Save=0\n";
    scripted(saveShape);
    const std::string loadLines = "pin Load=1\npin Load=0\nprint nodes\nprint End Seg\n";
    const std::string loaded = scripted("dialog shape.qv8\n" + loadLines);
    EXPECT_THAT(loaded, HasSubstr("End Seg=2\n"));

    std::filesystem::create_directory(path("bin"));
    // Shell built-ins only: the stand-in runs with nothing else on its PATH.
    std::ofstream(path("bin/zenity"))
        << "#!/bin/sh\nprintf '%s\\n' \"$@\" > chooser-arguments\n"
           "read -r answer < chooser-answer || exit 1\nprintf '%s\\n' \"$answer\"\n";
    std::filesystem::permissions(path("bin/zenity"), std::filesystem::perms::owner_all);
    std::ofstream(path("chooser-answer")) << path("shape.qv8") << "\n";
    std::filesystem::create_directory(path("empty"));
    for (const std::string& folder : {path("bin"), path("empty")}) {
        std::vector<std::string> arguments = {"gui", KORVELLE_PATH, "--window", "--size", "400x200"};
        auto child = std::make_unique<ModhostChild>(
            arguments, path(""), server_->display(),
            std::vector<std::pair<std::string, std::string>>{{"PATH", folder}});
        const std::string answers = ask(*child, loadLines, 2);
        child->send("close\n");
        EXPECT_EQ(child->wait(), 0) << child->errors();
        if (folder == path("bin")) {
            EXPECT_EQ(answers, loaded);
            std::ifstream in(path("chooser-arguments"));
            std::vector<std::string> words;
            for (std::string word; std::getline(in, word);) words.push_back(word);
            EXPECT_THAT(words, ::testing::Contains("--file-selection"));
            EXPECT_THAT(words, ::testing::Contains("--filename=" + path("Envelope001.qv8")));
            EXPECT_THAT(words, ::testing::Contains(::testing::StartsWith("--file-filter=")));
        } else {
            EXPECT_THAT(answers, HasSubstr("End Seg=7\n")) << "nothing was loaded";
            EXPECT_THAT(child->errors(), HasSubstr("no file chooser is installed (zenity or kdialog)"));
        }
    }
}

using WindowWithoutDisplay = ModhostTest;

TEST_F(WindowWithoutDisplay, WindowAndTakeOptionsAreCheckedFirst) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--parent", "0x400001"}, "modhost: --parent needs --window\n"},
        {{"--display", ":0"}, "modhost: --display needs --window\n"},
        {{"--window", "--parent", "window"},
         "modhost: --parent: 'window' is not an X window id (as in 0x1e00003)\n"},
        {{"--window", "--parent", "0"}, "modhost: --parent: '0' is not an X window id (as in 0x1e00003)\n"},
        {{"--take-hold", "-1"}, "modhost: --take-hold: '-1' is not a number of seconds from 0 to 3600\n"},
        {{"--take-release", "nan"},
         "modhost: --take-release: 'nan' is not a number of seconds from 0 to 3600\n"},
        {{"--take="}, "modhost: --take: name a file\n"},
    };
    for (const auto& [extra, message] : cases) {
        std::vector<std::string> arguments = {"gui", KORVELLE_PATH};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const ModhostResult result = run(arguments);
        EXPECT_EQ(result.status, 2) << message;
        EXPECT_EQ(result.err, message);
    }
    EXPECT_TRUE(folderContents().empty());
}

TEST_F(WindowWithoutDisplay, SaysSoInOneLineWithStatusTwo) {
    for (const char* display : {":999999", ""}) {
        ModhostChild child({"gui", KORVELLE_PATH, "--window", "-o", "out.wav"}, path(""), display);
        EXPECT_EQ(child.wait(), 2) << display;
        EXPECT_THAT(child.errors(),
                    ::testing::MatchesRegex("modhost: no X display is reachable \\(DISPLAY=[^\n]*\\)\n"));
    }
    EXPECT_TRUE(folderContents().empty()) << "nothing is written";
}

}  // namespace
