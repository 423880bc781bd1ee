// The drawing table a host hands to a GUI object's paint: GDI's rules on a cairo image surface, with
// every call traced, written out as PNG.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "se_abi.h"
#include "trace.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

class CairoCanvas {
public:
    // A surface of width x height pixels (each 1 to 16384), black until drawn on. Raises RunError when
    // cairo cannot make it.
    CairoCanvas(int32_t width, int32_t height, Trace& trace, int64_t clock);
    ~CairoCanvas();
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    SEDrawingTable* table() { return &table_; }
    // What GuiPaint hands over: the drawing table.
    void* deviceContext() { return &table_; }
    // The picture as PNG bytes; raises RunError when cairo cannot encode it.
    std::string png();
    // The picture as a cairo RGB24 image surface, the same pixels png() encodes, for a window to show.
    // It stays owned by the canvas.
    cairo_surface_t* picture();
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // Reports in the trace what the module left behind: objects not deleted. Returns their count.
    int reportLeftovers();
    // Frees the font caches cairo and fontconfig keep for the process; call once no canvas is left.
    static void releaseSharedCaches();

private:
    struct Object {
        enum Kind { pen, brush, font } kind;
        uint32_t colour = 0;
        int32_t style = SE_PEN_SOLID;
        std::string face;
        int32_t height = 0;
        bool stock = false;
    };

    static CairoCanvas& of(void* context) { return *static_cast<CairoCanvas*>(context); }
    SEDrawObject add(const Object& object);
    Object* find(SEDrawObject handle);
    void setPixel(int32_t x, int32_t y, uint32_t colour);
    void fill(int64_t left, int64_t top, int64_t right, int64_t bottom, uint32_t colour);
    // One line with the selected pen, continuing its dash pattern; the end pixel is left out.
    void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // Selects the font into the cairo context; false when no font is selected.
    bool useFont();
    int32_t ascent();
    SEDrawSize measure(const std::string& utf8);
    Trace::Line line(const char* name) { return trace_.line(Trace::Origin::module, clock_, name); }

    static SEDrawObject createSolidBrush(void* context, uint32_t colour);
    static int32_t fillRect(void* context, const SEDrawRect* rect, SEDrawObject brush);
    static SEDrawObject createPen(void* context, int32_t style, int32_t width, uint32_t colour);
    static SEDrawObject createFont(void* context, const char* face, int32_t height);
    static SEDrawObject selectObject(void* context, SEDrawObject object);
    static int32_t deleteObject(void* context, SEDrawObject object);
    static int32_t moveTo(void* context, int32_t x, int32_t y, SEDrawPoint* previous);
    static int32_t lineTo(void* context, int32_t x, int32_t y);
    static int32_t polyline(void* context, const SEDrawPoint* points, int32_t count);
    static uint32_t setTextColor(void* context, uint32_t colour);
    static int32_t setBkMode(void* context, int32_t mode);
    static uint32_t setTextAlign(void* context, uint32_t alignment);
    static int32_t textOut(void* context, int32_t x, int32_t y, const char* text, int32_t length);
    static int32_t getTextExtent(void* context, const char* text, int32_t length, SEDrawSize* size);

    int32_t width_;
    int32_t height_;
    Trace& trace_;
    int64_t clock_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cairo_ = nullptr;
    SEDrawingTable table_{};
    std::map<SEDrawObject, Object> objects_;
    SEDrawObject nextHandle_ = 1;
    SEDrawObject pen_ = 0;
    SEDrawObject brush_ = 0;
    SEDrawObject font_ = 0;
    SEDrawPoint position_{0, 0};
    int64_t patternStep_ = 0;  // pixels of the dash pattern used since the last moveTo or pen selection
    uint32_t textColour_ = 0x000000;
    int32_t bkMode_ = SE_BK_OPAQUE;
    uint32_t textAlign_ = SE_TEXT_ALIGN_LEFT_TOP;
};
