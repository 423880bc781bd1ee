// The recording drawing table's functions.
#include "recording_canvas.h"

#include <cstdio>

namespace {

// Stands in for a drawing table: each static function finds its canvas through the context
// pointer, appends one line to the log and answers with the previous value, a handle or a success
// code. Nothing is rasterised. Objects live in a map by handle, while three slots hold the
// selected pen, font and brush. Drawing functions resolve the selected handle into words at the
// moment of the call, so selecting or deleting later does not alter lines already logged.
constexpr SEDrawObject stockPen = 100;
constexpr SEDrawObject stockFont = 101;
constexpr SEDrawObject stockBrush = 102;

// Unlisted styles keep their number, so style 7 would read "style7" and still be told apart in the
// log.
std::string styleText(int32_t style) {
    switch (style) {
        case SE_PEN_SOLID:
            return "solid";
        case SE_PEN_DOT:
            return "dot";
        case SE_PEN_DASH_DOT:
            return "dashDot";
        default:
            return "style" + std::to_string(style);
    }
}

}  // namespace

// Pads to at least six hex digits, so 0x8C becomes "0x00008C". A value above 0xFFFFFF prints seven
// or eight digits, which still fit the buffer with the terminator.
std::string colourText(uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", colour);
    return text;
}

RecordingCanvas::RecordingCanvas() {
    table_.magic = SE_DRAW_MAGIC;
    table_.size = sizeof table_;
    // The functions are static and get their canvas back by casting this pointer, so it must be
    // the canvas itself.
    table_.context = this;
    table_.createSolidBrush = &RecordingCanvas::createSolidBrush;
    table_.fillRect = &RecordingCanvas::fillRect;
    table_.createPen = &RecordingCanvas::createPen;
    table_.createFont = &RecordingCanvas::createFont;
    table_.selectObject = &RecordingCanvas::selectObject;
    table_.deleteObject = &RecordingCanvas::deleteObject;
    table_.moveTo = &RecordingCanvas::moveTo;
    table_.lineTo = &RecordingCanvas::lineTo;
    table_.polyline = &RecordingCanvas::polyline;
    table_.setTextColor = &RecordingCanvas::setTextColor;
    table_.setBkMode = &RecordingCanvas::setBkMode;
    table_.setTextAlign = &RecordingCanvas::setTextAlign;
    table_.textOut = &RecordingCanvas::textOut;
    table_.getTextExtent = &RecordingCanvas::getTextExtent;
    // The stock flag keeps these three out of liveObjects() and stops deleteObject() from erasing
    // them.
    objects_[stockPen] = Object{Object::pen, "stockPen", 0, true};
    objects_[stockFont] = Object{Object::font, "stockFont", 0, true};
    objects_[stockBrush] = Object{Object::brush, "stockBrush", 0, true};
    // With the stock objects selected from the start, the first selection of a new pen returns
    // 100, a handle that can be selected again to restore the state.
    pen_ = stockPen;
    font_ = stockFont;
    brush_ = stockBrush;
}

std::vector<std::string> RecordingCanvas::linesStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    // rfind from position 0 matches only at the start of the line. The prefix "text" also finds
    // "textColour" and "textAlign" lines; "text " with its space finds drawn texts only. An empty
    // prefix returns the whole log.
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

int RecordingCanvas::liveObjects() const {
    int live = 0;
    for (const auto& [handle, object] : objects_)
        if (!object.stock) ++live;
    return live;
}

// Handles count up from 1 and are not reused after a deletion, which leaves 0 free as
// selectObject()'s failure answer.
SEDrawObject RecordingCanvas::add(Object object) {
    const SEDrawObject handle = nextHandle_++;
    objects_[handle] = std::move(object);
    return handle;
}

std::string RecordingCanvas::penText() const {
    const auto found = objects_.find(pen_);
    return found != objects_.end() ? found->second.description : "deleted pen";
}

SEDrawObject RecordingCanvas::createSolidBrush(void* context, uint32_t colour) {
    RecordingCanvas& canvas = of(context);
    const SEDrawObject handle = canvas.add(Object{Object::brush, colourText(colour), colour, false});
    canvas.log.push_back("brush " + colourText(colour) + " -> " + std::to_string(handle));
    return handle;
}

// Uses the brush passed in, not the selected one. An unknown handle is logged as such and the call
// still returns 1.
int32_t RecordingCanvas::fillRect(void* context, const SEDrawRect* rect, SEDrawObject brush) {
    RecordingCanvas& canvas = of(context);
    const auto found = canvas.objects_.find(brush);
    canvas.log.push_back("fillRect " + std::to_string(rect->left) + " " + std::to_string(rect->top) + " " +
                         std::to_string(rect->right) + " " + std::to_string(rect->bottom) + " brush " +
                         (found != canvas.objects_.end() ? found->second.description : "unknown"));
    return 1;
}

SEDrawObject RecordingCanvas::createPen(void* context, int32_t style, int32_t width, uint32_t colour) {
    RecordingCanvas& canvas = of(context);
    std::string description = styleText(style) + " " + colourText(colour);
    // The usual width of 1 is left out: width 2 gives "solid 0x567DF3 width 2", width 1 just
    // "solid 0x567DF3".
    if (width != 1) description += " width " + std::to_string(width);
    const SEDrawObject handle = canvas.add(Object{Object::pen, description, colour, false});
    canvas.log.push_back("pen " + description + " -> " + std::to_string(handle));
    return handle;
}

