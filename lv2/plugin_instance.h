// One LV2 plug-in instance playing the host's part for a module's audio object: it owns the buffers the
// module keeps, answers the kit's opcodes, turns ports, MIDI, parameters and transport into pin events
// on their exact samples, splits run() into calls no longer than the module's block, and honours
// suspension. The module's GUI object, where the profile asks for it, runs headless beside it.
#pragma once

#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "held_keys.h"
#include "input_watch.h"
#include "module_pins.h"
#include "pin_store.h"
#include "port_layout.h"
#include "uris.h"

namespace lv2adapter {

class EditorHost;

// Problems found where nothing may be logged (inside run); reported later from the main thread.
enum Problem : uint32_t {
    problemZeroRun = 1u << 0,
    problemLongRun = 1u << 1,
    problemTooManyEvents = 1u << 2,
    problemTextTooLong = 1u << 3,
    problemNotActivated = 1u << 4,
    problemNoWorker = 1u << 5,
    problemUnconnected = 1u << 6,
    problemHeldMessages = 1u << 7,
    problemNotifyTooSmall = 1u << 8,
    problemOutOfRange = 1u << 9,
};

class PluginInstance {
public:
    // Null, with the reason in the host's log, when the module makes no audio object.
    static PluginInstance* create(double rate, const char* bundlePath, const LV2_Feature* const* features);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    void connect(uint32_t port, void* data);
    void activate();
    void deactivate();
    void run(uint32_t frames);

    // State (plugin_state.cpp).
    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t flags,
                          const LV2_Feature* const* features);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t flags,
                             const LV2_Feature* const* features);

    // Worker (plugin_files.cpp): file loads and saves the module asks for, off the audio thread.
    LV2_Worker_Status work(LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                           uint32_t size, const void* data);

    // Writes a message to the host's log (not from run).
    void log(LV2_URID type, const std::string& text) const;
    void reportProblems();

    // For the headless editor: a GUI object's set of a pin, stored and carried to the audio object.
    void setPinFromGui(int32_t index, const PinValue& value);
    const std::vector<ModulePin>& pins() const { return pins_; }
    const PinStore& store() const { return store_; }
    const PortLayout& layout() const { return layout_; }

