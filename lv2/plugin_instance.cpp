// Making the instance, its buffers and the answers to the module's opcodes.
#include "plugin_instance.h"

#include <lv2/log/logger.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor_host.h"
#include "event_room.h"
#include "host_feature.h"

// Building an instance reads the host's features and options, has makeModule create the audio
// object, describes its pins and ports, and only then sizes the tables and sample buffers that
// depend on them. The module calls back through a static function into answer, which serves
// addresses of members, so the instance and its buffers must stay where they are while the module
// lives. Activation wakes the module once, opens the headless editor and takes in restored values,
// and resets the playing state each time. Trouble met during run is gathered as bits in problems_,
// which reportProblems later turns into log lines.
extern "C" SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle);

namespace lv2adapter {

namespace {

// Copied bytewise because the record is a plain byte array, not an object with a double in it.
void setTempo(unsigned char* record, double beatsPerMinute) {
    std::memcpy(record + SE_TIME_INFO_TEMPO_OFFSET, &beatsPerMinute, sizeof beatsPerMinute);
}

}  // namespace

// The unique_ptr owns the instance while it is built, so a failed build runs the destructor; on
// success release() hands ownership to the caller.
PluginInstance* PluginInstance::create(double rate, const char* bundlePath,
                                       const LV2_Feature* const* features) {
    std::unique_ptr<PluginInstance> instance(new PluginInstance());
    if (!instance->build(rate, bundlePath, features)) return nullptr;
    return instance.release();
}

bool PluginInstance::build(double rate, const char*, const LV2_Feature* const* features) {
    map_ = static_cast<LV2_URID_Map*>(const_cast<void*>(hostFeature(features, LV2_URID__map)));
    logger_ = static_cast<LV2_Log_Log*>(const_cast<void*>(hostFeature(features, LV2_LOG__log)));
    schedule_ =
        static_cast<LV2_Worker_Schedule*>(const_cast<void*>(hostFeature(features, LV2_WORKER__schedule)));
    if (map_ != nullptr) {
        uris_.map(map_);
        lv2_atom_forge_init(&forge_, map_);
    }
    rate_ = static_cast<float>(rate);
    setTempo(timeInfo_, 120.0);

    // The block: the host's maximum where it offers one, else its nominal length, else the kit's 1024.
    int32_t nominal = 0, maximum = 0;
    const auto* options = static_cast<const LV2_Options_Option*>(hostFeature(features, LV2_OPTIONS__options));
    for (; map_ != nullptr && options != nullptr && options->key != 0; ++options) {
        if (options->type != uris_.atomInt || options->size != sizeof(int32_t) || options->value == nullptr)
            continue;
        const int32_t value = *static_cast<const int32_t*>(options->value);
        if (options->key == uris_.maxBlockLength) maximum = value;
        if (options->key == uris_.nominalBlockLength) nominal = value;
    }
    blockSize_ = maximum > 0 ? maximum : nominal > 0 ? nominal : 1024;
    hostGaveMaximum_ = maximum > 0;
    if (blockSize_ > 1 << 20) blockSize_ = 1 << 20;
    if (maximum <= 0)
        log(uris_.logNote, "the host gives no maximum block length; runs are split into calls of " +
                               std::to_string(blockSize_) + " samples");

    plug_ = makeModule(0, SE_PLUG_AUDIO, &PluginInstance::callback, this);
    if (plug_ == nullptr || plug_->magic != SE_PLUG_MAGIC || plug_->abiVersion != SE_ABI_VERSION) {
        log(uris_.logError, "the module made no audio object");
        plug_ = nullptr;
        return false;
    }
    pins_ = describePins(plug_);
    layout_ = layOut(pins_, moduleProfile());
    store_.reset(pins_, textRoom);
    portData_.assign(layout_.ports.size(), nullptr);
    lastControl_.assign(layout_.ports.size(), 0.0f);
    for (const Port& port : layout_.ports) {
        lastControl_[port.index] = port.defaultValue;
        if (port.type == PortType::control && port.input) controlInputs_.push_back({port.index, port.pin});
        if (port.type != PortType::atomIn && port.type != PortType::atomOut) ++unconnectedPorts_;
    }
    pinKeys_.assign(pins_.size(), 0);
    dirtyPins_.assign(pins_.size(), 0);
    heldValues_.reset(pins_, textRoom);
    heldSetDue_.assign(pins_.size(), 0);
    restoredBeforeActivate_.assign(pins_.size(), 0);
    if (map_ != nullptr)
        for (const ModulePin& pin : pins_)
            pinKeys_[static_cast<size_t>(pin.index)] = map_->map(
                map_->handle,
                (std::string(moduleProfile().uri) + "#" + layout_.keys[static_cast<size_t>(pin.index)])
                    .c_str());

    int32_t positions = 0;
    for (const ModulePin& pin : pins_) positions += pin.inAudioArray() ? 1 : 0;
    audio_.resize(static_cast<size_t>(positions));
    positionPin_.assign(static_cast<size_t>(positions), -1);
    const char* gate = moduleProfile().midiGatePin;
    for (const ModulePin& pin : pins_) {
        if (!pin.inAudioArray()) continue;
        positionPin_[static_cast<size_t>(pin.position)] = pin.index;
        if (!pin.isAudio()) continue;
        AudioBuffer& buffer = audio_[static_cast<size_t>(pin.position)];
        buffer.position = pin.position;
        buffer.pin = pin.index;
        buffer.port = layout_.portOfPin[static_cast<size_t>(pin.index)];
        buffer.input = pin.isInput();
        buffer.watched = pin.isInput() && buffer.port >= 0 &&
                         layout_.ports[static_cast<size_t>(buffer.port)].type != PortType::control;
        buffer.midiGate = gate != nullptr && pin.name == gate;
        buffer.samples.assign(static_cast<size_t>(blockSize_), 0.0f);
        (pin.isInput() ? audioInputs_ : audioOutputs_).push_back(pin.position);
        if (buffer.watched) watchedInputs_.push_back(pin.position);
    }
    plug_->dispatch(plug_, SE_EV_RATE_CHANGE, 0, 0, nullptr, rate_);
    plug_->dispatch(plug_, SE_EV_BLOCK_CHANGE, 0, blockSize_, nullptr, 0.0f);
    if (moduleProfile().headlessEditor) editor_ = EditorHost::make(*this);
    for (const ModulePin& pin : pins_)
        if (moduleProfile().pathPin != nullptr && pin.name == moduleProfile().pathPin && pin.inAudioArray())
            pathPin_ = pin.index;
    if (const char* id = moduleProfile().saveRequest) saveRequestId_ = SE_FOURCC(id[0], id[1], id[2], id[3]);
    // A file name the module gets as its default is no file of this session.
    if (pathPin_ >= 0) store_[pathPin_].text.clear();
    return true;
}

// The editor goes first because it was made on this instance. The module is disposed while the
// buffers still exist, as members are destroyed only after this body.
PluginInstance::~PluginInstance() {
    editor_.reset();
    if (plug_ != nullptr) plug_->dispatch(plug_, SE_EV_DISPOSE, 0, 0, nullptr, 0.0f);
}

void PluginInstance::connect(uint32_t port, void* data) {
    if (port >= portData_.size()) return;
    const PortType type = layout_.ports[port].type;
    // Kept as a count so that run() looks for unconnected ports only when there are some.
    if (type != PortType::atomIn && type != PortType::atomOut)
        unconnectedPorts_ += (data == nullptr ? 1u : 0u) - (portData_[port] == nullptr ? 1u : 0u);
    portData_[port] = data;
}

void PluginInstance::activate() {
    // The module is activated once: a second Activate would clear what it holds (a recorded take), and
    // neither the rate nor the block changes while the instance lives.
    if (!moduleActivated_) {
        moduleActivated_ = true;
        plug_->dispatch(plug_, SE_EV_ACTIVATE, 0, 0, nullptr, 0.0f);
        openEditor();
        if (pathPin_ >= 0) PinStore::write(pins_[static_cast<size_t>(pathPin_)], store_[pathPin_]);
        enterOther();
        applyDataOrPath();
        leaveOther();
    }
    startEventsDue_ = true;
    suspended_ = false;
    suspendAllowed_ = false;
    heldKeys_.clear();  // a key held over a pause gets no note off that counts
    for (AudioBuffer& buffer : audio_) buffer.watch.reset();
}

void PluginInstance::openEditor() {
    if (!editor_) return;
    // A state restored before activation may lack keys (an older version's, a host's hand-made one):
    // the editor opens as new, writing its starting values (the shape view's zoom, the colours), and
    // then takes the restored values as after a restore while active, deriving what follows from them.
    std::vector<std::pair<int32_t, PinValue>> restored;
    // Values are copied, not referenced, because opening the editor can write its starting values
    // into the same store.
    for (size_t pin = 0; pin < restoredBeforeActivate_.size(); ++pin)
        if (restoredBeforeActivate_[pin] != 0)
            restored.emplace_back(static_cast<int32_t>(pin), store_[static_cast<int32_t>(pin)]);
    editor_->open();
    if (restored.empty()) return;
    std::vector<int32_t> changed;
    // Restored values win over the starting ones; with pins 0 and 2 restored, pins 1 and 3 keep
    // what the editor wrote.
    for (const auto& [pin, value] : restored) {
        store_[pin] = value;
        changed.push_back(pin);
    }
    // Reported together after all are stored, so the editor sees the complete restored set when it
    // derives other values.
    editor_->report(changed);
}

void PluginInstance::deactivate() {
    reportProblems();
}

// Falls back to stderr when the host has no logger or the type was not mapped (0). The text is
// passed as an argument, not as the format, so a '%' in a path is printed as it is.
void PluginInstance::log(LV2_URID type, const std::string& text) const {
    if (logger_ != nullptr && type != 0) {
        logger_->printf(logger_->handle, type, "%s: %s\n", moduleProfile().binary, text.c_str());
        return;
    }
    std::fprintf(stderr, "%s: %s\n", moduleProfile().binary, text.c_str());
}

void PluginInstance::reportProblems() {
    const uint32_t problems = problems_.exchange(0);
    if ((problems & problemZeroRun) != 0)
        log(uris_.logNote, "run was called with 0 samples; nothing was done");
    if ((problems & problemLongRun) != 0)
        log(uris_.logWarning,
            "run was called with more samples than the maximum block length the host gave; "
            "they were processed in several calls");
    if ((problems & problemTooManyEvents) != 0)
        log(uris_.logWarning,
            "more events arrived in one run than the plug-in takes (512); the rest were dropped");
    if ((problems & problemTextTooLong) != 0)
        log(uris_.logWarning, "a text parameter longer than 16384 bytes was ignored");
    if ((problems & problemNoWorker) != 0)
        log(uris_.logWarning,
            "the host offers no worker: a file chosen or saved while running waits for the "
            "next restore of the session");
    if ((problems & problemUnconnected) != 0) {
        const int32_t index = unconnectedPort_.exchange(-1);
        const Port* port = index >= 0 ? &layout_.ports[static_cast<size_t>(index)] : nullptr;
        log(uris_.logWarning, port == nullptr
                                  ? std::string("a port was not connected")
                                  : "port '" + port->symbol + "' was not connected during run: " +
                                        (port->input ? "it read as its default" : "its output was dropped"));
    }
    if ((problems & problemHeldMessages) != 0) {
        const uint32_t count = heldMessagesDropped_.exchange(0);
        log(uris_.logWarning, std::to_string(count) + (count == 1 ? " message" : " messages") +
                                  " from a UI arrived while the plug-in was busy loading or saving and " +
                                  (count == 1 ? "was" : "were") + " dropped");
    }
    if ((problems & problemNotifyTooSmall) != 0)
        log(uris_.logWarning,
            "the host's notify buffer is too small for a text parameter's value or a message to the UI; "
            "it was not sent");
    if ((problems & problemOutOfRange) != 0) {
        const int32_t pin = unfitPin_.exchange(-1);
        if (pin >= 0) {
            const PinStore::Fit fit = unfitRefused_.load() ? PinStore::Fit::refused : PinStore::Fit::clamped;
            log(uris_.logWarning, "the parameter " +
                                      PinStore::fitReport(layout_.keys[static_cast<size_t>(pin)],
                                                          layout_.ranges[static_cast<size_t>(pin)], fit,
                                                          unfitNumber_.load(), unfitTaken_.load()));
        }
    }
    if ((problems & problemNotActivated) != 0)
        log(uris_.logWarning, "run was called before activate; the outputs were left silent");
}

// Several sets before the next run leave one flag and the last value, so the audio object sees
// only the latest.
void PluginInstance::setPinFromGui(int32_t index, const PinValue& value) {
    if (index < 0 || static_cast<size_t>(index) >= pins_.size()) return;
    const ModulePin& pin = pins_[static_cast<size_t>(index)];
    // A pin the host owns as a port keeps the port's value: the GUI object's set reaches the module only
    // through the host.
    if (layout_.portOfPin[static_cast<size_t>(index)] >= 0) return;
    PinValue& stored = store_[index];
    if (pin.kind == SE_KIND_TEXT)
        stored.text = value.text;
    else
        stored.number = value.number;
    // Such a pin has no place in the audio object, so its value lives in the store alone.
    if (!pin.inAudioArray()) return;
    // Carried to the audio object on the next run's first sample.
    dirtyPins_[static_cast<size_t>(index)] = 1;
    anyDirty_ = true;
}

// The handle is the `this` given to makeModule. The float argument is ignored, as no opcode
// answered here uses it.
intptr_t PluginInstance::callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                                  float) {
    return static_cast<PluginInstance*>(handle)->answer(opcode, index, value, pointer);
}

