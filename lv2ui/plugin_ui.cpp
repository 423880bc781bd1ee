// The UI's GUI object host: its opcodes answered from the pins the plug-in announced, its sets sent on.
#include "plugin_ui.h"

#include <lv2/atom/util.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>

#include <cstring>

#include "errors.h"
#include "file_chooser.h"
#include "gui_options.h"
#include "kit_message.h"
#include "module_profile.h"

extern "C" SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle);

namespace lv2ui {

using lv2adapter::ModulePin;
using lv2adapter::PinRoute;
using lv2adapter::PinStore;
using lv2adapter::PinValue;

namespace {

// Reports of a set that cause further sets are followed this deep, as modhost follows them.
constexpr int maxReportDepth = 8;
// How long the editor waits for the plug-in's state before it says why it stays closed.
constexpr std::chrono::seconds stateWait{3};
// The editor's data block with the audio object's sample rate ("open", four characters little-endian).
constexpr uint32_t rateMessage = 0x6E65706F;
constexpr int32_t defaultWidth = 400, defaultHeight = 200;
// The size given to text pins in the store: what a nodes text needs, with room to spare.
constexpr size_t textRoom = 4096;

const void* feature(const LV2_Feature* const* features, const char* uri) {
    for (size_t i = 0; features != nullptr && features[i] != nullptr; ++i)
        if (std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
    return nullptr;
}

intptr_t describeOnly(void*, int32_t, int32_t, intptr_t, void*, float) {
    return 0;
}

}  // namespace

PluginUi* PluginUi::create(LV2UI_Write_Function write, LV2UI_Controller controller,
                           const LV2_Feature* const* features, LV2UI_Widget* widget) {
    std::unique_ptr<PluginUi> ui(new PluginUi());
    if (!ui->build(write, controller, features)) return nullptr;
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(ui->window_->id()));
    return ui.release();
}

bool PluginUi::build(LV2UI_Write_Function write, LV2UI_Controller controller,
                     const LV2_Feature* const* features) {
    write_ = write;
    controller_ = controller;
    map_ = static_cast<LV2_URID_Map*>(const_cast<void*>(feature(features, LV2_URID__map)));
    if (map_ == nullptr || write_ == nullptr) return false;
    uris_.map(map_);
    eventTransfer_ = map_->map(map_->handle, LV2_ATOM__eventTransfer);
    resize_ = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
    const auto parent = reinterpret_cast<uintptr_t>(feature(features, LV2_UI__parent));
    if (const auto* options =
            static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options))) {
        const LV2_URID rate = map_->map(map_->handle, LV2_PARAMETERS__sampleRate);
        for (; options->key != 0; ++options)
            if (options->key == rate && options->type == uris_.atomFloat && options->size == sizeof(float))
                sampleRate_ = *static_cast<const float*>(options->value);
    }
    try {
        display_.emplace(std::string(), X11Display::Handlers::connectionOnly);
    } catch (const UsageError&) {
        return false;
    }

    // The pins as the audio object declares them, and where each travels in the plug-in.
    SEPlug* audio = makeModule(0, SE_PLUG_AUDIO, &describeOnly, nullptr);
    if (audio == nullptr) return false;
    pins_ = lv2adapter::describePins(audio);
    audio->dispatch(audio, SE_EV_DISPOSE, 0, 0, nullptr, 0.0f);
    layout_ = lv2adapter::layOut(pins_, lv2adapter::moduleProfile());
    store_.reset(pins_, textRoom);
    keys_.assign(pins_.size(), 0);
    awaited_.assign(pins_.size(), false);
    texts_.resize(pins_.size());
    for (const ModulePin& pin : pins_) {
        const auto at = static_cast<size_t>(pin.index);
        if (layout_.routes[at] != PinRoute::state) continue;
        const std::string uri = std::string(lv2adapter::moduleProfile().uri) + "#" + layout_.keys[at];
        keys_[at] = map_->map(map_->handle, uri.c_str());
        awaited_[at] = true;
    }

    gui_ = makeModule(0, SE_PLUG_GUI, &PluginUi::callback, this);
    if (gui_ == nullptr) return false;
    const int32_t width = requestedWidth_ > 0 ? requestedWidth_ : defaultWidth;
    const int32_t height = requestedHeight_ > 0 ? requestedHeight_ : defaultHeight;
    panel_ = SEPanelInfo{width, height, this};
    PanelWindow::Client& client = *this;
    window_ = std::make_unique<PanelWindow>(*display_, parent, width, height, "Korvelle editor", client);
    if (resize_ != nullptr) resize_->ui_resize(resize_->handle, width, height);
    waitingSince_ = std::chrono::steady_clock::now();
    requestState();
    return true;
}

