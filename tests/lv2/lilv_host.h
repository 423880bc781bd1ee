// A small LV2 host over lilv for the tests: it instantiates a plug-in from the build's bundles with the
// features a DAW offers (URID map, options with the block lengths, log, state paths), feeds its ports
// run by run with events on their frames, and saves and restores its state. Like a DAW it knows audio,
// control and atom ports only, and loads no plug-in with a port of another type.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class LilvHost {
public:
    struct Options {
        double rate = 44100.0;
        int32_t maxBlock = 4096;  // 0: no options feature at all
        int32_t nominalBlock = 0;
        bool withMap = true;
        bool withWorker = true;
        bool activate = true;      // false: the caller activates (after a restore, as jalv -l does)
        uint32_t notifyBytes = 0;  // the room of each atom output in bytes; 0: 64 KiB
    };

    LilvHost(const std::string& uri, const Options& options);
    ~LilvHost();
    LilvHost(const LilvHost&) = delete;
    LilvHost& operator=(const LilvHost&) = delete;

    bool ready() const { return instance_ != nullptr; }
    // Deactivates and activates again, as a host does around a pause.
    void deactivate();
    void activate();
    const std::string& logText() const { return log_; }

    uint32_t portIndex(const std::string& symbol) const;
    bool hasPort(const std::string& symbol) const;
    std::vector<std::string> outputSymbols() const;  // audio outputs, in port order
    void setControl(const std::string& symbol, float value);
    // The value of a control input, or null for any other port.
    const float* controlAddress(const std::string& symbol) const;
    void disconnect(const std::string& symbol);

    // Events for the next run, at frames inside it.
    void addMidi(uint32_t frame, const std::vector<uint8_t>& bytes);
    void addTempo(uint32_t frame, double beatsPerMinute);
    void addPatchSet(uint32_t frame, const std::string& key, const std::string& text, bool path);
    void addPatchSetInt(uint32_t frame, const std::string& key, int32_t value);
    // A patch:Set whose value is an atom of any type (URI) with these body bytes.
    void addPatchSetAtom(uint32_t frame, const std::string& key, const std::string& type, const std::string& body);
    void addMessage(uint32_t frame, uint32_t id, const std::string& data);

    // Runs `frames` samples with the given inputs (by symbol, `frames` samples each); outputs are
    // appended to outputs(). The events added since the last run are sent and cleared.
    void run(uint32_t frames, const std::map<std::string, const float*>& inputs);
    // Allocator and lock calls made inside the plug-in's run, over every run so far.
    uint64_t allocations() const { return allocations_; }
    uint64_t locks() const { return locks_; }
    // Runs the work the plug-in scheduled, as a host's worker thread does between runs.
    void runWorker();
    const std::vector<float>& output(const std::string& symbol) const { return outputs_.at(symbol); }
    // The data blocks the plug-in sent on its notify port so far: (id, bytes).
    const std::vector<std::pair<uint32_t, std::string>>& notifications() const { return notified_; }
    // The last value of each parameter the plug-in announced with patch:Set: key -> value bytes.
    const std::map<std::string, std::string>& announced() const { return announced_; }
    // The atom type (URI) of each parameter's last announced value.
    const std::map<std::string, std::string>& announcedTypes() const { return announcedTypes_; }
    void addPatchGet(uint32_t frame);

    // The plug-in's state through its own interface: key (URI) -> (type URI, bytes).
    using StateValues = std::map<std::string, std::pair<std::string, std::string>>;
    StateValues saveState();
    // The same save, calling `during` while the plug-in stores `key`: the plug-in holds its module for
    // the whole save, so a run made there is a run that finds the module busy.
    StateValues saveStateWhile(const std::string& key, const std::function<void()>& during);
    // Restores exactly these values (anything missing is reported as missing).
    int restoreState(const StateValues& values);
    // lilv's state: into a folder, and back from it into this instance.
    void saveStateTo(const std::string& folder);
    bool restoreStateFrom(const std::string& folder);
    bool loadPreset(const std::string& presetUri);

    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID urid) const;
    LV2_Handle handle() const;

private:
    static LV2_URID mapCallback(LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapCallback(LV2_URID_Unmap_Handle handle, LV2_URID urid);
    static int logPrintf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...);
    static int logVprintf(LV2_Log_Handle handle, LV2_URID type, const char* format, va_list ap);
    void connectAll();

    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    LilvInstance* instance_ = nullptr;
    std::vector<std::string> uris_;
    std::map<std::string, LV2_URID> ids_;
    LV2_URID_Map map_{};
    LV2_URID_Unmap unmap_{};
    LV2_Log_Log logFeature_{};
    std::string log_;
    int32_t maxBlock_ = 0;
    int32_t nominalBlock_ = 0;
    uint32_t notifyBytes_ = 0;
    std::vector<LV2_Options_Option> options_;
    std::vector<LV2_Feature> featureRecords_;
    std::vector<const LV2_Feature*> features_;

    struct PortBuffer {
        std::string symbol;
        bool input = true;
        bool audio = false;
        bool control = false;
        bool atom = false;
        bool connected = true;
        float value = 0.0f;
        std::vector<float> samples;
        std::vector<uint64_t> atomSpace;
    };
    std::vector<PortBuffer> ports_;
    std::map<std::string, std::vector<float>> outputs_;
    std::vector<uint64_t> eventSpace_;
    LV2_Atom_Forge forge_{};
    LV2_Atom_Forge_Frame sequenceFrame_{};
    bool eventsOpen_ = false;
    void openEvents();
    // An event patch:Set of `key`, left open for its value.
    void openPatchSet(uint32_t frame, const std::string& key, LV2_Atom_Forge_Frame& object);
    std::vector<std::pair<uint32_t, std::string>> notified_;
    std::map<std::string, std::string> announced_;
    std::map<std::string, std::string> announcedTypes_;
    bool active_ = false;
    static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data);
    LV2_Worker_Schedule schedule_{};
    struct WorkItem {
        uint32_t size;
        uint8_t data[64];
    };
    WorkItem work_[64] = {};
    size_t workCount_ = 0;
    uint64_t allocations_ = 0;
    uint64_t locks_ = 0;
};
