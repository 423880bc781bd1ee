// The test host over lilv.
#include "lilv_host.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/log/log.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "alloc_counter.h"
#include "lock_counter.h"

namespace {

// Size in bytes of the event buffer and of each atom output buffer: 65536, held as 8192 uint64_t
// words so that the atoms inside start on 8-byte boundaries. It is also the upper bound of
// notifyBytes_.
constexpr size_t atomBytes = 1 << 16;

// Object type of the data blocks in both directions: addMessage() sends it and run() collects it
// into notified_.
#define SE_LV2_MESSAGE_URI "urn:se-kit:lv2#Message"

// lilv calls this from saveStateTo() to read port values. It hands out the address of the live
// value in ports_, not a copy; a symbol that is not a control input gives null with size and type
// 0.
const void* getPortValue(const char* symbol, void* userData, uint32_t* size, uint32_t* type) {
    auto* host = static_cast<LilvHost*>(userData);
    const float* value = host->controlAddress(symbol);
    *size = value != nullptr ? sizeof(float) : 0;
    *type = value != nullptr ? host->map(LV2_ATOM__Float) : 0;
    return value;
}

// As a DAW's plug-in scan does (Ardour's): a plug-in with a port of any other data type than audio,
// control or atom is not loaded. Returns what is wrong, or nothing.
std::string unknownPortType(LilvWorld* world, const LilvPlugin* plugin) {
    std::string problem;
    LilvNode* known[] = {lilv_new_uri(world, LV2_CORE__AudioPort), lilv_new_uri(world, LV2_CORE__ControlPort),
                         lilv_new_uri(world, LV2_ATOM__AtomPort)};
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin) && problem.empty(); ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        bool isKnown = false;
        for (LilvNode* type : known) isKnown = isKnown || lilv_port_is_a(plugin, port, type);
        if (!isKnown)
            problem = "port " + std::to_string(i) + " (" +
                      lilv_node_as_string(lilv_port_get_symbol(plugin, port)) + ") has no known data type\n";
    }
    for (LilvNode* type : known) lilv_node_free(type);
    return problem;
}

}  // namespace

