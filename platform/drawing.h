// Drawing on the device context a GUI object gets with GuiPaint, in the terms of the Windows calls.
#pragma once

#include <cstdint>

namespace platform {

// What GuiPaint hands over: in the portable backend a pointer to the host's SEDrawingTable.
using DeviceContext = void*;
// A pen, brush or font made by the host; 0 is none (a failed creation).
using DrawObject = uintptr_t;
// A Windows COLORREF: red in bits 0 to 7, green 8 to 15, blue 16 to 23.
using Colour = uint32_t;

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};
// Right and bottom edges are outside the rectangle.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
struct Size {
    int32_t cx = 0;
    int32_t cy = 0;
};

enum class PenStyle : int32_t { solid = 0, dot = 2, dashDot = 3 };
enum class BackgroundMode : int32_t { transparent = 1, opaque = 2 };
constexpr uint32_t textAlignLeftTop = 0;

// Each call does nothing (and answers 0 or an empty size) on a context that is not a drawing table.
DrawObject createSolidBrush(DeviceContext dc, Colour colour);
bool fillRect(DeviceContext dc, const Rect& rect, DrawObject brush);
DrawObject createPen(DeviceContext dc, PenStyle style, int32_t width, Colour colour);
// height < 0: character height in pixels, as a Windows font with only its height set.
DrawObject createFont(DeviceContext dc, const char* face, int32_t height);
// Returns the object of the same type that was selected before.
DrawObject selectObject(DeviceContext dc, DrawObject object);
bool deleteObject(DeviceContext dc, DrawObject object);
bool moveTo(DeviceContext dc, int32_t x, int32_t y);
// A line from the current position to (x, y), without the pixel at (x, y); (x, y) becomes current.
bool lineTo(DeviceContext dc, int32_t x, int32_t y);
// Lines through the points, each without its last pixel; the current position is neither used nor moved.
bool polyline(DeviceContext dc, const Point* points, int32_t count);
Colour setTextColour(DeviceContext dc, Colour colour);
BackgroundMode setBackgroundMode(DeviceContext dc, BackgroundMode mode);
uint32_t setTextAlign(DeviceContext dc, uint32_t alignment);
bool textOut(DeviceContext dc, int32_t x, int32_t y, const char* text, int32_t length);
Size textExtent(DeviceContext dc, const char* text, int32_t length);

}  // namespace platform
