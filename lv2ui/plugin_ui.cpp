// The UI made and taken down, the editor opened once the state has come, its panel painted and its mouse.
#include "plugin_ui.h"

#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>

#include <cstring>

#include "errors.h"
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

}  // namespace lv2ui