// Each early return leaves instance_ null, which is what ready() tests. The steps depend on their
// order: the URID map before the options, the options before the feature list, the features before
// the instance, and the port buffers before connectAll().
LilvHost::LilvHost(const std::string& uri, const Options& options)
    : maxBlock_(options.maxBlock),
      nominalBlock_(options.nominalBlock),
      notifyBytes_(options.notifyBytes > 0 && options.notifyBytes < atomBytes
                       ? options.notifyBytes
                       : static_cast<uint32_t>(atomBytes)) {
    world_ = lilv_world_new();
    lilv_world_load_all(world_);
    LilvNode* node = lilv_new_uri(world_, uri.c_str());
    plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
    lilv_node_free(node);
    if (plugin_ == nullptr) return;
    // A refused plug-in leaves its reason in log_, so logText() tells this case from a URI that
    // was not found, where the log stays empty.
    log_ = unknownPortType(world_, plugin_);
    if (!log_.empty()) return;

    map_ = {this, &LilvHost::mapCallback};
    unmap_ = {this, &LilvHost::unmapCallback};
    logFeature_ = {this, &LilvHost::logPrintf, &LilvHost::logVprintf};
    // map() needs only uris_ and ids_, so the host can number URIs here before the plug-in exists.
    // Host and plug-in share one numbering.
    const LV2_URID intType = map(LV2_ATOM__Int);
    if (maxBlock_ > 0)
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
                            intType, &maxBlock_});
    if (nominalBlock_ > 0)
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t),
                            intType, &nominalBlock_});
    // A zeroed entry ends the options array. It is pushed before options_.data() is taken below,
    // because a later push_back could move the array the feature points to.
    options_.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
    // Without the map no other feature is offered either: log, options and worker schedule are all
    // added inside this branch, whatever withWorker says.
    if (options.withMap) {
        featureRecords_.push_back({LV2_URID__map, &map_});
        featureRecords_.push_back({LV2_URID__unmap, &unmap_});
        featureRecords_.push_back({LV2_LOG__log, &logFeature_});
        if (maxBlock_ > 0 || nominalBlock_ > 0)
            featureRecords_.push_back({LV2_OPTIONS__options, options_.data()});
        if (options.withWorker) {
            schedule_ = {this, &LilvHost::scheduleWork};
            featureRecords_.push_back({LV2_WORKER__schedule, &schedule_});
        }
    }
    // The addresses are taken only once featureRecords_ is complete, as growing it would move the
    // records. The null pointer after them ends the list, as LV2 requires.
    for (const LV2_Feature& f : featureRecords_) features_.push_back(&f);
    features_.push_back(nullptr);

    instance_ = lilv_plugin_instantiate(plugin_, options.rate, features_.data());
    if (instance_ == nullptr) return;

    LilvNode* inputClass = lilv_new_uri(world_, LV2_CORE__InputPort);
    LilvNode* audioClass = lilv_new_uri(world_, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri(world_, LV2_CORE__ControlPort);
    LilvNode* atomClass = lilv_new_uri(world_, LV2_ATOM__AtomPort);
    const uint32_t count = lilv_plugin_get_num_ports(plugin_);
    // ports_ gets its final size here. Later code keeps pointers into it, such as the &p.value
    // connected to each control port, so it must not grow afterwards.
    ports_.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, i);
        PortBuffer& buffer = ports_[i];
        buffer.symbol = lilv_node_as_string(lilv_port_get_symbol(plugin_, port));
        buffer.input = lilv_port_is_a(plugin_, port, inputClass);
        buffer.audio = lilv_port_is_a(plugin_, port, audioClass);
        buffer.control = lilv_port_is_a(plugin_, port, controlClass);
        buffer.atom = lilv_port_is_a(plugin_, port, atomClass);
        if (buffer.control) {
            LilvNode* defaultValue = nullptr;
            lilv_port_get_range(plugin_, port, &defaultValue, nullptr, nullptr);
            if (defaultValue != nullptr) buffer.value = lilv_node_as_float(defaultValue);
            lilv_node_free(defaultValue);
        }
        if (buffer.atom) buffer.atomSpace.assign(atomBytes / sizeof(uint64_t), 0);
        // Creates an empty entry for each audio output, so output() finds the symbol even before
        // the first run; its at() would throw otherwise.
        if (buffer.audio && !buffer.input) outputs_[buffer.symbol];
    }
    for (LilvNode* n : {inputClass, audioClass, controlClass, atomClass}) lilv_node_free(n);
    eventSpace_.assign(atomBytes / sizeof(uint64_t), 0);
    // The forge looks up its atom type numbers through map_, also when withMap kept the map from
    // the plug-in. The add functions cannot be used before this.
    lv2_atom_forge_init(&forge_, &map_);
    connectAll();
    if (options.activate) activate();
}

// active_ makes repeated calls harmless: the plug-in sees deactivate only after a matching
// activate. The destructor relies on this when the caller has already deactivated.
void LilvHost::deactivate() {
    if (active_) lilv_instance_deactivate(instance_);
    active_ = false;
}

void LilvHost::activate() {
    if (!active_) lilv_instance_activate(instance_);
    active_ = true;
}

// The instance goes first, since it was made from plugin_, which belongs to the world. A
// constructor that returned early has no instance, and only the world is freed.
LilvHost::~LilvHost() {
    if (instance_ != nullptr) {
        deactivate();
        lilv_instance_free(instance_);
    }
    lilv_world_free(world_);
}

// An id is the position in uris_ plus one: the first URI gets 1, the second 2, and 0 stays free to
// mean "no URID". Entries are not removed, so an id keeps its meaning for the host's lifetime.
LV2_URID LilvHost::map(const char* uri) {
    const auto found = ids_.find(uri);
    if (found != ids_.end()) return found->second;
    uris_.push_back(uri);
    const auto id = static_cast<LV2_URID>(uris_.size());
    ids_[uri] = id;
    return id;
}

// Reverses map(): id 1 reads uris_[0]. Zero and ids not yet given out return null.
const char* LilvHost::unmap(LV2_URID urid) const {
    return urid >= 1 && urid <= uris_.size() ? uris_[urid - 1].c_str() : nullptr;
}

LV2_URID LilvHost::mapCallback(LV2_URID_Map_Handle handle, const char* uri) {
    return static_cast<LilvHost*>(handle)->map(uri);
}

const char* LilvHost::unmapCallback(LV2_URID_Unmap_Handle handle, LV2_URID urid) {
    return static_cast<LilvHost*>(handle)->unmap(urid);
}

int LilvHost::logPrintf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const int n = logVprintf(handle, type, format, ap);
    va_end(ap);
    return n;
}