PluginUi::~PluginUi() {
    if (gui_ != nullptr) gui_->guiDispatch(gui_, SE_GUI_EV_DISPOSE, 0, 0, nullptr, 0);
    window_.reset();
    display_.reset();
}

int PluginUi::idle() {
    if (closed_ || window_ == nullptr || !window_->alive()) return 1;
    window_->handleEvents();
    if (!opened_ && notice_.empty() && std::chrono::steady_clock::now() - waitingSince_ > stateWait) {
        notice_ =
            "The plug-in has not sent its settings; the editor stays closed so that none is overwritten.";
        window_->invalidate();
    }
    return window_->alive() ? 0 : 1;
}

void PluginUi::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (buffer == nullptr) return;
    if (format == 0 && size == sizeof(float) && port < layout_.ports.size()) {
        const int32_t pin = layout_.ports[port].pin;
        if (pin < 0) return;
        PinValue value = store_[pin];
        value.number =
            PinStore::fromPort(pins_[static_cast<size_t>(pin)], *static_cast<const float*>(buffer));
        received(pin, value);
        return;
    }
    if (format != eventTransfer_ || size < sizeof(LV2_Atom)) return;
    const auto* atom = static_cast<const LV2_Atom*>(buffer);
    if (atom->type != uris_.atomObject && atom->type != uris_.atomBlank) return;
    if (sizeof(LV2_Atom) + atom->size > size) return;
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(atom);
    if (object->body.otype == uris_.patchSet) {
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get(object, uris_.patchProperty, &property, uris_.patchValue, &value, 0);
        if (property == nullptr || value == nullptr || property->type != uris_.atomUrid) return;
        const LV2_URID key = reinterpret_cast<const LV2_Atom_URID*>(property)->body;
        for (size_t pin = 0; pin < keys_.size(); ++pin) {
            if (keys_[pin] != key || key == 0) continue;
            PinValue stored = store_[static_cast<int32_t>(pin)];
            if (value->type == uris_.atomString || value->type == uris_.atomPath)
                stored.text.assign(
                    static_cast<const char*>(LV2_ATOM_BODY_CONST(value)),
                    strnlen(static_cast<const char*>(LV2_ATOM_BODY_CONST(value)), value->size));
            else if (value->type == uris_.atomFloat)
                stored.number = reinterpret_cast<const LV2_Atom_Float*>(value)->body;
            else if (value->type == uris_.atomInt || value->type == uris_.atomBool)
                stored.number = reinterpret_cast<const LV2_Atom_Int*>(value)->body;
            else if (value->type == uris_.atomDouble)
                stored.number = reinterpret_cast<const LV2_Atom_Double*>(value)->body;
            else
                return;
            received(static_cast<int32_t>(pin), stored);
            return;
        }
        return;
    }
    uint32_t id = 0, count = 0;
    const void* data = nullptr;
    if (object->body.otype == uris_.message && lv2adapter::readKitMessage(object, uris_, id, data, count))
        deliver(id, data, static_cast<int32_t>(count));
}

void PluginUi::received(int32_t pin, const PinValue& value) {
    PinValue& stored = store_[pin];
    const bool changed = stored.number != value.number || stored.text != value.text;
    stored = value;
    awaited_[static_cast<size_t>(pin)] = false;
    if (!opened_)
        openEditorWhenReady();
    else if (changed && (pins_[static_cast<size_t>(pin)].flags & SE_PIN_GUI) != 0)
        report(pin);
}

