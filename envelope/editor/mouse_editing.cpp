// GuiModule's mouse editing: a press picks a node or a status-line field, a move drags, steps, zooms or
// scrolls, a release ends the gesture or resets or fits the view. Every change goes out at once.
#include "editor_pins.h"
#include "gui_module.h"
#include "node_dragging.h"
#include "node_picking.h"
#include "status_fields.h"
#include "view_zoom.h"

namespace {

bool held(int32_t keys, int32_t key) {
    return (keys & key) != 0;
}

bool samePixel(SEPoint a, SEPoint b) {
    return a.x == b.x && a.y == b.y;
}

int16_t readSegment(GuiModule& editor, int32_t pin) {
    return static_cast<int16_t>(editor.getPinInt(pin));  // the low 16 bits
}

void setZoom(GuiModule& editor, float zoom) {
    editor.zoom = zoom;
    editor.setPinValue(editorpin::horizZoom, 0, zoom);
}

void setScroll(GuiModule& editor, float scrollOffset) {
    editor.scrollOffset = scrollOffset;
    editor.setPinValue(editorpin::horizScrollOffset, 0, scrollOffset);
}

void dragNode(GuiModule& editor, const SEPanelInfo& panel, int32_t keys, SEPoint point) {
    const int32_t node = editor.draggedNode;
    if (node < 0 || node >= shapeNodeCount) return;
    nodedrag::PanelScale scale{editor.seenWidth, editor.seenHeight, editor.xUnitsPerPixel,
                               editor.yUnitsPerPixel};
    scale = nodedrag::rescaled(scale, panel.width, panel.height);
    editor.seenWidth = scale.seenWidth;
    editor.seenHeight = scale.seenHeight;
    editor.xUnitsPerPixel = scale.xUnitsPerPixel;
    editor.yUnitsPerPixel = scale.yUnitsPerPixel;

    const NodePoint by =
        nodedrag::movement(scale, editor.zoom, int64_t{point.x} - editor.lastMouse.x,
                           int64_t{point.y} - editor.lastMouse.y, held(keys, SE_KEY_CONTROL));
    editor.shape.nodePoints[node] =
        nodedrag::movedNode(editor.shape, node, by, scale, editor.zoom, editor.scrollOffset);
    editor.lastMouse = point;
    editor.sendNodes();
    editor.redraw();
}

// lastMouse still holds the press: the steps count from there, and only the new ones are applied.
void stepField(GuiModule& editor, SEPoint point) {
    const int32_t steps = statusfield::stepsFromPress(editor.lastMouse.y, point.y);
    const int64_t delta = int64_t{steps} - editor.fieldSteps;
    if (delta == 0) return;
    EnvelopeShape& shape = editor.shape;
    switch (editor.draggedField) {
        case statusfield::stages:
            shape.endSeg = statusfield::steppedEndSeg(shape, delta);
            // Nodes that enter use and do not lie right of their predecessor are spread out.
            if (shape.endSeg > readSegment(editor, editorpin::endSeg))
                statusfield::spaceNodesEnteringUse(shape);
            editor.setPinValue(editorpin::endSeg, shape.endSeg);
            editor.sendNodes();
            break;
        case statusfield::sustain:
            shape.sustainSeg = statusfield::steppedSustainSeg(shape, delta);
            editor.setPinValue(editorpin::sustainSeg, shape.sustainSeg);
            break;
        case statusfield::modulated:
            shape.modulatedSeg = statusfield::steppedModulatedSeg(shape, delta);
            editor.setPinValue(editorpin::modulatedSeg, shape.modulatedSeg);
            break;
        default:
            return;
    }
    editor.fieldSteps = steps;
    editor.redraw();
}

void zoomOrScroll(GuiModule& editor, int32_t keys, SEPoint point) {
    if (held(keys, SE_KEY_SHIFT)) {
        const auto zoom = viewzoom::shiftZoomed(editor.zoom, int64_t{point.x} - editor.lastMouse.x);
        if (!zoom) return;  // outside 0.01 to 100: the mouse position stays where the zoom last changed
        setZoom(editor, *zoom);
    } else {
        setScroll(editor, viewzoom::scrolled(editor.scrollOffset, int64_t{editor.lastMouse.x} - point.x,
                                             held(keys, SE_KEY_RBUTTON)));
    }
    editor.lastMouse = point;
    editor.redraw();
}

}  // namespace

void GuiModule::onMouseDown(SEPanelInfo* panel, int32_t keys, SEPoint point) {
    (void)keys;
    if (panel == nullptr) return;
    lastMouse = point;
    pressPoint = point;
    draggedNode = nodepicking::pickNode(shape, panel->width, panel->height, zoom, scrollOffset, point);
    if (draggedNode != noNode) redraw();
    // A field is picked whether or not a node was; the node, when there is one, is what the moves drag.
    const int32_t field = statusfield::pickField(panel->height, point);
    if (field != statusfield::none) {
        draggedField = field;
        fieldSteps = 0;
    }
    captureMouse(panel);
}

void GuiModule::onMouseMove(SEPanelInfo* panel, int32_t keys, SEPoint point) {
    if (panel == nullptr || !isMouseCaptured(panel)) return;
    if (draggedNode != noNode)
        dragNode(*this, *panel, keys, point);
    else if (draggedField != noField)
        stepField(*this, point);
    else if (held(keys, SE_KEY_LBUTTON))
        zoomOrScroll(*this, keys, point);
}

void GuiModule::onMouseUp(SEPanelInfo* panel, int32_t keys, SEPoint point) {
    if (panel == nullptr) return;
    releaseMouse(panel);
    if (draggedNode != noNode) {
        lastClick = point;
    } else if (held(keys, SE_KEY_CONTROL) && samePixel(point, pressPoint)) {
        setScroll(*this, 0.0f);
        setZoom(*this, 1.0f);
    } else if (samePixel(point, lastClick) && point.x != 0 && point.y != 0) {
        // The second of two releases on one pixel; lastClick survives gestures, so no time limit applies.
        setScroll(*this, 0.0f);
        setZoom(*this, viewzoom::fitZoom(shape));
        lastClick = {};
    } else {
        lastClick = point;
    }
    draggedField = noField;
    draggedNode = noNode;
    redraw();
}
