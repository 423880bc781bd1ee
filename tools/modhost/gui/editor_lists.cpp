// The editor opened on a throwaway instance, its SetPinList calls kept.
#include "editor_lists.h"

#include "gui_host.h"
#include "host_instance.h"
#include "trace.h"

namespace {

std::vector<std::string> learnLists(const Library& library) {
    Trace trace;
    HostInstance audio(library, trace);
    std::vector<std::string> lists;
    try {
        GuiHost gui(library, audio, trace, 100, 100);
        gui.open(false);
        for (const PinInfo& pin : audio.pins().pins()) lists.push_back(gui.pinList(pin.index));
        gui.dispose();
    } catch (const std::exception&) {
        // No GUI object, or one that cannot open: no lists beyond the declared ones.
    }
    audio.dispose();
    return lists;
}

}  // namespace

const std::string& EditorLists::listOf(const PinInfo& pin) {
    static const std::string none;
    if (!pin.listText.empty() || pin.declaration.kind != SE_KIND_LIST) return pin.listText;
    if (!lists_) lists_ = learnLists(library_);
    const auto index = static_cast<size_t>(pin.index);
    return index < lists_->size() ? (*lists_)[index] : none;
}

PinInfo EditorLists::withList(const PinInfo& pin) {
    PinInfo listed = pin;
    listed.listText = listOf(pin);
    return listed;
}
