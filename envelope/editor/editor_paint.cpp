// GuiModule::paint and drawAxes: the editor's panel drawn on the device context the host passes.
#include <algorithm>
#include <string>

#include "gui_module.h"
#include "panel_texts.h"
#include "whole_numbers.h"

namespace {

using platform::DeviceContext;
using platform::DrawObject;
using platform::PenStyle;
using platform::Point;

// Panel sizes and pixel positions stay within these bounds, so that sums of them cannot overflow;
// nodes from a text may lie anywhere.
constexpr int32_t panelLimit = 1 << 24;
constexpr double pixelLimit = 1 << 28;
// The time ticks of a panel never number more than this, whatever the zoom (0 or tiny from a pin).
constexpr double maxTimeTicks = 1000000;
constexpr const char* fontFace = "Arial";
constexpr int32_t statusFontHeight = -9;
constexpr int32_t labelFontHeight = -8;
constexpr int32_t markerSize = 5;

// Positions other than the line's points are truncated toward zero.
int32_t truncated(double position) {
    return wholenumber::truncate(position, pixelLimit);
}

// The line's points are rounded, halves to even (after the half pixel the caller adds).
int32_t rounded(double position) {
    return wholenumber::roundHalfEven(position, pixelLimit);
}

int32_t panelSide(int32_t side) {
    return std::clamp(side, -panelLimit, panelLimit);
}

void line(DeviceContext dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    platform::moveTo(dc, x0, y0);
    platform::lineTo(dc, x1, y1);
}

void text(DeviceContext dc, int32_t x, int32_t y, const std::string& characters) {
    platform::textOut(dc, x, y, characters.c_str(), static_cast<int32_t>(characters.size()));
}

void prepareText(DeviceContext dc, platform::Colour colour) {
    platform::setTextColour(dc, colour);
    platform::setBackgroundMode(dc, platform::BackgroundMode::transparent);
    platform::setTextAlign(dc, platform::textAlignLeftTop);
}

}  // namespace

void GuiModule::paint(void* deviceContext, SEPanelInfo* panel) {
    if (panel == nullptr) return;
    const DeviceContext dc = deviceContext;
    SEPanelInfo bounded = *panel;
    bounded.width = panelSide(panel->width);
    bounded.height = panelSide(panel->height);
    const int32_t w = bounded.width;
    const int32_t h = bounded.height;

    const DrawObject brush = platform::createSolidBrush(dc, backgroundColour);
    platform::fillRect(dc, {0, 0, w + 1, h + 1}, brush);
    drawAxes(dc, bounded);

    const DrawObject linePen = platform::createPen(dc, PenStyle::solid, 1, lineColour);
    const DrawObject nodePen = platform::createPen(dc, PenStyle::solid, 1, nodeColour);
    const DrawObject holdPen = platform::createPen(dc, PenStyle::dashDot, 1, nodeColour);
    const DrawObject previousPen = platform::selectObject(dc, linePen);

    const double xs = w * 0.01 * zoom;  // pixels per x unit: the panel spans 100 units at zoom 1
    const double hp = h * 0.01;
    const int32_t gap = wholenumber::truncate(30 * w * 0.01);  // the sustain hold, 30% of the width
    const int32_t sustainNode = shape.sustainSeg + 1;
    // The last node in use, kept within the nine nodes whatever "End Seg" holds.
    const int32_t lastNode = std::clamp(shape.endSeg + 1, -1, shapeNodeCount - 1);
    const NodePoint* nodes = shape.nodePoints;

    // The envelope line; nodes after the sustain node move right by the gap, which holds the sustain.
    Point current{rounded(nodes[0].x * xs + 0.5 - scrollOffset), rounded(nodes[0].y * hp + 0.5)};
    platform::moveTo(dc, current.x, current.y);
    bool holdDrawn = false;
    for (int32_t i = 1; i <= lastNode; ++i) {
        double x = nodes[i].x * xs + 0.5 - scrollOffset;
        if (x > w) x = w;
        Point point{rounded(x), rounded(nodes[i].y * hp + 0.5)};
        if (i == sustainNode) platform::selectObject(dc, nodePen);
        if (i > sustainNode) {
            if (!holdDrawn) {
                platform::selectObject(dc, holdPen);
                platform::lineTo(dc, current.x + gap, current.y);
                platform::selectObject(dc, linePen);
                holdDrawn = true;
            }
            point.x += gap;
        }
        platform::lineTo(dc, point.x, point.y);
        current = point;
    }

    // After the last node: down to the bottom in Amp mode, level to the right edge in Mod mode.
    const DrawObject endPen = platform::createPen(dc, PenStyle::dot, 1, shadeColour);
    platform::selectObject(dc, endPen);
    if (shape.ampMod == 0)
        platform::lineTo(dc, current.x, h);
    else
        platform::lineTo(dc, w, current.y);

    // Node markers, up to the first one that would start right of the panel.
    platform::selectObject(dc, nodePen);
    const int32_t firstAfterSustain = std::max(sustainNode, 0);  // the sustain node itself is not moved
    for (int32_t j = 0; j <= lastNode; ++j) {
        int32_t mx = truncated(nodes[j].x * xs - 3.5 - scrollOffset);
        const int32_t my = truncated(nodes[j].y * hp - 3.5);
        if (mx > w) break;
        if (j > firstAfterSustain) mx += gap;
        const Point outline[] = {{mx, my},
                                 {mx + markerSize, my},
                                 {mx + markerSize, my + markerSize},
                                 {mx, my + markerSize},
                                 {mx, my}};
        platform::polyline(dc, outline, 5);
    }

    const DrawObject statusFont = platform::createFont(dc, fontFace, statusFontHeight);
    const DrawObject previousFont = platform::selectObject(dc, statusFont);
    prepareText(dc, textColour);
    text(dc, 20, h - 14, paneltext::statusLine(shape.endSeg, shape.sustainSeg, shape.modulatedSeg));

    // While a node is dragged: its level, the length of the stage it ends and the envelope's length.
    if (draggedNode >= 0 && draggedNode < shapeNodeCount) {
        const DrawObject readoutFont = platform::createFont(dc, fontFace, statusFontHeight);
        platform::selectObject(dc, readoutFont);
        const NodePoint& node = nodes[draggedNode];
        const double level = 10.0 - node.y * 0.1;
        const double segment = draggedNode == 0 ? 0.0 : (node.x - nodes[draggedNode - 1].x) * 10.0;
        const double envelope = nodes[std::max(lastNode, 0)].x * 10.0;
        const std::string readout = paneltext::readout(level, segment, envelope, zoom);
        const platform::Size size =
            platform::textExtent(dc, readout.c_str(), static_cast<int32_t>(readout.size()));
        const auto left =
            static_cast<int32_t>((int64_t{w} - std::clamp(size.cx, -panelLimit, panelLimit)) / 2);
        text(dc, left, 2, readout);
        platform::selectObject(dc, statusFont);
        platform::deleteObject(dc, readoutFont);
    }

    platform::selectObject(dc, previousFont);
    platform::selectObject(dc, previousPen);
    for (const DrawObject object : {statusFont, linePen, nodePen, holdPen, endPen, brush})
        platform::deleteObject(dc, object);
}

