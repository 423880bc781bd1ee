// GuiHost: the GUI object's pins and opcodes, and the bridge to the audio object of the same instance.
#include "gui_host.h"

#include <algorithm>
#include <cstring>

#include "errors.h"
#include "gui_options.h"
#include "json.h"
#include "number_text.h"

namespace {

// Reports of a set that cause further sets are followed this deep; deeper ones are noted, not sent.
constexpr int maxReportDepth = 8;
// The largest data block copied from the audio object for the GUI object.
constexpr int32_t maxMessageBytes = 1 << 24;

// Reads a message id as four characters, lowest byte first: 0x44434241 becomes "ABCD". One byte
// that is not visible ASCII, a space or a zero included, gives up the character form for the whole
// id.
std::string idText(uint32_t id) {
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto c = static_cast<char>((id >> shift) & 0xFF);
        // Bytes from 0x80 up are negative where char is signed and above '~' where it is not, so
        // the two comparisons reject them on either kind of platform.
        if (c <= ' ' || c > '~') return "0x" + std::to_string(id);
        text += c;
    }
    return text;
}

// The name in a UTF-16 buffer as the trace shows it: ASCII as it is, other units as \uXXXX.
std::string utf16ForTrace(const char16_t* buffer, intptr_t size) {
    std::string text;
    static const char digits[] = "0123456789ABCDEF";
    // The text ends at the first zero unit or after size units, whichever comes first; a null
    // buffer or a size of zero or less gives an empty string.
    for (intptr_t i = 0; buffer != nullptr && i < size && buffer[i] != u'\0'; ++i) {
        const char16_t unit = buffer[i];
        if (unit >= 0x20 && unit < 0x7F) {
            text += static_cast<char>(unit);
        } else {
            text += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) text += digits[(unit >> shift) & 0xF];
        }
    }
    return text;
}

// GetPinText returns this address to the module when there is no text to give, so it needs static
// storage; a local buffer would be gone once answer returns.
const char emptyText[] = "";

}  // namespace

// The tables are filled before the object is made, because the module may already call back from
// inside library.make, and answer then reads and writes values_ and lists_.
GuiHost::GuiHost(const Library& library, HostInstance& audio, Trace& trace, int32_t width, int32_t height)
    : audio_(audio), trace_(trace) {
    const PinTable& pins = audio_.pins();
    // One value goes in for each pin in table order, which is what lets store and storedValue use
    // pin.index as the position.
    for (const PinInfo& pin : pins.pins()) values_.push_back(*defaultPinValue(pin).value);
    lists_.resize(values_.size());
    panel_ = SEPanelInfo{width, height, this};
    eventLine("MakeModule").field("index", 0).field("kind", SE_PLUG_GUI);
    plug_ = library.make(SE_PLUG_GUI, &GuiHost::callback, this);
    if (plug_ == nullptr)
        throw UsageError("'" + library.path() + "' makes no GUI object (makeModule kind 2 returned null)");
    // Registered last: if the constructor throws above, the destructor does not run, and a sink
    // set earlier would keep a pointer to a host that no longer exists. The sink just queues;
    // deliverAudioMessages does the dispatching.
    audio_.setGuiMessageSink(
        [this](uint32_t id, int32_t byteCount, const void* data) { queueAudioMessage(id, byteCount, data); });
}

GuiHost::~GuiHost() {
    dispose();
}

// May be called twice: the second call finds plug_ null and returns. The sink is removed first, so
// the audio object can no longer queue blocks here. Since the destructor comes through here too,
// the audio instance and the trace must outlive this host.
void GuiHost::dispose() {
    audio_.setGuiMessageSink(nullptr);
    if (plug_ == nullptr) return;
    eventLine("Dispose");
    disposePlug(plug_);
    plug_ = nullptr;
}

void GuiHost::setStartValue(const PinInfo& pin, const PinValue& value) {
    store(pin, value);
}

// Replaces the value and does nothing else: no trace line, no event. An index outside the table
// raises std::out_of_range from at().
void GuiHost::store(const PinInfo& pin, const PinValue& value) {
    values_.at(static_cast<size_t>(pin.index)) = value;
}

