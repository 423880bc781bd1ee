// The UI made and taken down, the editor opened once the state has come, its panel painted and its mouse.
#include "plugin_ui.h"

#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>

#include <algorithm>
#include <cstring>

#include "errors.h"
#include "module_profile.h"

// Runs the module's GUI object in an X11 window of its own and keeps a local copy of the plug-in's
// pin values for it. build reads the pins from a short-lived audio object, makes the GUI object
// and window, then asks for the plug-in's state. The editor opens only when a value for every
// state pin has come in through received, and until then painting shows a message and the mouse is
// ignored. After that, changes from the plug-in are reported to the editor, while those made by
// the GUI are stored, sent to the plug-in and reported back, with a limit on nested reports.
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
// Used where the GUI object has asked for no size; with a button strip the window is then 400 by
// 218.
constexpr int32_t defaultWidth = 400, defaultHeight = 200;
// The button strip under the panel.
constexpr int32_t stripHeight = 18;
// Buttons repeat every 60 pixels, so their left edges lie at 4, 64, 124 and so on. Painting and
// hit testing both work from these two numbers.
constexpr int32_t buttonWidth = 56, buttonGap = 4;
constexpr uint32_t stripColour = 0x303030, buttonColour = 0x646464, labelColour = 0xFFFFFF;
// The size given to text pins in the store: what a nodes text needs, with room to spare.
constexpr size_t textRoom = 4096;

const void* feature(const LV2_Feature* const* features, const char* uri) {
    // The host's feature list ends with a null pointer and may itself be null. A null result can
    // mean a missing feature or one whose data is null.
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
    // Held by a unique_ptr so that a build that stops halfway is still taken down by the
    // destructor. On success the caller owns the object; on failure the widget is left unset.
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
    unechoed_.resize(pins_.size());
    for (const ModulePin& pin : pins_) {
        const auto at = static_cast<size_t>(pin.index);
        if (layout_.routes[at] != PinRoute::state) continue;
        const std::string uri = std::string(lv2adapter::moduleProfile().uri) + "#" + layout_.keys[at];
        keys_[at] = map_->map(map_->handle, uri.c_str());
        awaited_[at] = true;
    }
    // The GUI object's own on/off pins that neither a port nor the state carries are its buttons.
    for (const ModulePin& pin : pins_)
        if (pin.kind == SE_KIND_BOOL && (pin.flags & SE_PIN_GUI) != 0 &&
            layout_.routes[static_cast<size_t>(pin.index)] == PinRoute::none)
            buttons_.push_back({pin.name + "...", pin.index});
    findShapePins();
    if (!shapePins_.empty()) {
        buttons_.push_back({"Undo", undoButton});
        buttons_.push_back({"Redo", redoButton});
    }

    gui_ = makeModule(0, SE_PLUG_GUI, &PluginUi::callback, this);
    if (gui_ == nullptr) return false;
    // The panel opens at the size of modhost's pictures, where the whole status line shows, or larger
    // when the editor asked for more; what it asked for is the least the window may be.
    const int32_t width = std::max(requestedWidth_, defaultWidth);
    const int32_t height = std::max(requestedHeight_, defaultHeight);
    panel_ = SEPanelInfo{width, height, this};
    PanelWindow::Client& client = *this;
    window_ = std::make_unique<PanelWindow>(*display_, parent, width, windowHeight(height), "Korvelle editor",
                                            client);
    offerSize(width, height);
    waitingSince_ = std::chrono::steady_clock::now();
    requestState();
    return true;
}

PluginUi::~PluginUi() {
    chooser_.reset();  // a chooser still open is ended with the UI
    if (gui_ != nullptr) gui_->guiDispatch(gui_, SE_GUI_EV_DISPOSE, 0, 0, nullptr, 0);
    window_.reset();
    display_.reset();
}

int PluginUi::idle() {
    if (closed_ || window_ == nullptr || !window_->alive()) return 1;
    window_->handleEvents();
    watchChooser();
    if (!opened_ && notice_.empty() && std::chrono::steady_clock::now() - waitingSince_ > stateWait) {
        notice_ =
            "The plug-in has not sent its settings; the editor stays closed so that none is overwritten.";
        window_->invalidate();
    }
    window_->update();  // what this call changed is on the screen when it returns
    return window_->alive() ? 0 : 1;
}

