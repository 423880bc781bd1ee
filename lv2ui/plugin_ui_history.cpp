// The UI's undo and redo: the editor's shape pins kept at the end of each gesture, and restored.
#include "plugin_ui.h"

namespace lv2ui {

using lv2adapter::ModulePin;
using lv2adapter::PinValue;

bool PluginUi::ShapeSnapshot::operator==(const ShapeSnapshot& other) const {
    if (values.size() != other.values.size()) return false;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i].number != other.values[i].number || values[i].text != other.values[i].text) return false;
    return true;
}

void PluginUi::findShapePins() {
    for (const std::string& name : editorShapePins())
        for (const ModulePin& pin : pins_)
            if (pin.name == name && (pin.flags & SE_PIN_GUI) != 0) shapePins_.push_back(pin.index);
    // A GUI object without the editor's pins has no shape to step through.
    if (shapePins_.size() != editorShapePins().size()) shapePins_.clear();
}

bool PluginUi::isShapePin(int32_t pin) const {
    for (const int32_t shaped : shapePins_)
        if (shaped == pin) return true;
    return false;
}

PluginUi::ShapeSnapshot PluginUi::shapeSnapshot() const {
    ShapeSnapshot snapshot;
    for (const int32_t pin : shapePins_) snapshot.values.push_back(store_[pin]);
    return snapshot;
}

void PluginUi::endOfGesture() {
    if (!restoring_ && history_.started()) history_.record(shapeSnapshot());
}

void PluginUi::stepThroughHistory(bool forward) {
    // Not in the middle of a drag, nor while a chooser holds the editor.
    if (!opened_ || captured_ || chooser_ != nullptr || !history_.started()) return;
    const std::optional<ShapeSnapshot> step = forward ? history_.redo(shapeSnapshot())
                                                      : history_.undo(shapeSnapshot());
    if (!step) return;
    restoring_ = true;
    // The stage settings before "nodes" (editorShapePins' order): the editor reads the nodes last.
    for (size_t i = 0; i < shapePins_.size(); ++i) {
        const int32_t pin = shapePins_[i];
        const PinValue& value = step->values[i];
        if (store_[pin].number != value.number || store_[pin].text != value.text) setByGui(pin, value);
    }
    restoring_ = false;
    history_.restored(shapeSnapshot());
    window_->invalidate();
}

}  // namespace lv2ui