void GuiModule::drawAxes(DeviceContext dc, const SEPanelInfo& panel) {
    const int32_t w = panelSide(panel.width);
    const int32_t h = panelSide(panel.height);
    const DrawObject tickPen = platform::createPen(dc, PenStyle::solid, 1, textColour);
    const DrawObject previousPen = platform::selectObject(dc, tickPen);
    line(dc, 0, h, w, h);
    line(dc, 1, 0, 1, h);

    // Time ticks every 10 units (100 ms), 6 pixels long every second, the short ones only from zoom 0.1.
    const double tickCount = std::min(w / static_cast<double>(zoom), maxTimeTicks);
    const int32_t n = wholenumber::truncate(tickCount);
    const bool shortTicks = zoom >= 0.1;
    for (int32_t i = 0; i <= n; i += 2) {
        const bool second = i % 20 == 0;
        if (!second && !shortTicks) continue;
        const int32_t length = second ? 6 : 3;
        const double p = i * 0.1 * (0.5 * w * zoom);
        const int32_t t = truncated(p - scrollOffset) + 1;
        line(dc, t, h - length, t, h);
    }

    // Level ticks, one per level step of 1, the long ones at levels 0, 5 and 10.
    for (int32_t i = 0; i <= 20; i += 2) {
        const int32_t y = h - truncated(i * 0.1 * 0.5 * h);
        line(dc, 1, y, i % 5 == 0 ? 7 : 4, y);
    }
    platform::selectObject(dc, previousPen);
    platform::deleteObject(dc, tickPen);

    if (h <= 30) return;
    const DrawObject labelFont = platform::createFont(dc, fontFace, labelFontHeight);
    const DrawObject previousFont = platform::selectObject(dc, labelFont);
    prepareText(dc, textColour);
    float offset = 0.0f;  // k steps of 0.2 h, summed in single precision
    for (int k = 0; k <= 5; ++k) {
        text(dc, 3, h - 2 - truncated(offset), paneltext::levelLabel(2 * k));
        offset = static_cast<float>(offset + 0.2 * h);
    }
    platform::selectObject(dc, previousFont);
    platform::deleteObject(dc, labelFont);
}