// Appends at most 1023 characters of a message to log_, but returns the full length vsnprintf
// reports: a message of 2000 characters returns 2000 with 1023 kept.
int LilvHost::logVprintf(LV2_Log_Handle handle, LV2_URID, const char* format, va_list ap) {
    char text[1024];
    const int n = std::vsnprintf(text, sizeof text, format, ap);
    static_cast<LilvHost*>(handle)->log_ += text;
    return n;
}

// Called by the plug-in from inside run(). The bytes are copied into a fixed array because the
// caller's data need not outlive the call, and because a growing queue would add the host's own
// allocations to allocations_. A full queue (64 items) or an item over 64 bytes is refused.
LV2_Worker_Status LilvHost::scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data) {
    auto* host = static_cast<LilvHost*>(handle);
    if (host->workCount_ == std::size(host->work_) || size > sizeof(WorkItem::data))
        return LV2_WORKER_ERR_NO_SPACE;
    WorkItem& item = host->work_[host->workCount_++];
    item.size = size;
    std::memcpy(item.data, data, size);
    return LV2_WORKER_SUCCESS;
}

// Performs the queued items in the order they were scheduled, on the calling thread. The queue is
// emptied even when the plug-in has no worker interface.
void LilvHost::runWorker() {
    const auto* worker = static_cast<const LV2_Worker_Interface*>(
        lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
    const size_t count = workCount_;
    workCount_ = 0;
    if (worker == nullptr) return;
    // Replies from the worker are accepted and dropped; nothing is passed back to the plug-in's
    // work_response.
    auto respond = [](LV2_Worker_Respond_Handle, uint32_t, const void*) { return LV2_WORKER_SUCCESS; };
    for (size_t i = 0; i < count; ++i) worker->work(handle(), respond, this, work_[i].size, work_[i].data);
}

LV2_Handle LilvHost::handle() const {
    return lilv_instance_get_handle(instance_);
}

// Throws for an unknown symbol, so setControl() and disconnect() fail loudly on a misspelt port.
// Use hasPort() first where the port may be absent.
uint32_t LilvHost::portIndex(const std::string& symbol) const {
    for (uint32_t i = 0; i < ports_.size(); ++i)
        if (ports_[i].symbol == symbol) return i;
    throw std::invalid_argument("no port " + symbol);
}

bool LilvHost::hasPort(const std::string& symbol) const {
    for (const PortBuffer& p : ports_)
        if (p.symbol == symbol) return true;
    return false;
}

std::vector<std::string> LilvHost::outputSymbols() const {
    std::vector<std::string> symbols;
    for (const PortBuffer& p : ports_)
        if (p.audio && !p.input) symbols.push_back(p.symbol);
    return symbols;
}

const float* LilvHost::controlAddress(const std::string& symbol) const {
    for (const PortBuffer& p : ports_)
        if (p.symbol == symbol && p.control && p.input) return &p.value;
    return nullptr;
}

// Writes into the float the port is already connected to, so the plug-in sees the new value at its
// next run without reconnecting. The value is not checked against the port's range.
void LilvHost::setControl(const std::string& symbol, float value) {
    ports_.at(portIndex(symbol)).value = value;
}

// The flag matters as much as the null pointer: connectAll() runs again whenever the audio buffers
// grow and would otherwise connect the port once more.
void LilvHost::disconnect(const std::string& symbol) {
    const uint32_t index = portIndex(symbol);
    ports_[index].connected = false;
    lilv_instance_connect_port(instance_, index, nullptr);
}

// Must run again after an audio buffer has been resized, since the vector may have moved. Audio
// ports get null until the first run gives them samples. All atom inputs share eventSpace_, so
// each of them receives the same events.
void LilvHost::connectAll() {
    for (uint32_t i = 0; i < ports_.size(); ++i) {
        PortBuffer& p = ports_[i];
        if (!p.connected) {
            lilv_instance_connect_port(instance_, i, nullptr);
        } else if (p.control) {
            lilv_instance_connect_port(instance_, i, &p.value);
        } else if (p.atom) {
            lilv_instance_connect_port(instance_, i, p.input ? eventSpace_.data() : p.atomSpace.data());
        } else {
            lilv_instance_connect_port(instance_, i, p.samples.empty() ? nullptr : p.samples.data());
        }
    }
}

// Starts a new sequence at the beginning of eventSpace_ on the first event after a run; further
// calls do nothing until run() closes it. Events are stored in the order they are added and
// nothing sorts them, so callers add them by rising frame.
void LilvHost::openEvents() {
    if (eventsOpen_) return;
    eventsOpen_ = true;
    lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<uint8_t*>(eventSpace_.data()), atomBytes);
    lv2_atom_forge_sequence_head(&forge_, &sequenceFrame_, 0);
}