bool PluginUi::isOwnEcho(int32_t pin, const PinValue& value) {
    std::deque<SentValue>& sent = unechoed_[static_cast<size_t>(pin)];
    const auto now = std::chrono::steady_clock::now();
    while (!sent.empty() && now - sent.front().at > echoWait) sent.pop_front();
    // A plug-in may echo only the last of several values it took in one run: the ones before it are
    // answered too.
    for (auto it = sent.begin(); it != sent.end(); ++it) {
        if (it->value.number != value.number || it->value.text != value.text) continue;
        sent.erase(sent.begin(), it + 1);
        return true;
    }
    sent.clear();  // a value the UI never sent: the host's, and the echoes before it are out of date
    return false;
}

void PluginUi::received(int32_t pin, const PinValue& value) {
    // An echo of a value the UI sent is not a change: during a drag the UI has moved on since, and
    // taking the echo would put the editor back onto an older shape.
    if (opened_ && isOwnEcho(pin, value)) return;
    PinValue& stored = store_[pin];
    const bool changed = stored.number != value.number || stored.text != value.text;
    stored = value;
    awaited_[static_cast<size_t>(pin)] = false;
    if (!opened_)
        openEditorWhenReady();
    else if (changed && (pins_[static_cast<size_t>(pin)].flags & SE_PIN_GUI) != 0)
        report(pin);
    if (opened_ && changed && isShapePin(pin)) history_.recordOutside(shapeSnapshot());
}

void PluginUi::openEditorWhenReady() {
    for (bool waiting : awaited_)
        if (waiting) return;
    opened_ = true;
    notice_.clear();
    if (sampleRate_ > 0.0f) deliver(rateMessage, &sampleRate_, sizeof sampleRate_);
    // The pins hold the plug-in's values: the editor reads them as a restored panel does.
    gui_->guiDispatch(gui_, SE_GUI_EV_OPEN, 1, 0, nullptr, 0);
    if (!shapePins_.empty()) history_.start(shapeSnapshot());
    window_->invalidate();
}

void PluginUi::deliver(uint32_t id, const void* data, int32_t size) {
    // Data blocks that come before the editor is open are dropped, except the sample rate.
    if (!opened_ && id != rateMessage) return;
    gui_->guiDispatch(gui_, SE_GUI_EV_MESSAGE_FROM_AUDIO, size, static_cast<intptr_t>(id),
                      const_cast<void*>(data), 0);
}

std::unique_ptr<CairoCanvas> PluginUi::paint(int32_t width, int32_t height) {
    auto canvas = std::make_unique<CairoCanvas>(width, height, trace_, 0);
    SEDrawingTable* table = canvas->table();
    // The editor paints first, so that the buttons and the message strip lie on top of it. Before
    // opening, only those two are drawn.
    if (opened_) gui_->guiDispatch(gui_, SE_GUI_EV_PAINT, 0, reinterpret_cast<intptr_t>(table), &panel_, 0);
    paintButtons(table, width, height);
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
        // The old font is selected again before the new one is deleted, so the table is not left
        // with a deleted object selected.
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
    // The strip's buttons take presses the editor does not hold the mouse for; a drag from the panel
    // into the strip stays the editor's.
    if (!captured_ && (y >= panel_.height || pressedButton_ >= 0)) {
        if (event == SE_GUI_EV_MOUSE_DOWN) pressedButton_ = buttonAt(x, y);
        if (event == SE_GUI_EV_MOUSE_UP) {
            const int32_t button = pressedButton_;
            pressedButton_ = -1;
            if (button >= 0 && buttonAt(x, y) == button) {
                const int32_t pin = buttons_[static_cast<size_t>(button)].pin;
                if (pin == undoButton || pin == redoButton)
                    stepThroughHistory(pin == redoButton);
                else
                    press(pin);
            }
        }
        return;
    }
    gui_->guiDispatch(gui_, event, x, y, &panel_, keys);
    if (event == SE_GUI_EV_MOUSE_UP) endOfGesture();
}

int32_t PluginUi::windowHeight(int32_t panelHeight) const {
    return panelHeight + (buttons_.empty() ? 0 : stripHeight);
}

