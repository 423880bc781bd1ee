// The editor's panels painted by the Windows build (the module's GDI calls on a memory context, under
// wine) beside this build's portable pictures: every pixel outside the texts is the same, so lines,
// markers and fills have the same places and colours. Texts may differ by the fonts' rasterising. Runs
// when MODHOST_WINDOWS_BUILD names the Windows build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "modhost_fixture.h"
#include "png_pictures.h"

namespace {

struct TextBox {
    int32_t left, top, right, bottom;
};

// Where the portable picture drew text, from its trace: each TextOut's place, grown to the room the
// same text takes in any font of the selected height, and by the few pixels an extent-derived place may
// move.
std::vector<TextBox> textBoxes(const std::vector<std::string>& trace) {
    const std::regex font(R"(draw CreateFont face="[^"]*" height=(-?\d+))");
    const std::regex text(R"(draw TextOut x=(-?\d+) y=(-?\d+) text="((?:[^"\\]|\\.)*)\")");
    std::vector<TextBox> boxes;
    int32_t height = 16;
    for (const std::string& line : trace) {
        std::smatch match;
        if (std::regex_search(line, match, font)) height = std::max(height, std::abs(std::stoi(match[1])));
        if (!std::regex_search(line, match, text)) continue;
        const int32_t x = std::stoi(match[1]), y = std::stoi(match[2]);
        const auto length = static_cast<int32_t>(match[3].length());
        boxes.push_back({x - 8, y - 4, x + length * height + 8, y + 2 * height + 4});
    }
    return boxes;
}

class GdiPicturesTest : public ModhostTest {
protected:
    void SetUp() override {
        ModhostTest::SetUp();
        const char* build = std::getenv("MODHOST_WINDOWS_BUILD");
        if (build == nullptr || *build == '\0')
            GTEST_SKIP() << "MODHOST_WINDOWS_BUILD names no Windows build";
        windowsBuild = build;
        const char* wineProgram = std::getenv("MODHOST_WINE");
        wine = wineProgram != nullptr && *wineProgram != '\0' ? wineProgram : "/usr/lib/wine/wine64";
    }
    std::string windowsBuild;
    std::string wine;
};

TEST_F(GdiPicturesTest, EditorPanelsAgreeOutsideTheirTexts) {
    std::ofstream(path("session.txt"))
        << "paint default.png\n"
           "pin nodes=(0,0)(0.5,10)(3,4)(6.5,0)(7.5,0)(8.5,0)(9.5,0)(10.5,0)(11.5,0)\n"
           "pin End Seg=2\npin Sustain Seg=1\npin Modulated Seg=2\n"
           "paint shaped.png\n"
           "down 120 60 left\nmove 150 40 left\nup 150 40 left\n"
           "paint dragged.png\n"
           "down 200 100 left+shift\nup 200 100 left+shift\n"
           "paint zoomed.png\n";
    const ModhostResult linux =
        run({"gui", KORVELLE_PATH, "--size", "400x200", "--script", "session.txt", "--trace", "trace.txt"});
    ASSERT_EQ(linux.status, 0) << linux.err;
    const std::vector<TextBox> boxes = textBoxes(lines("trace.txt"));
    ASSERT_FALSE(boxes.empty());

    std::ofstream(path("windows-session.txt")) << [&] {
        std::ifstream in(path("session.txt"));
        std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return std::regex_replace(script, std::regex("paint "), "paint windows-");
    }();
    const ModhostResult windows =
        runProgram({wine, windowsBuild + "/bin/modhost.exe", "gui", windowsBuild + "/bin/Korvelle.dll",
                    "--size", "400x200", "--script", "windows-session.txt"},
                   path(""));
    ASSERT_EQ(windows.status, 0) << windows.err;

    for (const char* name : {"default.png", "shaped.png", "dragged.png", "zoomed.png"}) {
        SCOPED_TRACE(name);
        const Picture portable = readPng(path(name));
        const Picture gdi = readPng(path(std::string("windows-") + name));
        ASSERT_EQ(portable.width, 400);
        ASSERT_EQ(gdi.width, portable.width);
        ASSERT_EQ(gdi.height, portable.height);
        int differences = 0, compared = 0;
        for (int32_t y = 0; y < portable.height; ++y) {
            for (int32_t x = 0; x < portable.width; ++x) {
                bool inText = false;
                for (const TextBox& box : boxes)
                    inText = inText || (x >= box.left && x < box.right && y >= box.top && y < box.bottom);
                if (inText) continue;
                ++compared;
                if (portable.colourAt(x, y) != gdi.colourAt(x, y) && ++differences <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): portable " << std::hex
                                  << portable.colourAt(x, y) << ", GDI " << gdi.colourAt(x, y);
            }
        }
        EXPECT_EQ(differences, 0);
        EXPECT_GT(compared, 400 * 200 / 2) << "most of the panel is compared";
    }
}

}  // namespace
