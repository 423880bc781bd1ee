// GDI's drawing rules on a cairo RGB surface: pixels set directly for rectangles and one-pixel lines (no
// antialiasing, the last pixel left out, dash patterns), cairo's text for fonts, PNG out.
#include "cairo_canvas.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "errors.h"
#include "json.h"
#include "pixel_lines.h"

namespace {

// Draws a module's GDI-style calls into a cairo image and encodes the image as PNG. The
// constructor fills a table of static functions whose context pointer leads each call back to its
// canvas, where the call is traced and handles are looked up in one map. Rectangles and lines
// write straight into the surface's memory while text goes through cairo, so the surface is marked
// dirty before cairo uses it and flushed after cairo has drawn. Selected objects, position, text
// settings and dash step carry over between calls.
constexpr SEDrawObject stockPen = 1;    // black, solid
constexpr SEDrawObject stockBrush = 2;  // white
constexpr SEDrawObject stockFont = 3;   // the host's default font
// New handles start above the three stock ones, so a created object cannot overwrite a stock entry
// in the map.
constexpr SEDrawObject firstHandle = 16;
constexpr uint32_t white = 0xFFFFFF;
constexpr int32_t defaultFontHeight = 16;
constexpr int32_t maxSide = 16384;

std::string colourText(uint32_t colour) {
    // The longest text is 0x, eight digits and the terminator, 11 characters, because a colour is
    // traced with its top byte still in place.
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", colour);
    return text;
}

std::string styleName(int32_t style) {
    switch (style) {
        case SE_PEN_SOLID:
            return "solid";
        case SE_PEN_DOT:
            return "dot";
        case SE_PEN_DASH_DOT:
            return "dashDot";
        default:
            // An unknown style is traced as its number; patternOn draws it solid.
            return std::to_string(style);
    }
}

// Whether step `i` of a line drawn with `style` is on: dot 3 on 3 off; dash-dot 9 on, 6 off, 3 on, 6 off.
bool patternOn(int32_t style, int64_t i) {
    switch (style) {
        case SE_PEN_DOT:
            return i % 6 < 3;
        case SE_PEN_DASH_DOT: {
            // The pattern repeats every 24 steps. Step 40 has phase 16, inside the short dash at
            // 15 to 17, so it is on; step 36 has phase 12 and is off.
            const int64_t phase = i % 24;
            return phase < 9 || (phase >= 15 && phase < 18);
        }
        default:
            return true;
    }
}

// Fonts: Arial is drawn with Liberation Sans, which has the same metrics.
std::string cairoFace(const std::string& face) {
    // An empty name comes from a null face in createFont, and System is the face of the stock
    // font; both need a real family here.
    if (face.empty() || face == "Arial" || face == "System") return "Liberation Sans";
    return face;
}

// Module texts are 8-bit: bytes above 127 are taken as Latin-1.
std::string latin1ToUtf8(const char* text, int32_t length) {
    std::string utf8;
    for (int32_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            utf8 += static_cast<char>(byte);
        } else {
            // Two UTF-8 bytes hold the upper two and the lower six bits: 0xE9 becomes 0xC3 0xA9.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

// COLORREF is 0x00BBGGRR; a cairo RGB24 pixel is 0x00RRGGBB in native order.
uint32_t nativePixel(uint32_t colour) {
    // Red and blue change places: 0x0000FF, GDI's pure red, becomes 0xFF0000.
    const uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    return (red << 16) | (green << 8) | blue;
}

// cairo hands over the PNG in pieces, each appended to the string behind the closure. The length
// is passed on because PNG data contains zero bytes.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

CairoCanvas::CairoCanvas(int32_t width, int32_t height, Trace& trace, int64_t clock)
    : width_(width), height_(height), trace_(trace), clock_(clock) {
    // Checked before anything is allocated; the limits also keep the coordinates inside the
    // surface positive and small.
    if (width < 1 || height < 1 || width > maxSide || height > maxSide)
        throw RunError("panel size " + std::to_string(width) + "x" + std::to_string(height) +
                       " out of range");
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_ = cairo_create(surface_);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS ||
        cairo_status(cairo_) != CAIRO_STATUS_SUCCESS)
        throw RunError("cairo cannot make a surface of " + std::to_string(width) + "x" +
                       std::to_string(height));
    cairo_font_options_t* options = cairo_font_options_create();
    // Text antialiasing is a font option, separate from the context's antialiasing set below, so
    // both are switched off to keep glyph edges hard.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cairo_, options);
    cairo_font_options_destroy(options);
    cairo_set_antialias(cairo_, CAIRO_ANTIALIAS_NONE);
    // Pending cairo work has to be finished before setPixel and fill touch the memory directly.
    cairo_surface_flush(surface_);

    table_.magic = SE_DRAW_MAGIC;
    table_.size = sizeof table_;
    // The table points back at this object, so it is usable just as long as the canvas lives;
    // copying is deleted in the class for the same reason.
    table_.context = this;
    table_.createSolidBrush = &CairoCanvas::createSolidBrush;
    table_.fillRect = &CairoCanvas::fillRect;
    table_.createPen = &CairoCanvas::createPen;
    table_.createFont = &CairoCanvas::createFont;
    table_.selectObject = &CairoCanvas::selectObject;
    table_.deleteObject = &CairoCanvas::deleteObject;
    table_.moveTo = &CairoCanvas::moveTo;
    table_.lineTo = &CairoCanvas::lineTo;
    table_.polyline = &CairoCanvas::polyline;
    table_.setTextColor = &CairoCanvas::setTextColor;
    table_.setBkMode = &CairoCanvas::setBkMode;
    table_.setTextAlign = &CairoCanvas::setTextAlign;
    table_.textOut = &CairoCanvas::textOut;
    table_.getTextExtent = &CairoCanvas::getTextExtent;
    // Stock objects are selected from the start, so drawing works before the module selects
    // anything. The stock flag keeps deleteObject from erasing them and reportLeftovers from
    // counting them.
    objects_[stockPen] = Object{Object::pen, 0x000000, SE_PEN_SOLID, {}, 0, true};
    objects_[stockBrush] = Object{Object::brush, white, SE_PEN_SOLID, {}, 0, true};
    objects_[stockFont] = Object{Object::font, 0, SE_PEN_SOLID, "System", defaultFontHeight, true};
    pen_ = stockPen;
    brush_ = stockBrush;
    font_ = stockFont;
    nextHandle_ = firstHandle;
}

CairoCanvas::~CairoCanvas() {
    if (cairo_ != nullptr) cairo_destroy(cairo_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

cairo_surface_t* CairoCanvas::picture() {
    cairo_surface_mark_dirty(surface_);  // pixels were set directly in the surface's memory
    return surface_;
}

std::string CairoCanvas::png() {
    // Tells cairo that the memory changed behind its back, so that the encoder sees the directly
    // written pixels.
    cairo_surface_mark_dirty(surface_);
    std::string bytes;
    if (cairo_surface_write_to_png_stream(surface_, &appendPng, &bytes) != CAIRO_STATUS_SUCCESS)
        throw RunError("cairo cannot encode the picture as PNG");
    return bytes;
}

void CairoCanvas::releaseSharedCaches() {
    // cairo's font caches hold fontconfig objects, so they are dropped before fontconfig itself is
    // shut down.
    cairo_debug_reset_static_data();
    FcFini();
}

int CairoCanvas::reportLeftovers() {
    int left = 0;
    // An object that is still selected counts too, since selection does not delete it. With
    // nothing left over no trace line is written.
    for (const auto& [handle, object] : objects_)
        if (!object.stock) ++left;
    if (left > 0) trace_.line(Trace::Origin::finding, clock_, "draw Leftover").field("objects", left);
    return left;
}

SEDrawObject CairoCanvas::add(const Object& object) {
    // Handles count upwards and are not reused after a deletion, so a stale handle is not found
    // instead of naming a newer object.
    const SEDrawObject handle = nextHandle_++;
    objects_[handle] = object;
    return handle;
}

// Returns a pointer into the map, or null for an unknown handle. Adding other objects leaves the
// pointer valid; erasing this one ends it.
CairoCanvas::Object* CairoCanvas::find(SEDrawObject handle) {
    const auto found = objects_.find(handle);
    return found != objects_.end() ? &found->second : nullptr;
}

void CairoCanvas::setPixel(int32_t x, int32_t y, uint32_t colour) {
    // Pixels outside the surface are dropped here, since the write below has no other bounds
    // check.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // The stride is in bytes, so the row is found on a byte pointer before it is treated as 32-bit
    // pixels.
    unsigned char* row = cairo_image_surface_get_data(surface_) +
                         static_cast<size_t>(y) * cairo_image_surface_get_stride(surface_);
    reinterpret_cast<uint32_t*>(row)[x] = nativePixel(colour);
}

// Right and bottom are exclusive, as in GDI. On a surface 8 wide, left -5 and right 10 are clipped
// to 0 and 8, which fills columns 0 to 7. An empty or inverted rectangle draws nothing.
void CairoCanvas::fill(int64_t left, int64_t top, int64_t right, int64_t bottom, uint32_t colour) {
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, width_);
    bottom = std::min<int64_t>(bottom, height_);
    if (left >= right || top >= bottom) return;
    // Row by row: a window-sized panel is filled on every paint of a drag.
    unsigned char* data = cairo_image_surface_get_data(surface_);
    const auto stride = static_cast<size_t>(cairo_image_surface_get_stride(surface_));
    const uint32_t pixel = nativePixel(colour);
    for (int64_t y = top; y < bottom; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride) + left, right - left,
                    pixel);
}

void CairoCanvas::drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const Object* pen = find(pen_);
    if (pen == nullptr) return;
    // The step count at the line's start is added to each pixel's own step, so a dash pattern
    // continues from the previous line.
    const int64_t start = patternStep_;
    pixellines::walk(x0, y0, x1, y1, width_, height_, [&](int32_t x, int32_t y, int64_t step) {
        if (patternOn(pen->style, start + step))
            setPixel(x, y, pen->colour);
        else if (bkMode_ == SE_BK_OPAQUE)
            setPixel(x, y, white);  // the gaps of a styled pen take the background colour
    });
    // The step advances by the longer axis distance, whether or not the pixels were visible: from
    // (0,0) to (5,2) it grows by 5. The 64-bit differences cannot overflow with 32-bit
    // coordinates.
    patternStep_ = start + std::max(std::abs(int64_t{x1} - x0), std::abs(int64_t{y1} - y0));
}

// Sets the face and size that ascent, measure and cairo_show_text then work with, so it has to run
// before them.
bool CairoCanvas::useFont() {
    const Object* font = find(font_);
    if (font == nullptr) return false;
    cairo_select_font_face(cairo_, cairoFace(font->face).c_str(), CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    // A negative height is a character size without the cell scaling: -12 gives size 12. Zero
    // takes the default of 16, also unscaled.
    double size = font->height < 0 ? -static_cast<double>(font->height) : static_cast<double>(font->height);
    if (font->height == 0) size = defaultFontHeight;
    if (font->height > 0) {
        // A positive height is the cell: ascent plus descent.
        cairo_set_font_size(cairo_, 1.0);
        cairo_font_extents_t unit;
        cairo_font_extents(cairo_, &unit);
        // The guard avoids dividing by zero for a font that reports no extents; the size then
        // stays as given.
        if (unit.ascent + unit.descent > 0) size /= unit.ascent + unit.descent;
    }
    cairo_set_font_size(cairo_, size);
    return true;
}

int32_t CairoCanvas::ascent() {
    cairo_font_extents_t extents;
    cairo_font_extents(cairo_, &extents);
    // Rounded to whole pixels, the same way as in measure, so the baseline and the background box
    // agree.
    return static_cast<int32_t>(std::lround(extents.ascent));
}

SEDrawSize CairoCanvas::measure(const std::string& utf8) {
    cairo_font_extents_t font;
    cairo_font_extents(cairo_, &font);
    cairo_text_extents_t text;
    cairo_text_extents(cairo_, utf8.c_str(), &text);
    // The width is the advance, not the inked area, so trailing spaces count. Ascent and descent
    // are rounded separately, so the height is the rounded ascent that places the baseline plus
    // the rounded descent.
    return SEDrawSize{static_cast<int32_t>(std::lround(text.x_advance)),
                      static_cast<int32_t>(std::lround(font.ascent) + std::lround(font.descent))};
}

SEDrawObject CairoCanvas::createSolidBrush(void* context, uint32_t colour) {
    CairoCanvas& canvas = of(context);
    const SEDrawObject handle =
        canvas.add(Object{Object::brush, colour & 0xFFFFFF, SE_PEN_SOLID, {}, 0, false});
    canvas.line("draw CreateSolidBrush")
        .field("colour", colourText(colour))
        .result(static_cast<int64_t>(handle));
    return handle;
}

int32_t CairoCanvas::fillRect(void* context, const SEDrawRect* rect, SEDrawObject brush) {
    CairoCanvas& canvas = of(context);
    const Object* object = canvas.find(brush);
    Trace::Line line = canvas.line("draw FillRect");
    // The handle must name a brush; a pen or font handle is refused with 0 and nothing is drawn.
    if (rect == nullptr || object == nullptr || object->kind != Object::brush) {
        line.result("refused (no rectangle or no brush)");
        return 0;
    }
    line.field("left", rect->left)
        .field("top", rect->top)
        .field("right", rect->right)
        .field("bottom", rect->bottom);
    line.field("brush", static_cast<int64_t>(brush));
    canvas.fill(rect->left, rect->top, rect->right, rect->bottom, object->colour);
    return 1;
}

SEDrawObject CairoCanvas::createPen(void* context, int32_t style, int32_t width, uint32_t colour) {
    CairoCanvas& canvas = of(context);
    // The width goes to the trace alone: Object has no place for it, and drawLine draws one-pixel
    // lines for every pen.
    const SEDrawObject handle = canvas.add(Object{Object::pen, colour & 0xFFFFFF, style, {}, 0, false});
    canvas.line("draw CreatePen")
        .field("style", styleName(style))
        .field("width", width)
        .field("colour", colourText(colour))
        .result(static_cast<int64_t>(handle));
    return handle;
}

SEDrawObject CairoCanvas::createFont(void* context, const char* face, int32_t height) {
    CairoCanvas& canvas = of(context);
    // The name is copied, so the module's buffer is not needed after the call. The height is
    // stored as given and interpreted by useFont on each use.
    const std::string name = face != nullptr ? face : "";
    const SEDrawObject handle = canvas.add(Object{Object::font, 0, SE_PEN_SOLID, name, height, false});
    canvas.line("draw CreateFont")
        .field("face", jsonString(name))
        .field("height", height)
        .result(static_cast<int64_t>(handle));
    return handle;
}

SEDrawObject CairoCanvas::selectObject(void* context, SEDrawObject object) {
    CairoCanvas& canvas = of(context);
    const Object* found = canvas.find(object);
    Trace::Line line = canvas.line("draw SelectObject");
    line.field("object", static_cast<int64_t>(object));
    if (found == nullptr) {
        line.result("refused (no such object)");
        return 0;
    }
    // The object's kind picks the slot, so selecting a pen leaves the font and brush alone. The
    // previous handle is returned so that the caller can select it again before deleting its own
    // object.
    SEDrawObject* slot = found->kind == Object::pen    ? &canvas.pen_
                         : found->kind == Object::font ? &canvas.font_
                                                       : &canvas.brush_;
    const SEDrawObject previous = *slot;
    *slot = object;
    if (found->kind == Object::pen) canvas.patternStep_ = 0;  // a new pen starts its pattern afresh
    line.result(static_cast<int64_t>(previous));
    return previous;
}

int32_t CairoCanvas::deleteObject(void* context, SEDrawObject object) {
    CairoCanvas& canvas = of(context);
    Trace::Line line = canvas.line("draw DeleteObject");
    line.field("object", static_cast<int64_t>(object));
    const auto found = canvas.objects_.find(object);
    if (found == canvas.objects_.end()) {
        line.result("refused (no such object)");
        return 0;
    }
    if (object == canvas.pen_ || object == canvas.brush_ || object == canvas.font_) {
        // GDI refuses to delete an object still selected into the context.
        line.result("refused (still selected)");
        return 0;
    }
    // A stock object that is not selected reports success but stays in the map, so its handle
    // keeps working.
    if (!found->second.stock) canvas.objects_.erase(found);
    return 1;
}

int32_t CairoCanvas::moveTo(void* context, int32_t x, int32_t y, SEDrawPoint* previous) {
    CairoCanvas& canvas = of(context);
    canvas.line("draw MoveTo").field("x", x).field("y", y);
    // The old position is handed out before it is overwritten; a null pointer means the caller
    // does not want it.
    if (previous != nullptr) *previous = canvas.position_;
    canvas.position_ = {x, y};
    canvas.patternStep_ = 0;
    return 1;
}

int32_t CairoCanvas::lineTo(void* context, int32_t x, int32_t y) {
    CairoCanvas& canvas = of(context);
    canvas.line("draw LineTo").field("x", x).field("y", y);
    canvas.drawLine(canvas.position_.x, canvas.position_.y, x, y);
    // The new position is the end point whose pixel was left out, so a following LineTo starts by
    // drawing it. The dash step is not reset, which lets the pattern run on through a chain of
    // lines.
    canvas.position_ = {x, y};
    return 1;
}

int32_t CairoCanvas::polyline(void* context, const SEDrawPoint* points, int32_t count) {
    CairoCanvas& canvas = of(context);
    Trace::Line line = canvas.line("draw Polyline");
    if (points == nullptr || count < 2) {
        line.result("refused (fewer than two points)");
        return 0;
    }
    std::string list;
    for (int32_t i = 0; i < count; ++i)
        list += (i > 0 ? ";" : "") + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
    line.field("points", list);
    // A polyline neither uses nor moves the current position; its pattern runs on across its corners.
    const int64_t savedStep = canvas.patternStep_;
    canvas.patternStep_ = 0;
    // Each corner is drawn as the first pixel of the next segment; the last point's pixel stays
    // undrawn.
    for (int32_t i = 1; i < count; ++i)
        canvas.drawLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    canvas.patternStep_ = savedStep;
    return 1;
}

uint32_t CairoCanvas::setTextColor(void* context, uint32_t colour) {
    CairoCanvas& canvas = of(context);
    canvas.line("draw SetTextColor").field("colour", colourText(colour));
    // Returns the previous colour so that the caller can restore it.
    const uint32_t previous = canvas.textColour_;
    canvas.textColour_ = colour & 0xFFFFFF;
    return previous;
}

int32_t CairoCanvas::setBkMode(void* context, int32_t mode) {
    CairoCanvas& canvas = of(context);
    Trace::Line line = canvas.line("draw SetBkMode");
    line.field("mode", mode == SE_BK_TRANSPARENT ? "transparent"
                       : mode == SE_BK_OPAQUE    ? "opaque"
                                                 : std::to_string(mode));
    // A refused mode leaves the current one in force. The mode governs both the box behind text
    // and the gaps of styled pens.
    if (mode != SE_BK_TRANSPARENT && mode != SE_BK_OPAQUE) {
        line.result("refused");
        return 0;
    }
    const int32_t previous = canvas.bkMode_;
    canvas.bkMode_ = mode;
    return previous;
}

uint32_t CairoCanvas::setTextAlign(void* context, uint32_t alignment) {
    CairoCanvas& canvas = of(context);
    Trace::Line line = canvas.line("draw SetTextAlign");
    line.field("alignment", static_cast<int64_t>(alignment));
    // Only left-top alignment is drawn; other alignments are noted and drawn as left-top.
    if (alignment != SE_TEXT_ALIGN_LEFT_TOP) line.result("drawn as left-top");
    // The value is kept as passed, even when it is not drawn that way, so the next call returns
    // what the module set.
    const uint32_t previous = canvas.textAlign_;
    canvas.textAlign_ = alignment;
    return previous;
}

int32_t CairoCanvas::textOut(void* context, int32_t x, int32_t y, const char* text, int32_t length) {
    CairoCanvas& canvas = of(context);
    Trace::Line line = canvas.line("draw TextOut");
    if (text == nullptr || length < 0) {
        line.result("refused (no text)");
        return 0;
    }
    const std::string utf8 = latin1ToUtf8(text, length);
    line.field("x", x).field("y", y).field("text", jsonString(utf8));
    if (!canvas.useFont()) return 0;
    // The given y is the top of the text cell, while cairo places text by its baseline: y 10 with
    // an ascent of 14 puts the baseline at 24.
    const int32_t baseline = canvas.ascent();
    if (canvas.bkMode_ == SE_BK_OPAQUE) {
        const SEDrawSize size = canvas.measure(utf8);
        // The box is filled before the text is shown, or it would cover the glyphs. The sums are
        // 64-bit so that a large x or y cannot overflow before clipping.
        canvas.fill(x, y, int64_t{x} + size.cx, int64_t{y} + size.cy, white);
    }
    // The box above and earlier lines bypassed cairo, so it has to be told before it draws over
    // them.
    cairo_surface_mark_dirty(canvas.surface_);
    const uint32_t colour = canvas.textColour_;
    cairo_set_source_rgb(canvas.cairo_, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                         ((colour >> 16) & 0xFF) / 255.0);
    cairo_move_to(canvas.cairo_, x, static_cast<double>(y) + baseline);
    cairo_show_text(canvas.cairo_, utf8.c_str());
    // Completes the text in memory before the next direct pixel write.
    cairo_surface_flush(canvas.surface_);
    return 1;
}

int32_t CairoCanvas::getTextExtent(void* context, const char* text, int32_t length, SEDrawSize* size) {
    CairoCanvas& canvas = of(context);
    Trace::Line line = canvas.line("draw GetTextExtent");
    // The font is set last in this condition, after the arguments have passed, and the measuring
    // below depends on it. The size is the same one textOut uses for its opaque box.
    if (text == nullptr || length < 0 || size == nullptr || !canvas.useFont()) {
        line.result("refused");
        return 0;
    }
    const std::string utf8 = latin1ToUtf8(text, length);
    *size = canvas.measure(utf8);
    line.field("text", jsonString(utf8)).result(std::to_string(size->cx) + "x" + std::to_string(size->cy));
    return 1;
}