void LilvHost::addMidi(uint32_t frame, const std::vector<uint8_t>& bytes) {
    openEvents();
    lv2_atom_forge_frame_time(&forge_, frame);
    lv2_atom_forge_atom(&forge_, static_cast<uint32_t>(bytes.size()),
                        map("http://lv2plug.in/ns/ext/midi#MidiEvent"));
    // The forge pads the body to 8 bytes while the atom's size stays exact: a 3-byte message has
    // size 3 and takes 24 bytes with its time stamp and header.
    lv2_atom_forge_write(&forge_, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void LilvHost::addTempo(uint32_t frame, double beatsPerMinute) {
    openEvents();
    lv2_atom_forge_frame_time(&forge_, frame);
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_object(&forge_, &object, 0, map(LV2_TIME__Position));
    lv2_atom_forge_key(&forge_, map(LV2_TIME__beatsPerMinute));
    lv2_atom_forge_float(&forge_, static_cast<float>(beatsPerMinute));
    lv2_atom_forge_pop(&forge_, &object);
}

// The caller writes exactly one value and then pops `object`. The frame belongs to the caller
// because the forge keeps a pointer to it until the pop, so a local frame in here would be gone
// too early.
void LilvHost::openPatchSet(uint32_t frame, const std::string& key, LV2_Atom_Forge_Frame& object) {
    openEvents();
    lv2_atom_forge_frame_time(&forge_, frame);
    lv2_atom_forge_object(&forge_, &object, 0, map(LV2_PATCH__Set));
    lv2_atom_forge_key(&forge_, map(LV2_PATCH__property));
    lv2_atom_forge_urid(&forge_, map(key.c_str()));
    lv2_atom_forge_key(&forge_, map(LV2_PATCH__value));
}

void LilvHost::addPatchSet(uint32_t frame, const std::string& key, const std::string& text, bool path) {
    LV2_Atom_Forge_Frame object;
    openPatchSet(frame, key, object);
    if (path)
        lv2_atom_forge_path(&forge_, text.c_str(), static_cast<uint32_t>(text.size() + 1));
    else
        lv2_atom_forge_string(&forge_, text.c_str(), static_cast<uint32_t>(text.size()));
    lv2_atom_forge_pop(&forge_, &object);
}

void LilvHost::addPatchSetInt(uint32_t frame, const std::string& key, int32_t value) {
    LV2_Atom_Forge_Frame object;
    openPatchSet(frame, key, object);
    lv2_atom_forge_int(&forge_, value);
    lv2_atom_forge_pop(&forge_, &object);
}

// Type and body are written as given, without checking that they fit each other, so a test can
// send a value of an unexpected type or size.
void LilvHost::addPatchSetAtom(uint32_t frame, const std::string& key, const std::string& type,
                               const std::string& body) {
    LV2_Atom_Forge_Frame object;
    openPatchSet(frame, key, object);
    lv2_atom_forge_atom(&forge_, static_cast<uint32_t>(body.size()), map(type.c_str()));
    lv2_atom_forge_write(&forge_, body.data(), static_cast<uint32_t>(body.size()));
    lv2_atom_forge_pop(&forge_, &object);
}

void LilvHost::addPatchGet(uint32_t frame) {
    openEvents();
    lv2_atom_forge_frame_time(&forge_, frame);
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_object(&forge_, &object, 0, map(LV2_PATCH__Get));
    lv2_atom_forge_pop(&forge_, &object);
}

// The chunk is one byte longer than `data`, as the closing zero of the string is sent too: 5 bytes
// of data arrive as a chunk of 6.
void LilvHost::addMessage(uint32_t frame, uint32_t id, const std::string& data) {
    openEvents();
    lv2_atom_forge_frame_time(&forge_, frame);
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_object(&forge_, &object, 0, map(SE_LV2_MESSAGE_URI));
    lv2_atom_forge_key(&forge_, map("urn:se-kit:lv2#id"));
    lv2_atom_forge_int(&forge_, static_cast<int32_t>(id));
    lv2_atom_forge_key(&forge_, map("urn:se-kit:lv2#data"));
    lv2_atom_forge_atom(&forge_, static_cast<uint32_t>(data.size() + 1), map(LV2_ATOM__Chunk));
    lv2_atom_forge_write(&forge_, data.c_str(), static_cast<uint32_t>(data.size() + 1));
    lv2_atom_forge_pop(&forge_, &object);
}

void LilvHost::run(uint32_t frames, const std::map<std::string, const float*>& inputs) {
    // With no events added this still writes an empty sequence; without it the plug-in would read
    // the previous run's events again.
    openEvents();
    lv2_atom_forge_pop(&forge_, &sequenceFrame_);
    eventsOpen_ = false;
    bool reconnect = false;
    for (PortBuffer& p : ports_) {
        // Buffers only grow, so a shorter run after a long one keeps its pointers and needs no
        // reconnect.
        if (p.audio && p.samples.size() < frames) {
            p.samples.resize(frames);
            reconnect = true;
        }
    }
    if (reconnect) connectAll();
    for (PortBuffer& p : ports_) {
        if (p.audio && p.input) {
            const auto found = inputs.find(p.symbol);
            if (found != inputs.end())
                std::memcpy(p.samples.data(), found->second, frames * sizeof(float));
            else
                std::fill_n(p.samples.data(), frames, 0.0f);
        }
        if (p.atom && !p.input) {
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(p.atomSpace.data());
            // Before each run the size field tells the plug-in how much room it has: 65536 - 8 =
            // 65528 by default. It has to be set anew because the last run left the size of its
            // output there. Type 0 marks the port as unwritten, and the check after the run skips
            // it.
            sequence->atom.type = 0;
            sequence->atom.size = notifyBytes_ - static_cast<uint32_t>(sizeof(LV2_Atom));
        }
    }
    // Only the plug-in's run is counted: allocator and lock calls inside it are faults.
    alloccount::counter().reset();
    lockcount::counter().reset();
    alloccount::counter().begin();
    lockcount::counter().begin();
    lilv_instance_run(instance_, frames);
    // Counting ends before the outputs are collected, because the inserts and strings below
    // allocate on the host's behalf.
    allocations_ += alloccount::counter().end();
    locks_ += lockcount::counter().end();
    for (PortBuffer& p : ports_) {
        // Only the first `frames` samples belong to this run; the buffer may be longer from an
        // earlier one.
        if (p.audio && !p.input)
            outputs_[p.symbol].insert(outputs_[p.symbol].end(), p.samples.begin(),
                                      p.samples.begin() + frames);
        if (p.atom && !p.input) {
            const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(p.atomSpace.data());
            if (sequence->atom.type != map(LV2_ATOM__Sequence)) continue;
            LV2_ATOM_SEQUENCE_FOREACH(sequence, event) {
                const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
                // A later patch:Set of the same key replaces the earlier one. The value is kept as
                // raw body bytes, so an Int gives a string of 4 bytes. A set without property or
                // value is ignored.
                if (object->body.otype == map(LV2_PATCH__Set)) {
                    const LV2_Atom* property = nullptr;
                    const LV2_Atom* value = nullptr;
                    lv2_atom_object_get(object, map(LV2_PATCH__property), &property, map(LV2_PATCH__value),
                                        &value, 0);
                    if (property != nullptr && value != nullptr) {
                        const std::string key = unmap(reinterpret_cast<const LV2_Atom_URID*>(property)->body);
                        announced_[key] =
                            std::string(static_cast<const char*>(LV2_ATOM_BODY_CONST(value)), value->size);
                        announcedTypes_[key] = unmap(value->type);
                    }
                    continue;
                }
                if (object->body.otype != map(SE_LV2_MESSAGE_URI)) continue;
                const LV2_Atom* id = nullptr;
                const LV2_Atom* data = nullptr;
                lv2_atom_object_get(object, map("urn:se-kit:lv2#id"), &id, map("urn:se-kit:lv2#data"), &data,
                                    0);
                // A message needs an id but not data: without data it is recorded with an empty
                // string. notified_ grows over all runs and is not cleared.
                if (id == nullptr) continue;
                notified_.emplace_back(
                    static_cast<uint32_t>(reinterpret_cast<const LV2_Atom_Int*>(id)->body),
                    data != nullptr
                        ? std::string(static_cast<const char*>(LV2_ATOM_BODY_CONST(data)), data->size)
                        : std::string());
            }
        }
    }
}

namespace {

// What storeValue() needs during one save. `during` is null when there is nothing to call or once
// it has been called.
struct StateCollector {
    LilvHost* host;
    LilvHost::StateValues* values;
    std::string duringKey;
    const std::function<void()>* during = nullptr;
};

LV2_State_Status storeValue(LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                            uint32_t type, uint32_t) {
    auto* collector = static_cast<StateCollector*>(handle);
    if (collector->during != nullptr && collector->duringKey == collector->host->unmap(key)) {
        // The pointer is cleared before the call, so the function runs once per save even if the
        // key is stored again meanwhile. It runs before this value is recorded.
        const std::function<void()>* during = collector->during;
        collector->during = nullptr;
        (*during)();
    }
    (*collector->values)[collector->host->unmap(key)] = {collector->host->unmap(type),
                                                         std::string(static_cast<const char*>(value), size)};
    return LV2_STATE_SUCCESS;
}

struct StateSource {
    LilvHost* host;
    const LilvHost::StateValues* values;
    uint32_t typeId;
};

// The returned pointer refers to the bytes inside the caller's StateValues, which outlive the
// restore call. A missing key returns null and leaves size, type and flags untouched.
const void* retrieveValue(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                          uint32_t* flags) {
    auto* source = static_cast<StateSource*>(handle);
    const auto found = source->values->find(source->host->unmap(key));
    if (found == source->values->end()) return nullptr;
    *size = found->second.second.size();
    *type = source->host->map(found->second.first.c_str());
    *flags = LV2_STATE_IS_POD;
    return found->second.second.data();
}

// Null when the plug-in offers no state interface; both callers check for it.
const LV2_State_Interface* stateInterface(LilvInstance* instance) {
    return static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance, LV2_STATE__interface));
}

// lilv calls this for each port value of a state or preset. Unknown symbols are skipped here
// because setControl() would throw through lilv's C code.
void setPortValue(const char* symbol, void* userData, const void* value, uint32_t size, uint32_t) {
    if (size != sizeof(float)) return;
    auto* host = static_cast<LilvHost*>(userData);
    if (host->hasPort(symbol)) host->setControl(symbol, *static_cast<const float*>(value));
}

}  // namespace