void PluginUi::openEditorWhenReady() {
    for (bool waiting : awaited_)
        if (waiting) return;
    opened_ = true;
    notice_.clear();
    if (sampleRate_ > 0.0f) deliver(rateMessage, &sampleRate_, sizeof sampleRate_);
    // The pins hold the plug-in's values: the editor reads them as a restored panel does.
    gui_->guiDispatch(gui_, SE_GUI_EV_OPEN, 1, 0, nullptr, 0);
    window_->invalidate();
}

void PluginUi::deliver(uint32_t id, const void* data, int32_t size) {
    if (!opened_ && id != rateMessage) return;
    gui_->guiDispatch(gui_, SE_GUI_EV_MESSAGE_FROM_AUDIO, size, static_cast<intptr_t>(id),
                      const_cast<void*>(data), 0);
}

std::unique_ptr<CairoCanvas> PluginUi::paint(int32_t width, int32_t height) {
    auto canvas = std::make_unique<CairoCanvas>(width, height, trace_, 0);
    SEDrawingTable* table = canvas->table();
    if (opened_) gui_->guiDispatch(gui_, SE_GUI_EV_PAINT, 0, reinterpret_cast<intptr_t>(table), &panel_, 0);
    const std::string text =
        opened_ ? notice_ : (notice_.empty() ? "Waiting for the plug-in's settings..." : notice_);
    if (!text.empty()) {
        // A strip along the top with the message, in the drawing table's own calls.
        const SEDrawObject brush = table->createSolidBrush(table->context, 0x000000);
        const SEDrawRect strip{0, 0, width, 16};
        table->fillRect(table->context, &strip, brush);
        const SEDrawObject font = table->createFont(table->context, "Arial", -11);
        const SEDrawObject oldFont = table->selectObject(table->context, font);
        table->setTextColor(table->context, 0xFFFFFF);
        table->setBkMode(table->context, SE_BK_TRANSPARENT);
        table->textOut(table->context, 3, 2, text.c_str(), static_cast<int32_t>(text.size()));
        table->selectObject(table->context, oldFont);
        table->deleteObject(table->context, font);
        table->deleteObject(table->context, brush);
    }
    return canvas;
}

void PluginUi::mouse(int32_t event, int32_t x, int32_t y, int32_t keys) {
    if (!opened_) return;
    if (event == SE_GUI_EV_MOUSE_DOWN && !notice_.empty()) {
        notice_.clear();
        window_->invalidate();
    }
    gui_->guiDispatch(gui_, event, x, y, &panel_, keys);
}

void PluginUi::resized(int32_t width, int32_t height) {
    panel_.width = width;
    panel_.height = height;
}

intptr_t PluginUi::callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                            float opt) {
    return static_cast<PluginUi*>(handle)->answer(opcode, index, value, pointer, opt);
}

const ModulePin* PluginUi::guiPin(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= pins_.size()) return nullptr;
    const ModulePin& pin = pins_[static_cast<size_t>(index)];
    return (pin.flags & SE_PIN_GUI) != 0 ? &pin : nullptr;
}

