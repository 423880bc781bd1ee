// The Win32 drawing backend: the context GuiPaint hands over is the host's HDC, and every call is the GDI
// call of the same name on it.
#include <windows.h>

#include <cstring>
#include <vector>

#include "drawing.h"

namespace platform {
namespace {

// Forwards drawing calls to GDI, turning portable handles, points and colours into Win32 ones on
// the way in and results back on the way out. fillRect takes its brush as an argument, while a pen
// or font draws only once selectObject has put it into the context. No state is kept here: the
// current position, selected objects and text settings live in the HDC, and an object stays
// allocated until the caller passes it to deleteObject.
HDC hdcOf(DeviceContext dc) {
    return static_cast<HDC>(dc);
}

template <class Handle>
Handle handleOf(DrawObject object) {
    return reinterpret_cast<Handle>(object);
}

DrawObject objectOf(HGDIOBJ handle) {
    return reinterpret_cast<DrawObject>(handle);
}

}  // namespace

DrawObject createSolidBrush(DeviceContext, Colour colour) {
    return objectOf(::CreateSolidBrush(colour));
}

bool fillRect(DeviceContext dc, const Rect& rect, DrawObject brush) {
    const RECT gdiRect{rect.left, rect.top, rect.right, rect.bottom};
    return ::FillRect(hdcOf(dc), &gdiRect, handleOf<HBRUSH>(brush)) != 0;
}

DrawObject createPen(DeviceContext, PenStyle style, int32_t width, Colour colour) {
    return objectOf(::CreatePen(static_cast<int>(style), width, colour));
}

DrawObject createFont(DeviceContext, const char* face, int32_t height) {
    // Only the height and the face are set; GDI picks everything else.
    LOGFONTA font{};
    font.lfHeight = height;
    // The record starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
    // stays terminated: a 40-character face is cut to 31. A null face leaves the name empty.
    if (face != nullptr) std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return objectOf(::CreateFontIndirectA(&font));
}

// Gives back the object selected before, which the caller selects again before deleting its own.
DrawObject selectObject(DeviceContext dc, DrawObject object) {
    return objectOf(::SelectObject(hdcOf(dc), handleOf<HGDIOBJ>(object)));
}

bool deleteObject(DeviceContext, DrawObject object) {
    return ::DeleteObject(handleOf<HGDIOBJ>(object)) != 0;
}

bool moveTo(DeviceContext dc, int32_t x, int32_t y) {
    return ::MoveToEx(hdcOf(dc), x, y, nullptr) != 0;
}

bool lineTo(DeviceContext dc, int32_t x, int32_t y) {
    return ::LineTo(hdcOf(dc), x, y) != 0;
}

bool polyline(DeviceContext dc, const Point* points, int32_t count) {
    if (points == nullptr || count < 0) return false;
    std::vector<POINT> gdiPoints(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) gdiPoints[static_cast<size_t>(i)] = POINT{points[i].x, points[i].y};
    return ::Polyline(hdcOf(dc), gdiPoints.data(), count) != 0;
}

Colour setTextColour(DeviceContext dc, Colour colour) {
    const COLORREF previous = ::SetTextColor(hdcOf(dc), colour);
    // A failed call reads as 0, black, so the result can still be passed back as a colour.
    return previous == CLR_INVALID ? 0 : previous;
}

BackgroundMode setBackgroundMode(DeviceContext dc, BackgroundMode mode) {
    const int previous = ::SetBkMode(hdcOf(dc), static_cast<int>(mode));
    // SetBkMode answers 0 on failure, which comes out as opaque.
    return previous == TRANSPARENT ? BackgroundMode::transparent : BackgroundMode::opaque;
}

uint32_t setTextAlign(DeviceContext dc, uint32_t alignment) {
    const UINT previous = ::SetTextAlign(hdcOf(dc), alignment);
    return previous == GDI_ERROR ? 0 : previous;
}

bool textOut(DeviceContext dc, int32_t x, int32_t y, const char* text, int32_t length) {
    if (text == nullptr || length < 0) return false;
    return ::TextOutA(hdcOf(dc), x, y, text, length) != 0;
}

Size textExtent(DeviceContext dc, const char* text, int32_t length) {
    SIZE size{0, 0};
    if (text == nullptr || length < 0) return {};
    if (::GetTextExtentPoint32A(hdcOf(dc), text, length, &size) == 0) return {};
    return Size{size.cx, size.cy};
}

}  // namespace platform