// History starts after the dispatch, so pins the object sets while opening belong to the first
// snapshot and do not count as a step to undo.
void GuiHost::open(bool restore) {
    eventLine("Open").field("index", restore ? 1 : 0);
    plug_->guiDispatch(plug_, SE_GUI_EV_OPEN, restore ? 1 : 0, 0, nullptr, 0);
    startHistory();
}

// An event that is neither down nor up is traced as a move. The gesture ends after the dispatch,
// so that pins the object sets while handling the release are in the recorded snapshot.
void GuiHost::mouse(int32_t event, int32_t x, int32_t y, int32_t keys) {
    const char* name = event == SE_GUI_EV_MOUSE_DOWN ? "MouseDown"
                       : event == SE_GUI_EV_MOUSE_UP ? "MouseUp"
                                                     : "MouseMove";
    eventLine(name).field("x", x).field("y", y).field("keys", keys);
    plug_->guiDispatch(plug_, event, x, y, &panel_, keys);
    if (event == SE_GUI_EV_MOUSE_UP) endOfGesture();
}

// The value is stored first because carryToAudio and the snapshots read it back from values_. With
// a bool pin that just the GUI object has, setting 1 is the press and leaves the gesture open;
// setting 0 ends it.
void GuiHost::changePin(const PinInfo& pin, const PinValue& value) {
    eventLine("HostSetsPin").field("pin", pin.index).field("value", formatPinValue(value));
    store(pin, value);
    carryToAudio(pin);
    if ((pin.declaration.flags & SE_PIN_GUI) != 0) reportChange(pin);
    // A button of the GUI object's own (Load) released by the host ends its gesture.
    const bool button = pin.declaration.kind == SE_KIND_BOOL && (pin.declaration.flags & SE_PIN_GUI) != 0 &&
                        !pin.inAudioArray();
    if (button && value.integer == 0) endOfGesture();
    // Runs after the report, so the snapshot includes what the GUI object changed in reply.
    // restoreShape calls this method with restoring_ set, which keeps an undo or redo from being
    // recorded as a new change.
    if (!restoring_ && history_.started() &&
        std::any_of(shapePins_.begin(), shapePins_.end(),
                    [&pin](const PinInfo* shaped) { return shaped->index == pin.index; }))
        history_.recordOutside(shapeSnapshot());
}

std::string GuiHost::paint() {
    PanelCanvas canvas(panel_.width, panel_.height, trace_, audio_.clock());
    paintOn(canvas);
    return canvas.png();
}

void GuiHost::paintOn(PanelCanvas& canvas) {
    eventLine("Paint").field("width", panel_.width).field("height", panel_.height);
    // The device context travels in the integer argument, and the panel by address, as with mouse
    // events.
    plug_->guiDispatch(plug_, SE_GUI_EV_PAINT, 0, reinterpret_cast<intptr_t>(canvas.deviceContext()), &panel_,
                       0);
    // Counted after the dispatch has returned, when the object has had its chance to delete what
    // it created; the count stays until the next paint.
    leftoverObjects_ = canvas.reportLeftovers();
}

// Sends the object no event: it sees the new size with the next paint or mouse event, which pass
// panel_ by address. An unchanged size leaves no trace line.
void GuiHost::resize(int32_t width, int32_t height) {
    if (width == panel_.width && height == panel_.height) return;
    eventLine("Resize").field("width", width).field("height", height);
    panel_.width = width;
    panel_.height = height;
}

// Copies the block because it is delivered after the sender's call has returned. Longer blocks are
// cut to 16777216 bytes; a null pointer or a count of zero or less still queues a message, with
// its id and no data.
void GuiHost::queueAudioMessage(uint32_t id, int32_t byteCount, const void* data) {
    Message message{id, {}};
    if (byteCount > 0 && data != nullptr)
        message.data.assign(static_cast<const char*>(data),
                            static_cast<size_t>(std::min(byteCount, maxMessageBytes)));
    messages_.push_back(std::move(message));
}