intptr_t PluginUi::answer(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt) {
    switch (opcode) {
        case SE_GUI_REDRAW:
            if (window_ != nullptr) window_->invalidate();
            return 0;
        case SE_GUI_MESSAGE_TO_AUDIO:
            sendMessage(static_cast<uint32_t>(value), pointer, index > 0 ? static_cast<uint32_t>(index) : 0);
            return 0;
        case SE_GUI_SET_PANEL_SIZE:
            if (index <= 0 || value <= 0 || index > maxPanelSide || value > maxPanelSide) return 0;
            requestedWidth_ = index;
            requestedHeight_ = static_cast<int32_t>(value);
            if (window_ != nullptr) {
                window_->requestSize(requestedWidth_, requestedHeight_);
                if (resize_ != nullptr)
                    resize_->ui_resize(resize_->handle, requestedWidth_, requestedHeight_);
            }
            return 0;
        case SE_GUI_SET_PIN_TEXT: {
            const ModulePin* pin = guiPin(index);
            if (pin == nullptr || pin->kind != SE_KIND_TEXT) return 0;
            PinValue stored = store_[index];
            stored.text = pointer != nullptr ? static_cast<const char*>(pointer) : "";
            setByGui(index, stored);
            return 0;
        }
        case SE_GUI_GET_PIN_TEXT: {
            const ModulePin* pin = guiPin(index);
            if (pin == nullptr || pin->kind != SE_KIND_TEXT) return reinterpret_cast<intptr_t>("");
            texts_[static_cast<size_t>(index)] = store_[index].text;
            return reinterpret_cast<intptr_t>(texts_[static_cast<size_t>(index)].c_str());
        }
        case SE_GUI_GET_PIN_VALUE: {
            const ModulePin* pin = guiPin(index);
            const uint32_t bits = pin != nullptr ? PinStore::valueBits(*pin, store_[index]) : 0;
            if (pointer != nullptr) std::memcpy(pointer, &bits, sizeof bits);
            return 0;
        }
        case SE_GUI_SET_PIN_VALUE: {
            const ModulePin* pin = guiPin(index);
            if (pin == nullptr) return 0;
            PinValue stored = store_[index];
            switch (pin->kind) {
                case SE_KIND_FLOAT:
                    stored.number = opt;
                    break;
                case SE_KIND_LIST:
                    stored.number = static_cast<int16_t>(value);
                    break;
                case SE_KIND_BOOL:
                    stored.number = value != 0 ? 1 : 0;
                    break;
                case SE_KIND_INT:
                    stored.number = static_cast<int32_t>(value);
                    break;
                default:
                    return 0;
            }
            setByGui(index, stored);
            return 0;
        }
        case SE_GUI_CAPTURE_MOUSE:
        case SE_GUI_RELEASE_MOUSE:
            captured_ = opcode == SE_GUI_CAPTURE_MOUSE;
            if (window_ != nullptr) window_->capture(captured_);
            return 0;
        case SE_GUI_IS_MOUSE_CAPTURED:
            return captured_ ? 1 : 0;
        case SE_GUI_OPEN_FILE_DIALOG:
        case SE_GUI_SAVE_FILE_DIALOG:
            return fileDialog(opcode == SE_GUI_SAVE_FILE_DIALOG, pointer);
        case SE_GUI_DIALOG_ERROR:
            return static_cast<intptr_t>(lastDialogError_);
        case SE_GUI_MESSAGE_BOX: {
            // Shown over the panel until the next press, and answered with its first button, OK.
            const auto* box = static_cast<const SEMessageBox*>(pointer);
            if (box == nullptr) return 0;
            notice_ = std::string(box->caption != nullptr ? box->caption : "") + ": " +
                      (box->text != nullptr ? box->text : "");
            for (char& c : notice_)
                if (c == '\n' || c == '\r') c = ' ';
            if (window_ != nullptr) window_->invalidate();
            return 1;
        }
        default:
            return 0;  // panel settings, pin lists and file-name resolution need nothing here
    }
}

