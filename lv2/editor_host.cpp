// The headless GUI object's opcodes, answered from the instance's pins.
#include "editor_host.h"

#include <cstring>

#include "plugin_instance.h"

// C linkage binds this declaration to the module's export by its plain name.
extern "C" SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle);

namespace lv2adapter {

namespace {

// Reports of a set that cause further sets are followed this deep.
constexpr int maxReportDepth = 8;

}  // namespace

std::unique_ptr<EditorHost> EditorHost::make(PluginInstance& instance) {
    std::unique_ptr<EditorHost> host(new EditorHost(instance));
    // Sized before makeModule runs, because the GUI object may call back while it is being
    // constructed and answer() indexes lists_ with any known pin.
    host->lists_.resize(instance.pins().size());
    // The raw pointer becomes the callback's handle. It stays valid when the unique_ptr is moved,
    // since the EditorHost itself keeps its heap address.
    host->plug_ = makeModule(0, SE_PLUG_GUI, &EditorHost::callback, host.get());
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

intptr_t EditorHost::callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                              float opt) {
    return static_cast<EditorHost*>(handle)->answer(opcode, index, value, pointer, opt);
}

intptr_t EditorHost::answer(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt) {
    const auto& pins = instance_.pins();
    const bool known = index >= 0 && static_cast<size_t>(index) < pins.size();
    switch (opcode) {
        case SE_GUI_GET_PIN_TEXT:
            if (!known) return reinterpret_cast<intptr_t>("");
            // Kept in a member because the caller receives only an address. The next text query
            // overwrites it, so the text must be copied before then.
            answeredText_ = instance_.store()[index].text;
            return reinterpret_cast<intptr_t>(answeredText_.c_str());
        case SE_GUI_GET_PIN_VALUE: {
            if (!known || pointer == nullptr) return 0;
            // The value leaves as a 32-bit pattern for every kind of pin; SEGUI_base::getPinInt
            // and getPinFloat each read that pattern in their own way.
            const uint32_t bits =
                PinStore::valueBits(pins[static_cast<size_t>(index)], instance_.store()[index]);
            std::memcpy(pointer, &bits, sizeof bits);
            return 0;
        }
        case SE_GUI_SET_PIN_TEXT: {
            if (!known) return 0;
            PinValue v;
            v.text = pointer != nullptr ? static_cast<const char*>(pointer) : "";
            // The instance gets the value before the change is reported, so the order matters to a
            // handler that reads the pin back.
            instance_.setPinFromGui(index, v);
            changed(index);
            return 0;
        }
        case SE_GUI_SET_PIN_VALUE: {
            if (!known) return 0;
            const ModulePin& pin = pins[static_cast<size_t>(index)];
            PinValue v;
            // Float pins take their number from opt, the others from value: with value 3 and opt
            // 0.5, a float pin gets 0.5 and an integer pin 3.
            v.number = pin.kind == SE_KIND_FLOAT ? static_cast<double>(opt) : static_cast<double>(value);
            // List values are cut to 16 signed bits, so 65535 is stored as -1.
            if (pin.kind == SE_KIND_LIST) v.number = static_cast<int16_t>(value);
            instance_.setPinFromGui(index, v);
            changed(index);
            return 0;
        }
        case SE_GUI_SET_PIN_LIST:
            if (known)
                lists_[static_cast<size_t>(index)] =
                    pointer != nullptr ? static_cast<const char*>(pointer) : "";
            return 0;
        case SE_GUI_OPEN_FILE_DIALOG:
        case SE_GUI_SAVE_FILE_DIALOG:
        case SE_GUI_MESSAGE_BOX:
            return 0;  // no window: dialogs and boxes answer as cancelled
        default:  // redraws, panel size, mouse capture, file-name resolution: nothing to do without a window
            return 0;
    }
}

}  // namespace lv2adapter