void GuiHost::deliverAudioMessages() {
    // Each message is taken off the queue before its dispatch, since the object may call the audio
    // object meanwhile and so cause new messages. Those join the back and go out in this same
    // loop.
    while (!messages_.empty()) {
        const Message message = std::move(messages_.front());
        messages_.pop_front();
        const auto count = static_cast<int32_t>(message.data.size());
        eventLine("MessageFromAudio").field("id", idText(message.id)).field("bytes", count);
        // The pointer is good for this one dispatch: the block is destroyed at the end of the
        // round. A message without data is passed as null with a count of 0.
        void* data = message.data.empty() ? nullptr : const_cast<char*>(message.data.data());
        plug_->guiDispatch(plug_, SE_GUI_EV_MESSAGE_FROM_AUDIO, count, static_cast<intptr_t>(message.id),
                           data, 0);
    }
}

// Picks the member of PinValue that belongs to the pin's kind: text, number for float and audio
// pins, integer for the rest. A text pin without a string prints as empty.
std::string GuiHost::printable(const PinInfo& pin) const {
    const PinValue& stored = storedValue(pin);
    if (pin.declaration.kind == SE_KIND_TEXT) return stored.text != nullptr ? *stored.text : std::string();
    if (pin.declaration.kind == SE_KIND_FLOAT || pin.declaration.kind == SE_KIND_AUDIO)
        return formatFloat(stored.number);
    return std::to_string(stored.integer);
}

void GuiHost::carryToAudio(const PinInfo& pin) {
    if (!pin.inAudioArray()) return;
    // The value is written before the pin-state event goes out, so that the audio object finds the
    // new value when it handles the event. Callers must have stored it already, as it is read from
    // values_.
    audio_.setValue(pin, storedValue(pin));
    audio_.sendPinState(pin, SE_STATE_ONE_OFF);
}

void GuiHost::reportChange(const PinInfo& pin) {
    if (plug_ == nullptr) return;  // a set made while the object is being constructed
    // The object may set a pin while handling this report, which leads back here through answer
    // and setByGui. Depths 0 to 7 are dispatched; at depth 8 there is just a finding, though the
    // value is already stored and carried to the audio object. Without the limit, a module that
    // sets a pin on each report would recurse until the stack ran out.
    if (reportDepth_ >= maxReportDepth) {
        trace_.line(Trace::Origin::finding, audio_.clock(), "gui PinChangeNotReported")
            .field("pin", pin.index)
            .field("depth", reportDepth_);
        return;
    }
    ++reportDepth_;
    eventLine("PinChange").field("pin", pin.index);
    plug_->guiDispatch(plug_, SE_GUI_EV_PIN_CHANGE, pin.index, 0, nullptr, 0);
    --reportDepth_;
}

// The order matters, as both later steps work from the stored value. Unlike changePin it reports
// without testing SE_PIN_GUI, because its callers got the pin from guiPin, which has tested it.
void GuiHost::setByGui(const PinInfo& pin, PinValue value) {
    store(pin, value);
    carryToAudio(pin);
    reportChange(pin);
}

// Checks an index that comes from the module before it is used on a table. A null result leaves a
// finding under the name in call, and the opcodes then answer with 0 or an empty text.
const PinInfo* GuiHost::guiPin(int32_t index, const char* call) {
    const PinTable& pins = audio_.pins();
    if (index < 0 || index >= pins.declarationCount()) {
        trace_.line(Trace::Origin::finding, audio_.clock(), std::string("gui ") + call)
            .field("pin", index)
            .result("no such pin");
        return nullptr;
    }
    const PinInfo& pin = pins.pins()[static_cast<size_t>(index)];
    if ((pin.declaration.flags & SE_PIN_GUI) == 0) {
        trace_.line(Trace::Origin::finding, audio_.clock(), std::string("gui ") + call)
            .field("pin", index)
            .result("not a pin of the GUI object");
        return nullptr;
    }
    return &pin;
}