// Runs on whichever thread is calling the module; inRun_ separates calls made within run, which
// must not touch files or allocate, from the others.
intptr_t PluginInstance::answer(int32_t opcode, int32_t index, intptr_t value, void* pointer) {
    switch (opcode) {
        case SE_HOST_CURRENT_TIME:
            return static_cast<intptr_t>(clock_);
        case SE_HOST_BUFFER_ADDRESS: {
            // The index is a pin position here, not a declaration index.
            if (index < 0 || static_cast<size_t>(index) >= audio_.size()) return 0;
            std::vector<float>& samples = audio_[static_cast<size_t>(index)].samples;
            return samples.empty() ? 0 : reinterpret_cast<intptr_t>(samples.data());
        }
        case SE_HOST_TIME_INFO:
            // The address of a member, so later changes to the record show through the same
            // pointer.
            return reinterpret_cast<intptr_t>(timeInfo_);
        case SE_HOST_ALLOW_SUSPEND:
            // Only noted, since the module is still inside its own call; refused while an input is
            // streaming.
            if (!anyInputStreaming()) suspendAllowed_ = true;
            return 0;
        case SE_HOST_PIN_TOTAL:
            return static_cast<intptr_t>(pins_.size());
        case SE_HOST_PIN_FILE_PATH:
            return answerPinFilePath(index, value, pointer);
        case SE_HOST_MESSAGE_TO_GUI:
            if (saveRequestId_ != 0 && static_cast<uint32_t>(value) == saveRequestId_) {
                // Answered in place of a save dialog: the path pin's file, written off the audio thread.
                if (inRun_)
                    scheduleWork(1);
                else
                    savePathPin();
                return 0;
            }
            if (!inRun_ && pathPin_ >= 0 && index > 0 && pointer != nullptr &&
                value != static_cast<intptr_t>(SE_FOURCC('f', 'i', 'l', 'e'))) {
                // A failed save the module reports to its GUI object (a read-only file, an error number).
                const auto* text = static_cast<const char*>(pointer);
                // Unpacks the id from the low byte up: 0x6E6F6472 reads "rdon".
                const char name[5] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                                      static_cast<char>((value >> 16) & 0xFF),
                                      static_cast<char>((value >> 24) & 0xFF), '\0'};
                // The index is the byte count here; strnlen stops at it when the text has no
                // terminator.
                const std::string detail(text, strnlen(text, static_cast<size_t>(index)));
                std::string why = std::string(name) + " " + detail;
                // The two known ids get a readable reason: a 'uerr' with detail "2" becomes the
                // system's text for error 2 followed by "(error 2)". Other ids are logged with
                // their raw name and detail.
                if (static_cast<uint32_t>(value) == SE_FOURCC('r', 'd', 'o', 'n'))
                    why = "'" + detail + "' may not be written";
                else if (static_cast<uint32_t>(value) == SE_FOURCC('u', 'e', 'r', 'r'))
                    why = std::string(std::strerror(std::atoi(detail.c_str()))) + " (error " + detail + ")";
                log(uris_.logError, "saving the file failed: " + why);
                return 0;
            }
            // Within run the message goes straight to the notify port, as keeping a copy below
            // would allocate.
            if (inRun_) {
                writeNotifyMessage(static_cast<uint32_t>(value), index, pointer);
                return 0;
            }
            // Sent outside run (the sample rate at activation, a file loaded by the worker): the last one
            // of each id is kept, sent on the notify port at the next run, and again on every patch:Get.
            if (index >= 0 && index <= (1 << 16)) {
                EarlyMessage* kept = nullptr;
                for (EarlyMessage& message : earlyMessages_)
                    if (message.id == static_cast<uint32_t>(value)) kept = &message;
                if (kept == nullptr)
                    kept = &earlyMessages_.emplace_back(EarlyMessage{static_cast<uint32_t>(value), {}});
                // A null pointer is kept as an empty message, whatever byte count came with it.
                kept->data.assign(pointer != nullptr ? static_cast<const char*>(pointer) : "",
                                  pointer != nullptr ? static_cast<size_t>(index) : 0);
                repeatMessages_ = true;
            }
            if (editor_) editor_->deliver(static_cast<uint32_t>(value), index, pointer);
            return 0;
        default:  // AnnounceOutput and RoutineReplaced need no answer
            return 0;
    }
}

// The answer is the text in the buffer; the return value is 0 in every case.
intptr_t PluginInstance::answerPinFilePath(int32_t position, intptr_t size, void* buffer) {
    if (buffer == nullptr || size <= 0) return 0;
    auto* out = static_cast<char*>(buffer);
    // Emptied before the checks, so each refusal below reads as an empty path.
    out[0] = '\0';
    if (position < 0 || static_cast<size_t>(position) >= positionPin_.size()) return 0;
    const std::string& path = store_[positionPin_[static_cast<size_t>(position)]].text;
    // Only a full path names a file: a bare name (a pin's default) would be looked for wherever the host
    // happens to run. A path that does not fit is answered empty, since a cut one names another file.
    if (path.empty() || path.front() != '/' || path.size() >= static_cast<size_t>(size)) return 0;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 0;
}

}  // namespace lv2adapter
