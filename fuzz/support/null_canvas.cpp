// The null drawing table's functions: handles counted up, selections swapped, inputs read whole.
#include "null_canvas.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The context is the `this` that the constructor stores in the table. The functions are
// captureless lambdas, as plain function pointers require, so this is their only way to the
// canvas.
NullCanvas& canvasOf(void* context) {
    return *static_cast<NullCanvas*>(context);
}

// Aborts rather than returning an error, so a bad call ends the run as a crash, and callers may
// use the checked pointer straight after.
void fail(const char* what) {
    std::fprintf(stderr, "null canvas: %s\n", what);
    std::abort();
}

}  // namespace

NullCanvas::NullCanvas() {
    table_.magic = SE_DRAW_MAGIC;
    table_.size = sizeof table_;
    table_.context = this;
    // Brushes, pens and fonts share one counter: the first gets 100, the next 101, whatever their
    // type, clear of 0 (none) and the initial selection, 1.
    table_.createSolidBrush = [](void* context, uint32_t) -> SEDrawObject {
        return canvasOf(context).nextObject_++;
    };
    table_.fillRect = [](void* context, const SEDrawRect* rect, SEDrawObject) -> int32_t {
        if (rect == nullptr) fail("fillRect without a rectangle");
        canvasOf(context).sink_ += static_cast<uint32_t>(rect->left + rect->top + rect->right + rect->bottom);
        return 1;
    };
    table_.createPen = [](void* context, int32_t, int32_t, uint32_t) -> SEDrawObject {
        return canvasOf(context).nextObject_++;
    };
    table_.createFont = [](void* context, const char* face, int32_t) -> SEDrawObject {
        // A null face reads nothing; any other is read up to its NUL.
        for (const char* c = face; c != nullptr && *c != '\0'; ++c)
            canvasOf(context).sink_ += static_cast<uint8_t>(*c);
        return canvasOf(context).nextObject_++;
    };
    // With 100 selected first, the answer is 1; selecting 1 again answers 100.
    table_.selectObject = [](void* context, SEDrawObject object) -> SEDrawObject {
        NullCanvas& canvas = canvasOf(context);
        const SEDrawObject previous = canvas.selected_;
        canvas.selected_ = object;
        return previous;
    };
    // Handles are not tracked, so any value is accepted, even one still selected.
    table_.deleteObject = [](void*, SEDrawObject) -> int32_t { return 1; };
    table_.moveTo = [](void*, int32_t, int32_t, SEDrawPoint* previous) -> int32_t {
        if (previous != nullptr) *previous = SEDrawPoint{0, 0};
        return 1;
    };
    table_.lineTo = [](void*, int32_t, int32_t) -> int32_t { return 1; };
    table_.polyline = [](void* context, const SEDrawPoint* points, int32_t count) -> int32_t {
        // A null pointer passes when the count is zero, as the loop then reads nothing.
        if (count < 0 || (count > 0 && points == nullptr)) fail("polyline with a bad count or no points");
        for (int32_t i = 0; i < count; ++i)
            canvasOf(context).sink_ += static_cast<uint32_t>(points[i].x + points[i].y);
        return 1;
    };
    table_.setTextColor = [](void*, uint32_t) -> uint32_t { return 0; };
    table_.setBkMode = [](void*, int32_t) -> int32_t { return SE_BK_OPAQUE; };
    table_.setTextAlign = [](void*, uint32_t) -> uint32_t { return SE_TEXT_ALIGN_LEFT_TOP; };
    table_.textOut = [](void* context, int32_t, int32_t, const char* text, int32_t length) -> int32_t {
        if (length < 0 || (length > 0 && text == nullptr)) fail("textOut with a bad length or no text");
        // The length alone bounds the read; a NUL does not stop it.
        for (int32_t i = 0; i < length; ++i) canvasOf(context).sink_ += static_cast<uint8_t>(text[i]);
        return 1;
    };
    table_.getTextExtent = [](void* context, const char* text, int32_t length, SEDrawSize* size) -> int32_t {
        if (length < 0 || (length > 0 && text == nullptr) || size == nullptr)
            fail("getTextExtent with bad arguments");
        // The extent depends only on the length: 5 characters measure 30 by 10.
        for (int32_t i = 0; i < length; ++i) canvasOf(context).sink_ += static_cast<uint8_t>(text[i]);
        *size = SEDrawSize{6 * length, 10};
        return 1;
    };
}
