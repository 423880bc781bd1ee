// The portable drawing backend: every call goes through the drawing table the host passed as the context.
#include <cstddef>
#include <vector>

#include "drawing.h"
#include "se_abi.h"

namespace platform {
namespace {

// The host's table, or null when the context is not one (or too short to hold the function).
template <class Function>
const SEDrawingTable* tableWith(DeviceContext dc, Function SEDrawingTable::*member) {
    // The context is an untyped pointer until the magic matches, so the magic is compared before
    // the size or any function pointer is relied on.
    const auto* table = static_cast<const SEDrawingTable*>(dc);
    if (table == nullptr || table->magic != SE_DRAW_MAGIC) return nullptr;
    // A table from an older host ends before the functions added later. The probe only gives offsets;
    // one static copy keeps a zeroed table from being built on every drawing call.
    static const SEDrawingTable probe{};
    // The end of the wanted member, counted in bytes from the start of the table. For example, an
    // 8-byte function pointer at offset 24 gives 32: a table of size 32 holds it, one of size 24
    // does not.
    const auto end = static_cast<size_t>(reinterpret_cast<const char*>(&(probe.*member)) -
                                         reinterpret_cast<const char*>(&probe)) +
                     sizeof(Function);
    // The size test must stay first: the short circuit keeps the member from being read beyond the
    // end of a shorter table. A function the host left null counts as absent too.
    if (table->size < end || table->*member == nullptr) return nullptr;
    return table;
}

SEDrawPoint toAbi(const Point& point) {
    return SEDrawPoint{point.x, point.y};
}

}  // namespace

// The lookup names the very member that is called next, here and in the other wrappers, so an
// older table still serves the calls it has while the absent ones fail alone. For a call that
// returns a handle, that failure is 0.
DrawObject createSolidBrush(DeviceContext dc, Colour colour) {
    const SEDrawingTable* table = tableWith(dc, &SEDrawingTable::createSolidBrush);
    return table != nullptr ? table->createSolidBrush(table->context, colour) : 0;
}

bool fillRect(DeviceContext dc, const Rect& rect, DrawObject brush) {
    const SEDrawingTable* table = tableWith(dc, &SEDrawingTable::fillRect);
    // The rectangle is copied into the ABI's own type; the host gets a pointer to this local,
    // which lives only until the call returns.
    const SEDrawRect abiRect{rect.left, rect.top, rect.right, rect.bottom};
    return table != nullptr && table->fillRect(table->context, &abiRect, brush) != 0;
}

DrawObject createPen(DeviceContext dc, PenStyle style, int32_t width, Colour colour) {
    const SEDrawingTable* table = tableWith(dc, &SEDrawingTable::createPen);
    return table != nullptr ? table->createPen(table->context, static_cast<int32_t>(style), width, colour)
                            : 0;
}

DrawObject createFont(DeviceContext dc, const char* face, int32_t height) {
    const SEDrawingTable* table = tableWith(dc, &SEDrawingTable::createFont);
    // A null face name is passed on as an empty string, so the host gets a valid pointer either
    // way.
    return table != nullptr ? table->createFont(table->context, face != nullptr ? face : "", height) : 0;
}

DrawObject selectObject(DeviceContext dc, DrawObject object) {
    const SEDrawingTable* table = tableWith(dc, &SEDrawingTable::selectObject);
    return table != nullptr ? table->selectObject(table->context, object) : 0;
}

bool deleteObject(DeviceContext dc, DrawObject object) {
    const SEDrawingTable* table = tableWith(dc, &SEDrawingTable::deleteObject);
    return table != nullptr && table->deleteObject(table->context, object) != 0;
}

bool moveTo(DeviceContext dc, int32_t x, int32_t y) {
    const SEDrawingTable* table = tableWith(dc, &SEDrawingTable::moveTo);
    // The null last argument means that nothing is asked back from the host beyond success or
    // failure.
    return table != nullptr && table->moveTo(table->context, x, y, nullptr) != 0;
}

bool lineTo(DeviceContext dc, int32_t x, int32_t y) {
    const SEDrawingTable* table = tableWith(dc, &SEDrawingTable::lineTo);
    return table != nullptr && table->lineTo(table->context, x, y) != 0;
}

bool polyline(DeviceContext dc, const Point* points, int32_t count) {
    const SEDrawingTable* table = tableWith(dc, &SEDrawingTable::polyline);
    // The count is checked before it is cast to size_t, where -1 would turn into an enormous
    // vector size. A count of 0 passes and is left for the host to judge, with a data pointer that
    // may then be null.
    if (table == nullptr || points == nullptr || count < 0) return false;
    // Point and SEDrawPoint have the same fields, but only the ABI type may cross to the host.
    std::vector<SEDrawPoint> abiPoints(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) abiPoints[static_cast<size_t>(i)] = toAbi(points[i]);
    return table->polyline(table->context, abiPoints.data(), count) != 0;
}

Colour setTextColour(DeviceContext dc, Colour colour) {
    const SEDrawingTable* table = tableWith(dc, &SEDrawingTable::setTextColor);
    // The 0 for an absent function looks the same as a host's own answer of 0, so a caller cannot
    // tell the two apart.
    return table != nullptr ? table->setTextColor(table->context, colour) : 0;
}

BackgroundMode setBackgroundMode(DeviceContext dc, BackgroundMode mode) {
    const SEDrawingTable* table = tableWith(dc, &SEDrawingTable::setBkMode);
    const int32_t previous =
        table != nullptr ? table->setBkMode(table->context, static_cast<int32_t>(mode)) : 0;
    // Only the exact transparent value maps to transparent; whatever else the host answers is read
    // as opaque, so the result is always one of the two modes.
    return previous == SE_BK_TRANSPARENT ? BackgroundMode::transparent : BackgroundMode::opaque;
}

uint32_t setTextAlign(DeviceContext dc, uint32_t alignment) {
    const SEDrawingTable* table = tableWith(dc, &SEDrawingTable::setTextAlign);
    return table != nullptr ? table->setTextAlign(table->context, alignment) : 0;
}

bool textOut(DeviceContext dc, int32_t x, int32_t y, const char* text, int32_t length) {
    const SEDrawingTable* table = tableWith(dc, &SEDrawingTable::textOut);
    // A negative length is refused here rather than handed to the host; a length of 0 goes
    // through.
    if (table == nullptr || text == nullptr || length < 0) return false;
    return table->textOut(table->context, x, y, text, length) != 0;
}

Size textExtent(DeviceContext dc, const char* text, int32_t length) {
    const SEDrawingTable* table = tableWith(dc, &SEDrawingTable::getTextExtent);
    SEDrawSize size{0, 0};
    if (table == nullptr || text == nullptr || length < 0) return {};
    // When the host reports failure, anything it may have written into the local size is dropped
    // and the caller gets the same default Size as for a missing function or a null text.
    if (table->getTextExtent(table->context, text, length, &size) == 0) return {};
    return Size{size.cx, size.cy};
}

}  // namespace platform
