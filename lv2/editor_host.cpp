// The headless GUI object: its pins answered from the instance's pin store (the host side's pin answers,
// through its decoding of the GUI opcodes), everything that needs a window as a host without one.
#include "editor_host.h"

#include "plugin_instance.h"

// C linkage binds this declaration to the module's export by its plain name.
extern "C" SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle);

namespace lv2adapter {

namespace {

// Reports of a set that cause further sets are followed this deep.
constexpr int maxReportDepth = 8;

}  // namespace

EditorHost::EditorHost(PluginInstance& instance)
    : instance_(instance), pinAnswers_(instance.pins(), instance.store(), *this) {
    answerPinsWith(pinAnswers_);
}

std::unique_ptr<EditorHost> EditorHost::make(PluginInstance& instance) {
    std::unique_ptr<EditorHost> host(new EditorHost(instance));
    host->plug_ = makeModule(0, SE_PLUG_GUI, &GuiOpcodes<EditorHost>::callback, host.get());
    if (host->plug_ == nullptr || host->plug_->magic != SE_PLUG_MAGIC || host->plug_->guiDispatch == nullptr)
        return nullptr;
    return host;
}

EditorHost::~EditorHost() {
    // Dispose makes the GUI object delete itself. It is sent from the destructor body, while
    // lists_ and answeredText_ still exist for any callback made during the disposal.
    if (plug_ != nullptr) plug_->guiDispatch(plug_, SE_GUI_EV_DISPOSE, 0, 0, nullptr, 0);
}

void EditorHost::open() {
    // Set before the event goes out, so a report() arriving while the GUI object is still opening
    // is not dropped.
    opened_ = true;
    plug_->guiDispatch(plug_, SE_GUI_EV_OPEN, 0, 0, nullptr, 0);
}

void EditorHost::deliver(uint32_t id, int32_t byteCount, const void* data) {
    plug_->guiDispatch(plug_, SE_GUI_EV_MESSAGE_FROM_AUDIO, byteCount, static_cast<intptr_t>(id),
                       const_cast<void*>(data), 0);
}

void EditorHost::report(const std::vector<int32_t>& pins) {
    // Reports made before open() are discarded, not queued; whoever restores a state that early
    // has to report it again later.
    if (!opened_) return;
    for (int32_t pin : pins) changed(pin);
}

void EditorHost::changed(int32_t pin) {
    // The pin indexes the table unchecked: answer() tests its range first, while report() relies
    // on its caller for that. Pins without the GUI flag are not reported.
    if ((instance_.pins()[static_cast<size_t>(pin)].flags & SE_PIN_GUI) == 0) return;
    // A handler that sets a pin comes back here through callback() and answer(). Two pins that
    // keep setting each other would recurse without end; the ninth nested report is skipped,
    // though its value has already gone to the instance.
    if (depth_ >= maxReportDepth) return;
    ++depth_;
    plug_->guiDispatch(plug_, SE_GUI_EV_PIN_CHANGE, pin, 0, nullptr, 0);
    --depth_;
}

void EditorHost::setByGui(int32_t pin, const PinValue& value) {
    instance_.setPinFromGui(pin, value);
    changed(pin);
}

}  // namespace lv2adapter