uint32_t GuiHost::valueBits(const PinInfo& pin) const {
    const PinValue& stored = storedValue(pin);
    switch (pin.declaration.kind) {
        case SE_KIND_FLOAT:
        case SE_KIND_AUDIO: {
            uint32_t bits;
            // Copies the bit pattern without converting the number: a stored 1.0 gives 0x3F800000,
            // not 1.
            std::memcpy(&bits, &stored.number, sizeof bits);
            return bits;
        }
        case SE_KIND_TEXT:
            return 0;
        default:
            // Negative integers keep their two's complement form, so -1 is handed over as
            // 0xFFFFFFFF.
            return static_cast<uint32_t>(static_cast<int32_t>(stored.integer));
    }
}

// The library takes a plain function, so the host passed itself as the handle in library.make and
// is recovered from it here.
intptr_t GuiHost::callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                           float opt) {
    return static_cast<GuiHost*>(handle)->answer(opcode, index, value, pointer, opt);
}

// Runs inside the host's own calls into the module, so it can be entered again: a pin set here
// reports the change, and the object may answer with further opcodes. The meaning of index, value,
// pointer and opt depends on the opcode.
intptr_t GuiHost::answer(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt) {
    // Without a dialog handler these opcodes fall through to the switch.
    if (dialogs_ != nullptr && GuiDialogs::handles(opcode)) return dialogs_->answer(opcode, pointer);
    switch (opcode) {
        case SE_GUI_REDRAW:
            callLine("Redraw");
            if (surface_ != nullptr) surface_->redraw();
            return 0;
        case SE_GUI_MESSAGE_TO_AUDIO: {
            // Here value is the message id and index the byte count, traced as given, before the
            // cut to maxMessageBytes. The block goes to the audio object at once, with no queue as
            // in the other direction.
            callLine("MessageToAudio")
                .field("id", idText(static_cast<uint32_t>(value)))
                .field("bytes", index);
            std::string data;
            if (index > 0 && pointer != nullptr)
                data.assign(static_cast<const char*>(pointer),
                            static_cast<size_t>(std::min(index, maxMessageBytes)));
            audio_.sendGuiMessage(static_cast<uint32_t>(value), data);
            return 0;
        }
        case SE_GUI_SET_PANEL_SIZE:
            callLine("SetPanelSize").field("width", index).field("height", static_cast<int64_t>(value));
            // The limits are tested on the full-width value before it is narrowed to 32 bits. A
            // request outside 1 to maxPanelSide is traced and dropped. panel_ keeps its size in
            // either case; changing it is left to resize.
            if (index > 0 && value > 0 && index <= maxPanelSide && value <= maxPanelSide) {
                requestedWidth_ = index;
                requestedHeight_ = static_cast<int32_t>(value);
                if (surface_ != nullptr) surface_->requestSize(requestedWidth_, requestedHeight_);
            }
            return 0;
        case SE_GUI_PANEL_SETTING:
            callLine("PanelSetting").field("setting", index);
            return 0;
        case SE_GUI_SET_PIN_TEXT: {
            const std::string text = pointer != nullptr ? static_cast<const char*>(pointer) : "";
            callLine("SetPinText").field("pin", index).field("text", jsonString(text));
            const PinInfo* pin = guiPin(index, "SetPinText");
            if (pin == nullptr) return 0;
            if (pin->declaration.kind != SE_KIND_TEXT) {
                trace_.line(Trace::Origin::finding, audio_.clock(), "gui SetPinText")
                    .field("pin", index)
                    .result("not a text pin");
                return 0;
            }
            PinValue stored;
            stored.kind = SE_KIND_TEXT;
            stored.text = std::make_shared<const std::string>(text);
            setByGui(*pin, stored);
            return 0;
        }
        case SE_GUI_GET_PIN_TEXT: {
            const PinInfo* pin = guiPin(index, "GetPinText");
            const char* text = emptyText;
            // The returned address points into the stored string, so it holds until the pin gets
            // another value.
            if (pin != nullptr && pin->declaration.kind == SE_KIND_TEXT && storedValue(*pin).text != nullptr)
                text = storedValue(*pin).text->c_str();
            callLine("GetPinText").field("pin", index).result(jsonString(text));
            return reinterpret_cast<intptr_t>(text);
        }
        case SE_GUI_GET_PIN_VALUE: {
            const PinInfo* pin = guiPin(index, "GetPinValue");
            const uint32_t bits = pin != nullptr ? valueBits(*pin) : 0;
            // Writes four bytes whatever the pin's kind; an index that guiPin refuses yields
            // zeros, so the module does not read an unset variable.
            if (pointer != nullptr) std::memcpy(pointer, &bits, sizeof bits);
            callLine("GetPinValue")
                .field("pin", index)
                .result(pin != nullptr ? formatPinValue(storedValue(*pin)) : "0");
            return 0;
        }
        case SE_GUI_SET_PIN_VALUE: {
            // Both number arguments are traced, because the pin's kind, looked up below, decides
            // which of them counts.
            callLine("SetPinValue")
                .field("pin", index)
                .field("value", static_cast<int64_t>(value))
                .field("float", formatFloat(opt));
            const PinInfo* pin = guiPin(index, "SetPinValue");
            if (pin == nullptr) return 0;
            PinValue stored;
            stored.kind = pin->declaration.kind;
            switch (pin->declaration.kind) {
                case SE_KIND_FLOAT:
                    stored.number = opt;
                    break;
                case SE_KIND_LIST:
                    // Higher bits are dropped and the sign kept: 65537 is stored as 1, and 0xFFFF
                    // as -1.
                    stored.integer = static_cast<int16_t>(value);  // a list pin holds 16 bits
                    break;
                case SE_KIND_BOOL:
                    // Any nonzero value is stored as 1, so comparisons with 0 and 1 hold
                    // elsewhere.
                    stored.integer = value != 0;
                    break;
                case SE_KIND_INT:
                    stored.integer = static_cast<int32_t>(value);
                    break;
                // Text and audio pins end up here: the set is refused with a finding, and nothing
                // is stored or reported.
                default:
                    trace_.line(Trace::Origin::finding, audio_.clock(), "gui SetPinValue")
                        .field("pin", index)
                        .result("not a value pin");
                    return 0;
            }
            setByGui(*pin, stored);
            return 0;
        }
        case SE_GUI_SET_PIN_LIST: {
            const std::string list = pointer != nullptr ? static_cast<const char*>(pointer) : "";
            callLine("SetPinList").field("pin", index).field("list", jsonString(list));
            // guiPin has to accept the index before it is used on lists_. The list is kept for
            // pinList alone; neither object hears of it.
            if (guiPin(index, "SetPinList") != nullptr) lists_[static_cast<size_t>(index)] = list;
            return 0;
        }
        case SE_GUI_CAPTURE_MOUSE:
            callLine("CaptureMouse");
            // While this is set, step refuses undo and redo, so the shape cannot change under a
            // drag.
            captured_ = true;
            if (surface_ != nullptr) surface_->capture(true);
            return 0;
        case SE_GUI_RELEASE_MOUSE:
            callLine("ReleaseMouse");
            captured_ = false;
            if (surface_ != nullptr) surface_->capture(false);
            return 0;
        case SE_GUI_IS_MOUSE_CAPTURED:
            callLine("IsMouseCaptured").result(captured_ ? 1 : 0);
            return captured_ ? 1 : 0;
        case SE_GUI_RESOLVE_FILE_NAME:
            // Names are left as they are: modhost gui has no folder to resolve them against.
            callLine("ResolveFileName")
                .field("size", static_cast<int64_t>(value))
                .result(jsonString(utf16ForTrace(static_cast<const char16_t*>(pointer), value)));
            return 0;
        default:
            // An opcode not handled above is traced with its arguments and answered with 0, so the
            // session goes on.
            callLine(("Opcode" + std::to_string(opcode)).c_str())
                .field("index", index)
                .field("value", static_cast<int64_t>(value))
                .field("float", formatFloat(opt))
                .result(0);
            return 0;
    }
}