SEDrawObject RecordingCanvas::createFont(void* context, const char* face, int32_t height) {
    RecordingCanvas& canvas = of(context);
    const std::string description = std::string(face) + " " + std::to_string(height);
    const SEDrawObject handle = canvas.add(Object{Object::font, description, 0, false});
    canvas.log.push_back("font " + description + " -> " + std::to_string(handle));
    return handle;
}

SEDrawObject RecordingCanvas::selectObject(void* context, SEDrawObject object) {
    RecordingCanvas& canvas = of(context);
    const auto found = canvas.objects_.find(object);
    // An unknown handle leaves all three selections as they were.
    if (found == canvas.objects_.end()) {
        canvas.log.push_back("select " + std::to_string(object) + " (unknown)");
        return 0;
    }
    // The object's own kind picks the slot, so selecting a font never displaces the pen.
    SEDrawObject* slot = found->second.kind == Object::pen    ? &canvas.pen_
                         : found->second.kind == Object::font ? &canvas.font_
                                                              : &canvas.brush_;
    const SEDrawObject previous = *slot;
    *slot = object;
    canvas.log.push_back("select " + std::to_string(object) + " -> " + std::to_string(previous));
    return previous;
}

int32_t RecordingCanvas::deleteObject(void* context, SEDrawObject object) {
    RecordingCanvas& canvas = of(context);
    // Logged before the checks, so refused deletions show up in the log too.
    canvas.log.push_back("delete " + std::to_string(object));
    const auto found = canvas.objects_.find(object);
    if (found == canvas.objects_.end()) return 0;
    // A selected object is counted and kept, so its handle stays valid for drawing. The caller has
    // to select another object of that kind first, then delete.
    if (object == canvas.pen_ || object == canvas.font_ || object == canvas.brush_) {
        ++canvas.deletedWhileSelected;
        return 0;
    }
    if (!found->second.stock) canvas.objects_.erase(found);
    return 1;
}

int32_t RecordingCanvas::moveTo(void* context, int32_t x, int32_t y, SEDrawPoint* previous) {
    RecordingCanvas& canvas = of(context);
    // The old position must be handed out before it is overwritten; null means the caller does not
    // want it.
    if (previous != nullptr) *previous = canvas.position_;
    canvas.position_ = {x, y};
    canvas.log.push_back("moveTo " + std::to_string(x) + " " + std::to_string(y));
    return 1;
}

// Only the end point is logged; the start is the end of the preceding moveTo or lineTo.
int32_t RecordingCanvas::lineTo(void* context, int32_t x, int32_t y) {
    RecordingCanvas& canvas = of(context);
    canvas.position_ = {x, y};
    canvas.log.push_back("lineTo " + std::to_string(x) + " " + std::to_string(y) + " " + canvas.penText());
    return 1;
}

// Leaves the current position alone, as GDI's Polyline does. A count of 0 logs just the word and
// the pen.
int32_t RecordingCanvas::polyline(void* context, const SEDrawPoint* points, int32_t count) {
    RecordingCanvas& canvas = of(context);
    std::string line = "polyline";
    for (int32_t i = 0; i < count; ++i)
        line += " " + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
    canvas.log.push_back(line + " " + canvas.penText());
    return 1;
}

uint32_t RecordingCanvas::setTextColor(void* context, uint32_t colour) {
    RecordingCanvas& canvas = of(context);
    canvas.log.push_back("textColour " + colourText(colour));
    const uint32_t previous = canvas.textColour_;
    canvas.textColour_ = colour;
    return previous;
}

int32_t RecordingCanvas::setBkMode(void* context, int32_t mode) {
    RecordingCanvas& canvas = of(context);
    canvas.log.push_back("bkMode " + std::to_string(mode));
    const int32_t previous = canvas.bkMode_;
    // The mode shows later in textOut(), which adds " opaque" to its line unless the mode is
    // transparent.
    canvas.bkMode_ = mode;
    return previous;
}

uint32_t RecordingCanvas::setTextAlign(void* context, uint32_t alignment) {
    RecordingCanvas& canvas = of(context);
    canvas.log.push_back("textAlign " + std::to_string(alignment));
    const uint32_t previous = canvas.align_;
    canvas.align_ = alignment;
    return previous;
}

// Takes exactly `length` characters, so the text needs no terminator but the length must not be
// negative. The coordinates are logged as passed, whatever the alignment.
int32_t RecordingCanvas::textOut(void* context, int32_t x, int32_t y, const char* text, int32_t length) {
    RecordingCanvas& canvas = of(context);
    const auto found = canvas.objects_.find(canvas.font_);
    canvas.log.push_back("text " + std::to_string(x) + " " + std::to_string(y) + " \"" +
                         std::string(text, static_cast<size_t>(length)) + "\" " +
                         (found != canvas.objects_.end() ? found->second.description : "deleted font") + " " +
                         colourText(canvas.textColour_) +
                         (canvas.bkMode_ == SE_BK_TRANSPARENT ? "" : " opaque"));
    return 1;
}

int32_t RecordingCanvas::getTextExtent(void* context, const char* text, int32_t length, SEDrawSize* size) {
    RecordingCanvas& canvas = of(context);
    // The selected font plays no part: 24 characters measure 120x9 in any font, which keeps
    // layouts predictable.
    size->cx = length * charWidth;
    size->cy = 9;
    canvas.log.push_back("extent \"" + std::string(text, static_cast<size_t>(length)) + "\" -> " +
                         std::to_string(size->cx) + "x" + std::to_string(size->cy));
    return 1;
}
