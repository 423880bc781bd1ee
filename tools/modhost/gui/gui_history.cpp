// GuiHost's undo and redo: snapshots of the editor's shape pins at the end of each gesture.
#include "gui_host.h"

GuiHost::ShapeSnapshot GuiHost::shapeSnapshot() const {
    ShapeSnapshot snapshot;
    for (const PinInfo* pin : shapePins_) {
        snapshot.values.push_back(storedValue(*pin));
        snapshot.texts.push_back(formatPinValue(storedValue(*pin)));
    }
    return snapshot;
}

void GuiHost::startHistory() {
    shapePins_.clear();
    for (const std::string& name : editorShapePins())
        for (const PinInfo& pin : audio_.pins().pins())
            if (pin.name == name && (pin.declaration.flags & SE_PIN_GUI) != 0) shapePins_.push_back(&pin);
    // A module without the editor's pins has no shape to step through.
    if (shapePins_.size() == editorShapePins().size()) history_.start(shapeSnapshot());
}

void GuiHost::endOfGesture() {
    if (!restoring_) history_.record(shapeSnapshot());
}

void GuiHost::restoreShape(const ShapeSnapshot& snapshot) {
    restoring_ = true;
    for (size_t i = 0; i < shapePins_.size(); ++i)
        if (formatPinValue(storedValue(*shapePins_[i])) != snapshot.texts[i])
            changePin(*shapePins_[i], snapshot.values[i]);
    restoring_ = false;
    history_.restored(shapeSnapshot());
}

bool GuiHost::step(bool forward) {
    if (captured_ || !history_.started()) return false;
    eventLine(forward ? "Redo" : "Undo");
    const auto snapshot = forward ? history_.redo(shapeSnapshot()) : history_.undo(shapeSnapshot());
    if (snapshot) restoreShape(*snapshot);
    return snapshot.has_value();
}
