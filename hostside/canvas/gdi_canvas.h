// The device context modhost.exe hands to a GUI object's paint: a memory context of the system's GDI
// over a 32-bit picture, black until drawn on, written out as PNG. The module's Win32 backend draws on it
// with the GDI calls themselves, so they are not traced one by one as on the portable canvas.
#pragma once

#include <cstdint>
#include <string>

#include "trace.h"

class GdiCanvas {
public:
    // A picture of width x height pixels (each 1 to 16384). Raises RunError when GDI cannot make it.
    GdiCanvas(int32_t width, int32_t height, Trace& trace, int64_t clock);
    ~GdiCanvas();
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    // The HDC for GuiPaint.
    void* deviceContext() const { return dc_; }
    std::string png();
    // The GDI objects made since the canvas and not deleted, as far as the ledger knows them (validate
    // notes a module's; elsewhere none are known).
    int reportLeftovers() const;
    static void releaseSharedCaches() {}

private:
    int32_t width_;
    int32_t height_;
    void* dc_ = nullptr;
    void* bitmap_ = nullptr;
    void* previous_ = nullptr;
    uint32_t* pixels_ = nullptr;
    uint64_t ledgerMark_ = 0;
};