void PluginUi::offerSize(int32_t width, int32_t height) {
    // Embedding hosts size their socket from the hints (suil's GTK and Qt wrappers read the base and
    // minimum sizes), others from ui:resize; both are given.
    const auto strip = static_cast<int32_t>(buttons_.size()) * (buttonWidth + buttonGap) + buttonGap;
    const int32_t leastWidth = std::max({requestedWidth_, buttons_.empty() ? 1 : strip, 1});
    const int32_t leastHeight = windowHeight(std::max(requestedHeight_, 1));
    window_->setSizeHints(width, windowHeight(height), std::min(leastWidth, width),
                          std::min(leastHeight, windowHeight(height)));
    if (resize_ != nullptr) resize_->ui_resize(resize_->handle, width, windowHeight(height));
}

void PluginUi::resized(int32_t width, int32_t height) {
    panel_.width = width;
    // panel_ describes the editor's part alone, without the strip. A window 218 high with buttons
    // leaves 200, and a very small window still leaves 1.
    panel_.height = std::max(1, height - (buttons_.empty() ? 0 : stripHeight));
}

void PluginUi::paintButtons(SEDrawingTable* table, int32_t width, int32_t height) const {
    if (buttons_.empty()) return;
    const SEDrawObject strip = table->createSolidBrush(table->context, stripColour);
    const SEDrawObject face = table->createSolidBrush(table->context, buttonColour);
    const SEDrawRect all{0, panel_.height, width, height};
    table->fillRect(table->context, &all, strip);
    const SEDrawObject font = table->createFont(table->context, "Arial", -11);
    const SEDrawObject oldFont = table->selectObject(table->context, font);
    table->setTextColor(table->context, labelColour);
    table->setBkMode(table->context, SE_BK_TRANSPARENT);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const int32_t left = buttonGap + static_cast<int32_t>(i) * (buttonWidth + buttonGap);
        const SEDrawRect button{left, panel_.height + 2, left + buttonWidth, panel_.height + stripHeight - 2};
        table->fillRect(table->context, &button, face);
        const std::string& label = buttons_[i].label;
        table->textOut(table->context, left + 6, panel_.height + 3, label.c_str(),
                       static_cast<int32_t>(label.size()));
    }
    table->selectObject(table->context, oldFont);
    table->deleteObject(table->context, font);
    table->deleteObject(table->context, face);
    table->deleteObject(table->context, strip);
}

int32_t PluginUi::buttonAt(int32_t x, int32_t y) const {
    // The left margin is rejected here because the division below rounds towards zero and would
    // put x from 0 to 3 into slot 0.
    if (y < panel_.height + 2 || y >= panel_.height + stripHeight - 2 || x < buttonGap) return -1;
    const int32_t slot = (x - buttonGap) / (buttonWidth + buttonGap);
    // Tells a button from the gap after it: x = 70 gives slot 1 and 6 within, a hit, while x = 62
    // gives slot 0 and 58 within, past the 56 wide face, so -1.
    const int32_t within = (x - buttonGap) % (buttonWidth + buttonGap);
    return slot < static_cast<int32_t>(buttons_.size()) && within < buttonWidth ? slot : -1;
}

void PluginUi::press(int32_t pin) {
    // A button's press and release, as a host's panel sends them: the editor acts on the release.
    const int32_t outer = pressing_;
    pressing_ = pin;
    PinValue value = store_[pin];
    value.number = 1;
    setByGui(pin, value);
    value.number = 0;
    setByGui(pin, value);
    pressing_ = outer;
    if (outer < 0) endOfGesture();  // a load is a step
}

void PluginUi::setByGui(int32_t pin, const PinValue& value) {
    // Stored before the report, so that the editor finds the new value when it reads the pin, and
    // sent before it, so that sets the report causes reach the plug-in after this one.
    store_[pin] = value;
    sendToPlugin(pin);
    report(pin);
}

void PluginUi::report(int32_t pin) {
    // A report may make the editor set another pin, which comes back here. Eight may be nested; a
    // ninth is dropped, which ends a loop of pins setting each other, though its value has been
    // stored and sent by then.
    if (!opened_ || depth_ >= maxReportDepth) return;
    ++depth_;
    gui_->guiDispatch(gui_, SE_GUI_EV_PIN_CHANGE, pin, 0, nullptr, 0);
    --depth_;
}

}  // namespace lv2ui