LilvHost::StateValues LilvHost::saveState() {
    return saveStateWhile({}, {});
}

// An empty function makes this a plain save, which is how saveState() uses it. If the plug-in does
// not store `key`, `during` is not called. A plug-in without a state interface gives an empty map.
LilvHost::StateValues LilvHost::saveStateWhile(const std::string& key, const std::function<void()>& during) {
    StateValues values;
    StateCollector collector{this, &values, key, during ? &during : nullptr};
    const LV2_State_Interface* state = stateInterface(instance_);
    if (state != nullptr) state->save(handle(), storeValue, &collector, LV2_STATE_IS_POD, features_.data());
    return values;
}

// Returns -1 without a state interface, otherwise the plug-in's own status, where 0 is success.
int LilvHost::restoreState(const StateValues& values) {
    StateSource source{this, &values, 0};
    const LV2_State_Interface* state = stateInterface(instance_);
    if (state == nullptr) return -1;
    return state->restore(handle(), retrieveValue, &source, LV2_STATE_IS_POD, features_.data());
}

// The state holds the control inputs, read through getPortValue(), and what the plug-in stores
// itself. The folder serves for copied files, links and the saved state.ttl alike.
void LilvHost::saveStateTo(const std::string& folder) {
    LilvState* state =
        lilv_state_new_from_instance(plugin_, instance_, &map_, nullptr, folder.c_str(), folder.c_str(),
                                     folder.c_str(), getPortValue, this, 0, features_.data());
    lilv_state_save(world_, &map_, &unmap_, state, nullptr, folder.c_str(), "state.ttl");
    lilv_state_free(state);
}

// False means state.ttl could not be loaded. True means the state was handed over;
// lilv_state_restore reports no result, so a refusal by the plug-in does not show here.
bool LilvHost::restoreStateFrom(const std::string& folder) {
    const std::string file = folder + "/state.ttl";
    LilvState* state = lilv_state_new_from_file(world_, &map_, nullptr, file.c_str());
    if (state == nullptr) return false;
    lilv_state_restore(state, instance_, setPortValue, this, 0, features_.data());
    lilv_state_free(state);
    return true;
}

bool LilvHost::loadPreset(const std::string& presetUri) {
    LilvNode* node = lilv_new_uri(world_, presetUri.c_str());
    // Loading the world reads only the bundles' manifests. The preset's own file, with its port
    // values, has to be loaded before a state can be built from it.
    lilv_world_load_resource(world_, node);
    LilvState* state = lilv_state_new_from_world(world_, &map_, node);
    lilv_node_free(node);
    if (state == nullptr) return false;
    lilv_state_restore(state, instance_, setPortValue, this, 0, features_.data());
    lilv_state_free(state);
    return true;
}
