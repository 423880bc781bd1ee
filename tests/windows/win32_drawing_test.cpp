// The Win32 drawing backend on a memory device context through real GDI: the rules the portable backend
// keeps too (a line without its last pixel, rectangles without their right and bottom edges,
// SelectObject answering what it replaced), and Korvelle's editor painting its panel into the context.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <map>

#include "drawing.h"
#include "gui_fake_host.h"
#include "pixel_lines.h"
#include "se_abi.h"

namespace {

// A top-down 32-bit picture selected into a memory context, cleared to black.
class MemoryPicture {
public:
    MemoryPicture(int32_t width, int32_t height) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height puts the top row first in memory. At 32 bits a row has no padding, so
        // pixel (x, y) is at y * width + x.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // Stays null if the bitmap cannot be made, which ready() reports. Tests check that before
        // they read a pixel.
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels_ = static_cast<uint32_t*>(bits);
        // The context's first bitmap is kept, because it has to be selected again before ours can
        // be deleted.
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~MemoryPicture() {
        // The order matters: GDI does not delete a bitmap properly while it is selected into a
        // context, so it is taken out first and the context goes last.
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // A copy would own the same handles, and they would be deleted twice.
    MemoryPicture(const MemoryPicture&) = delete;
    MemoryPicture& operator=(const MemoryPicture&) = delete;

    platform::DeviceContext dc() const { return dc_; }
    bool ready() const { return dc_ != nullptr && pixels_ != nullptr; }
    // The pixel as a COLORREF (red in the low byte); the picture holds blue there.
    platform::Colour at(int32_t x, int32_t y) const {
        // GDI may hold drawing calls back in a batch. Reading the bitmap's memory directly needs
        // them finished first.
        GdiFlush();
        const uint32_t bgr = pixels_[y * width_ + x];
        // Swaps the outer bytes and keeps green: a stored 0x112233, red 0x11 and blue 0x33, comes
        // back as 0x332211. The unused top byte is dropped, so colours compare exactly.
        return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    }
    // Colours that do not occur have no entry; looking one up with [] adds it with a count of 0,
    // which the tests rely on.
    std::map<platform::Colour, int> histogram() const {
        std::map<platform::Colour, int> counts;
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x) ++counts[at(x, y)];
        return counts;
    }

private:
    int32_t width_;
    int32_t height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    uint32_t* pixels_ = nullptr;
};

// In COLORREF order, with red in the low byte, to match what at() returns.
constexpr platform::Colour red = 0x0000FF;
constexpr platform::Colour green = 0x00FF00;

TEST(Win32Drawing, RectanglesAndLinesLeaveOutTheirFarEdges) {
    MemoryPicture picture(16, 16);
    ASSERT_TRUE(picture.ready());
    const platform::DeviceContext dc = picture.dc();
    const platform::DrawObject brush = platform::createSolidBrush(dc, red);
    // Covers x from 2 to 5 and y from 3 to 4, 8 pixels. The checks take two opposite corners
    // inside and one pixel beyond each far edge.
    ASSERT_TRUE(platform::fillRect(dc, platform::Rect{2, 3, 6, 5}, brush));
    EXPECT_EQ(picture.at(2, 3), red);
    EXPECT_EQ(picture.at(5, 4), red);
    EXPECT_EQ(picture.at(6, 3), 0u) << "the right edge is outside";
    EXPECT_EQ(picture.at(2, 5), 0u) << "the bottom edge is outside";

    const platform::DrawObject pen = platform::createPen(dc, platform::PenStyle::solid, 1, green);
    const platform::DrawObject original = platform::selectObject(dc, pen);
    EXPECT_NE(original, 0u);
    ASSERT_TRUE(platform::moveTo(dc, 1, 10));
    // From x = 1 to 5 the pixels 1 to 4 are set.
    ASSERT_TRUE(platform::lineTo(dc, 5, 10));
    EXPECT_EQ(picture.at(1, 10), green);
    EXPECT_EQ(picture.at(4, 10), green);
    EXPECT_EQ(picture.at(5, 10), 0u) << "a line leaves out its last pixel";

    // An L of two segments. The corner (8, 4) is left out by the first segment but drawn as the
    // start of the second; only the end of the whole path, (12, 4), stays black.
    const platform::Point points[] = {{8, 1}, {8, 4}, {12, 4}};
    ASSERT_TRUE(platform::polyline(dc, points, 3));
    EXPECT_EQ(picture.at(8, 1), green);
    EXPECT_EQ(picture.at(8, 4), green);
    EXPECT_EQ(picture.at(11, 4), green);
    EXPECT_EQ(picture.at(12, 4), 0u);

    // Selecting the original back also frees the pen, which must not be in the context when it is
    // deleted.
    EXPECT_EQ(platform::selectObject(dc, original), pen) << "SelectObject answers what it replaced";
    EXPECT_TRUE(platform::deleteObject(dc, pen));
    EXPECT_TRUE(platform::deleteObject(dc, brush));
}

// modhost's portable canvas sets the pixels of a line by pixellines::walk; GDI must set the same ones for
// lines in every direction, those with pixels exactly halfway between two included.
TEST(Win32Drawing, LinesHaveThePixelsOfThePortableCanvas) {
    // Lines reach at most 12 pixels from the centre, so they stay between 8 and 32 and the
    // picture's border never clips them. The loops cover 25 by 25 = 625 end points, the line of no
    // length included.
    constexpr int32_t size = 40, centre = 20;
    int mismatches = 0;
    for (int32_t dx = -12; dx <= 12; ++dx) {
        for (int32_t dy = -12; dy <= 12; ++dy) {
            // A fresh black picture for each line, so pixels of the one before cannot hide a
            // difference.
            MemoryPicture picture(size, size);
            ASSERT_TRUE(picture.ready());
            const platform::DeviceContext dc = picture.dc();
            const platform::DrawObject pen = platform::createPen(dc, platform::PenStyle::solid, 1, green);
            const platform::DrawObject original = platform::selectObject(dc, pen);
            platform::moveTo(dc, centre, centre);
            platform::lineTo(dc, centre + dx, centre + dy);
            platform::selectObject(dc, original);
            platform::deleteObject(dc, pen);

            std::vector<bool> expected(size * size, false);
            pixellines::walk(
                centre, centre, centre + dx, centre + dy, size, size,
                [&](int32_t x, int32_t y, int64_t) { expected[static_cast<size_t>(y * size + x)] = true; });
            // Compares every pixel, so a missing one and an extra one both count. The counter
            // rises only on a difference, and only the first five are described, to keep the
            // output short if the two rules diverge widely.
            for (int32_t y = 0; y < size; ++y)
                for (int32_t x = 0; x < size; ++x)
                    if ((picture.at(x, y) == green) != expected[static_cast<size_t>(y * size + x)] &&
                        ++mismatches <= 5)
                        ADD_FAILURE()
                            << "line by (" << dx << ", " << dy << "): pixel (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(Win32Drawing, TextSettingsAnswerTheirPreviousValuesAndArialHasAnExtent) {
    MemoryPicture picture(64, 32);
    ASSERT_TRUE(picture.ready());
    const platform::DeviceContext dc = picture.dc();
    // A new context starts opaque. The second call shows that the first one took effect, as the
    // previous value is now transparent.
    EXPECT_EQ(platform::setBackgroundMode(dc, platform::BackgroundMode::transparent),
              platform::BackgroundMode::opaque);
    EXPECT_EQ(platform::setBackgroundMode(dc, platform::BackgroundMode::transparent),
              platform::BackgroundMode::transparent);
    EXPECT_EQ(platform::setTextColour(dc, green), 0u) << "black by default";
    // Leaves red as the text colour, which the histogram below looks for.
    EXPECT_EQ(platform::setTextColour(dc, red), green);
    EXPECT_EQ(platform::setTextAlign(dc, platform::textAlignLeftTop), platform::textAlignLeftTop);

    const platform::DrawObject font = platform::createFont(dc, "Arial", -12);
    ASSERT_NE(font, 0u);
    const platform::DrawObject original = platform::selectObject(dc, font);
    const platform::Size size = platform::textExtent(dc, "100.0", 5);
    EXPECT_GT(size.cx, 0);
    EXPECT_GT(size.cy, 0);
    EXPECT_TRUE(platform::textOut(dc, 1, 1, "100.0", 5));
    // Counts only pure red; pixels that font smoothing blends with the background are other
    // colours. One full pixel is enough, so the test does not depend on the exact glyph shapes.
    EXPECT_GT(picture.histogram()[red], 0) << "the text is drawn in the text colour";
    platform::selectObject(dc, original);
    platform::deleteObject(dc, font);
}

TEST(Win32Drawing, TheEditorPaintsItsPanelThroughGdi) {
    constexpr int32_t width = 400, height = 200;
    MemoryPicture picture(width, height);
    ASSERT_TRUE(picture.ready());
    GuiFakeHost host;
    // Comes before the nodes are written, so that the shape painted is the one set by this test.
    host.editor().initialise(false);
    // An attack, a decay to a sustain and a release, so that the line leaves the top edge.
    const NodePoint nodes[] = {{0, 100},  {5, 0},    {30, 60},   {65, 100}, {75, 100},
                               {85, 100}, {95, 100}, {105, 100}, {115, 100}};
    std::copy(std::begin(nodes), std::end(nodes), host.editor().shape.nodePoints);
    SEPanelInfo panel{width, height, nullptr};
    SEPlug* plug = host.editor().plug();
    // The device context travels as an integer in the value argument and the panel's size through
    // the pointer. The paint has finished when the call returns, so the picture can be read
    // straight after.
    plug->guiDispatch(plug, SE_GUI_EV_PAINT, 0, reinterpret_cast<intptr_t>(picture.dc()), &panel, 0);

    const GuiModule& editor = host.editor();
    EXPECT_EQ(picture.at(0, 0), editor.backgroundColour);
    // The opposite corner shows that the fill reaches the last column and row, even though
    // rectangles leave out their right and bottom edges.
    EXPECT_EQ(picture.at(width - 1, height - 1), editor.backgroundColour);
    // Not const, because [] may have to add a colour that is absent.
    std::map<platform::Colour, int> colours = picture.histogram();
    EXPECT_GT(colours[editor.lineColour], 0) << "the envelope line";
    EXPECT_GT(colours[editor.nodeColour], 0) << "the node markers";
    // The picture starts black, so a single black pixel would mean a spot the editor did not
    // paint.
    EXPECT_EQ(colours[0], 0) << "the background covers the whole panel";
}

}  // namespace
