// A GDI memory context over a top-down DIB section.
#include "gdi_canvas.h"

#include <windows.h>

#include <vector>

#include "errors.h"
#include "gdi_object_ledger.h"
#include "png_file.h"

// Gives a module a GDI memory context whose bitmap memory can be read directly. The constructor
// selects a 32-bit DIB section into the context, png copies its pixels out for encoding, and the
// destructor undoes the selection. Leftover objects are counted through the ledger from a mark
// taken last, after the canvas's own objects exist.
GdiCanvas::GdiCanvas(int32_t width, int32_t height, Trace&, int64_t) : width_(width), height_(height) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) throw RunError("cannot make a GDI device context");
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
        DeleteDC(dc);
        throw RunError("cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                       " GDI picture");
    }
    dc_ = dc;
    bitmap_ = bitmap;
    pixels_ = static_cast<uint32_t*>(bits);
    previous_ = SelectObject(dc, bitmap);
    ledgerMark_ = gdiledger::mark();
}

int GdiCanvas::reportLeftovers() const {
    return gdiledger::aliveSince(ledgerMark_);
}

GdiCanvas::~GdiCanvas() {
    // The bitmap is selected out first, because GDI does not delete a bitmap that is still
    // selected into a context.
    SelectObject(static_cast<HDC>(dc_), static_cast<HGDIOBJ>(previous_));
    DeleteObject(static_cast<HGDIOBJ>(bitmap_));
    DeleteDC(static_cast<HDC>(dc_));
}

std::string GdiCanvas::png() {
    // GDI batches drawing calls, so they are flushed before the memory is read.
    GdiFlush();
    // A 32-bit DIB pixel is 0x00RRGGBB already; the top byte is not part of the colour.
    std::vector<uint32_t> pixels(pixels_,
                                 pixels_ + static_cast<size_t>(width_) * static_cast<size_t>(height_));
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return pngBytes(width_, height_, pixels);
}