intptr_t PluginUi::fileDialog(bool save, void* record) {
    lastDialogError_ = 0;
    auto* dialog = static_cast<SEFileDialog*>(record);
    if (dialog == nullptr || dialog->file == nullptr || dialog->fileSize == 0) return 0;
    FileChoice choice;
    choice.save = save;
    choice.confirmOverwrite = (dialog->flags & SE_DIALOG_OVERWRITE_PROMPT) != 0;
    if (dialog->title != nullptr) choice.title = dialog->title;
    choice.start = std::string(dialog->file, strnlen(dialog->file, dialog->fileSize));
    for (const char* text = dialog->filter; text != nullptr && *text != '\0'; text += std::strlen(text) + 1)
        choice.filters.emplace_back(text);
    SystemFileChooser chooser;
    if (!chooser.open(choice)) {
        notice_ = "No file chooser is installed (zenity or kdialog): the file dialog cannot open.";
        window_->invalidate();
        return 0;
    }
    window_->waitModally(chooser.descriptor(), [&chooser] { return chooser.collect(); });
    if (!chooser.result()) return 0;
    const std::string& path = *chooser.result();
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (path.size() + 1 > dialog->fileSize ||
        (dialog->fileTitle != nullptr && name.size() + 1 > dialog->fileTitleSize)) {
        lastDialogError_ = SE_DIALOG_BUFFER_TOO_SMALL;
        return 0;
    }
    std::memcpy(dialog->file, path.c_str(), path.size() + 1);
    if (dialog->fileTitle != nullptr) std::memcpy(dialog->fileTitle, name.c_str(), name.size() + 1);
    return 1;
}

void PluginUi::setByGui(int32_t pin, const PinValue& value) {
    store_[pin] = value;
    sendToPlugin(pin);
    report(pin);
}

void PluginUi::report(int32_t pin) {
    if (!opened_ || depth_ >= maxReportDepth) return;
    ++depth_;
    gui_->guiDispatch(gui_, SE_GUI_EV_PIN_CHANGE, pin, 0, nullptr, 0);
    --depth_;
}

void PluginUi::sendToPlugin(int32_t pin) {
    const auto at = static_cast<size_t>(pin);
    const PinValue& value = store_[pin];
    if (layout_.routes[at] == PinRoute::port && layout_.portOfPin[at] >= 0) {
        const auto number = static_cast<float>(value.number);
        write_(controller_, static_cast<uint32_t>(layout_.portOfPin[at]), sizeof number, 0, &number);
        return;
    }
    if (layout_.routes[at] != PinRoute::state || layout_.eventsIn < 0) return;
    LV2_Atom_Forge forge = startAtom(value.text.size());
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object(&forge, &frame, 0, uris_.patchSet);
    lv2_atom_forge_key(&forge, uris_.patchProperty);
    lv2_atom_forge_urid(&forge, keys_[at]);
    lv2_atom_forge_key(&forge, uris_.patchValue);
    const int32_t kind = pins_[at].kind;
    if (kind == SE_KIND_TEXT)
        lv2_atom_forge_string(&forge, value.text.c_str(), static_cast<uint32_t>(value.text.size()));
    else if (kind == SE_KIND_FLOAT)
        lv2_atom_forge_float(&forge, static_cast<float>(value.number));
    else
        lv2_atom_forge_int(&forge, static_cast<int32_t>(value.number));
    lv2_atom_forge_pop(&forge, &frame);
    sendAtom();
}

void PluginUi::sendMessage(uint32_t id, const void* data, uint32_t size) {
    if (layout_.eventsIn < 0) return;
    if (data == nullptr) size = 0;
    LV2_Atom_Forge forge = startAtom(size);
    lv2adapter::forgeKitMessage(forge, uris_, id, data, size);
    sendAtom();
}

void PluginUi::requestState() {
    if (layout_.eventsIn < 0) return;
    LV2_Atom_Forge forge = startAtom(0);
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object(&forge, &frame, 0, uris_.patchGet);
    lv2_atom_forge_pop(&forge, &frame);
    sendAtom();
}

LV2_Atom_Forge PluginUi::startAtom(size_t payload) {
    // Room for the object, its keys and a value of `payload` bytes, padded.
    atomBuffer_.assign(256 + payload, 0);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, map_);
    lv2_atom_forge_set_buffer(&forge, atomBuffer_.data(), atomBuffer_.size());
    return forge;
}

void PluginUi::sendAtom() {
    const auto* atom = reinterpret_cast<const LV2_Atom*>(atomBuffer_.data());
    write_(controller_, static_cast<uint32_t>(layout_.eventsIn),
           static_cast<uint32_t>(sizeof(LV2_Atom) + atom->size), eventTransfer_, atom);
}

}  // namespace lv2ui