private:
    struct AudioBuffer {
        int32_t position = -1;
        int32_t pin = -1;
        int32_t port = -1;  // -1: the pin is fed by nothing and holds its default
        bool input = true;
        bool watched = false;  // an input whose samples come from a port (not a control)
        bool midiGate = false;
        std::vector<float> samples;
        InputWatch watch;
        float last = 0.0f;  // an output's last written sample
        int32_t state = 0;  // the last state sent for an input
    };
    struct TimedEvent {
        uint32_t frame;
        enum class Kind { tempo, note, pin, message, get } kind;
        double number;  // a note: noteOn, noteOff or allNotesOff
        int32_t pin;
        const void* data;
        uint32_t size;
        uint32_t id;  // a message's id; a note's key

    };

    static constexpr double noteOn = 1.0;
    static constexpr double noteOff = -1.0;
    static constexpr double allNotesOff = 0.0;

    PluginInstance() = default;
    bool build(double rate, const char* bundlePath, const LV2_Feature* const* features);
    static intptr_t callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                             float opt);
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* pointer);
    intptr_t answerPinFilePath(int32_t position, intptr_t size, void* buffer);

    // run() pieces (plugin_run.cpp).
    void readEvents(uint32_t frames);  // appends the atom input's events to events_
    void readObject(uint32_t frame, const LV2_Atom_Object* object);
    void fillInputs(uint32_t start, uint32_t length);
    // A note event on the held keys: a note on holds its key, a note off releases it, all notes off
    // (CC 120, 123) releases every key.
    void applyNote(const TimedEvent& event);
    void applyControlChanges();
    void sendStartEvents(uint32_t length);
    void applyEvent(const TimedEvent& event);
    // A patch:Set's value into `value`; false, and flagged, for a text longer than the room it has.
    bool takeSetValue(const TimedEvent& event, PinValue& value);
    // Sends the states the watched inputs take on sample `at` of a piece of `length`, and answers the
    // first sample after it and before `end` on which one changes (else `end`).
    uint32_t applyWatches(uint32_t at, uint32_t length, uint32_t end);
    void processPiece(uint32_t at, uint32_t count);
    void copyOutputs(uint32_t start, uint32_t length);
    void sendPinState(int32_t position, int32_t state);
    void sendPinValue(const ModulePin& pin, const PinValue& value);
    void suspendIfAllowed();
    bool anyInputStreaming() const;
    uint32_t notifyRoom();  // points the forge at the notify sequence's end; the bytes left
    // Room an event on notify takes besides its value: the event header, the object, two properties
    // and the value's header, padded.
    static constexpr size_t notifyEventOverhead = 96;
    // Whether an event with a value of `payload` bytes fits the host's notify buffer when it is empty.
    bool fitsEmptyNotify(size_t payload) const;
    // The parameters' announcement, from its first parameter on, at the next run.
    void startAnnouncement() {
        announceParameters_ = true;
        announceNext_ = 0;
    }
    void writeParameters();
    void writeRepeatedMessages();
    bool writeNotifyMessage(uint32_t id, int32_t byteCount, const void* data);
    void openNotify();
    void holdOutputs(uint32_t frames);
    // A held run's events (plugin_held_events.cpp): what lasts of them is kept without touching the module,
    // and handed on as events on the first sample of the next run that plays it.
    void keepHeldEvents(uint32_t frames);
    void addHeldEvents();

    // The audio object is called by one thread at a time: run() takes it when it is free and otherwise
    // holds its outputs for that run; other threads (worker, state save) wait for it.
    bool enterAudio();
    void leaveAudio();
    void enterOther();
    void leaveOther();
    static constexpr uint32_t maxWorkBytes = 1024;  // a path handed to the worker
    void scheduleWork(uint32_t kind, uint32_t pin = 0, const void* data = nullptr, uint32_t size = 0);
    void sendDirtyPins();
    void loadPathPin();
    void savePathPin();
    bool exportData(std::string& bytes);  // with the module held
    void importData();
    void applyDataOrPath();  // with the module held

    SEPlug* plug_ = nullptr;
    std::vector<ModulePin> pins_;
    PortLayout layout_;
    PinStore store_;
    Uris uris_;
    LV2_URID_Map* map_ = nullptr;
    LV2_Log_Log* logger_ = nullptr;
    std::vector<LV2_URID> pinKeys_;  // by declaration index: the URID of the pin's state key
    std::vector<char> dirtyPins_;    // by declaration index: set by the GUI object, not yet sent
    bool anyDirty_ = false;
    bool announceParameters_ = true;  // the parameters' values go out on the notify port at the next run
    size_t announceNext_ = 0;         // declaration index the announcement goes on from in the next run
    struct EarlyMessage {
        uint32_t id;
        std::string data;
    };
    std::vector<EarlyMessage> earlyMessages_;  // the last of each id sent outside run
    bool repeatMessages_ = false;
    size_t repeatNext_ = 0;  // the early message the repetition goes on from in the next run

    float rate_ = 44100.0f;
    int32_t blockSize_ = 1024;
    bool hostGaveMaximum_ = false;
    std::vector<void*> portData_;
    std::vector<float> lastControl_;                   // by port: the value last applied
    std::vector<AudioBuffer> audio_;                   // by pin position; only audio pins have samples
    std::vector<int32_t> audioInputs_, audioOutputs_;  // positions
    std::vector<int32_t> watchedInputs_;               // positions of the inputs fed by audio or CV ports
    // The control input ports, with the pin each feeds: the ports run() reads for changes.
    struct ControlInput {
        uint32_t port;
        int32_t pin;
    };
    std::vector<ControlInput> controlInputs_;
    uint32_t unconnectedPorts_ = 0;     // ports other than atom ports that the host has not connected
    std::vector<int32_t> positionPin_;  // declaration index by position

    bool moduleActivated_ = false;
    bool startEventsDue_ = true;
    bool inRun_ = false;
    bool suspended_ = false;
    bool suspendAllowed_ = false;
    int64_t clock_ = 0;
    HeldKeys heldKeys_;  // the MIDI keys that hold the gate open
    alignas(8) unsigned char timeInfo_[64] = {};
    std::array<TimedEvent, 512> events_{};
    size_t eventCount_ = 0;
    std::atomic<uint32_t> problems_{0};
    std::atomic<int32_t> unconnectedPort_{-1};  // the first port run found unconnected
    std::atomic<uint32_t> heldMessagesDropped_{0};
    // The first parameter set in run with a number that did not fit its pin, for the log.
    std::atomic<int32_t> unfitPin_{-1};
    std::atomic<double> unfitNumber_{0.0};
    std::atomic<double> unfitTaken_{0.0};
    std::atomic<bool> unfitRefused_{false};

    // What held runs leave for the next run, in room made when the instance is built.
    PinStore heldValues_;           // by declaration index: the last patch:Set of each parameter ...
    std::vector<char> heldSetDue_;  // ... where this is set
    bool anyHeldSet_ = false;
    bool heldTempoDue_ = false;
    double heldTempo_ = 0.0;
    bool heldGet_ = false;
    bool heldSaveAnswerDue_ = false;  // the last answer to a save request, with its path
    uint32_t heldSaveAnswerSize_ = 0;
    std::array<char, maxWorkBytes> heldSaveAnswer_{};
    LV2_Atom_Forge forge_{};  // initialised once: initialising maps URIs, which a host may not do in run
    LV2_Atom_Sequence* notify_ = nullptr;
    uint32_t notifyCapacity_ = 0;

    std::atomic<int> owner_{0};
    LV2_Worker_Schedule* schedule_ = nullptr;
    int32_t pathPin_ = -1;        // declaration index of the path pin, or -1
    uint32_t saveRequestId_ = 0;  // the module's request for a save, or 0
    std::string pendingData_;     // the module's data restored before its activation
    bool pendingDataDue_ = false;
    bool pendingPathDue_ = false;  // the path pin's file to load once the module is active
    // Data handed to the module that it takes in only on its next call: saved as they are until then.
    std::string handedData_;
    bool dataHandedOnly_ = false;

    std::unique_ptr<EditorHost> editor_;
    // By declaration index: the pins a restore before activation set. The editor opens as new (its
    // starting values) and then takes these, so that pins the state lacks keep the starting values.
    std::vector<char> restoredBeforeActivate_;
    void openEditor();
    friend class EditorHost;
};

}  // namespace lv2adapter
