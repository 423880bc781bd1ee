// validate's life-cycle check, on a bare host of its own: HostInstance allows one activation per object,
// and this check is about the orders a host may choose.
#include <cstring>
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "library.h"
#include "pin_values.h"
#include "validate_checks.h"

namespace {

// Drives a module through the orders of calls a host may choose: make and dispose, a rate without
// activation, two activations in a row, and new rates and block sizes between activations.
// BareHost makes the audio object, gives its pins storage and default values, and answers its
// callbacks from its own table, buffers and clock. checkLifeCycle uses a fresh BareHost for each
// scenario and lets its destructor dispose the object. The one finding it returns itself is an
// object that could not be made; the other scenarios only have to run to their end.
constexpr int32_t largestBlock = 4096;

// Pin storage for every position at the largest block size, so buffers never move between activations.
class BareHost {
public:
    explicit BareHost(const Library& library) {
        // The module receives this object's address as its callback handle, so a BareHost must
        // stay where it was built; copying is deleted for that reason. A callback made during this
        // call finds the table and buffers still empty.
        plug_ = library.make(SE_PLUG_AUDIO, &BareHost::callback, this);
        if (plug_ == nullptr) return;
        table_ = PinTable::describe(plug_);
        // Indexed by pin position. Positions that hold no audio pin keep an empty vector, which
        // the callback answers with address 0.
        buffers_.resize(static_cast<size_t>(table_.positionCount()));
        for (const PinInfo& pin : table_.pins()) {
            if (!pin.inAudioArray()) continue;
            if (pin.isAudio()) buffers_[static_cast<size_t>(pin.position)].assign(largestBlock, 0.0f);
            const ParsedPinValue start = defaultPinValue(pin);
            if (start.value && !pin.isAudio()) {
                values_.push_back(*start.value);
                writePinValue(pin, values_.back());
            }
        }
        const double tempo = 120.0;
        std::memcpy(timeInfo_ + SE_TIME_INFO_TEMPO_OFFSET, &tempo, sizeof tempo);
    }
    ~BareHost() { disposePlug(plug_); }
    BareHost(const BareHost&) = delete;
    BareHost& operator=(const BareHost&) = delete;

    bool made() const { return plug_ != nullptr; }
    // Needs a made object: plug_ is used without a null test.
    void event(int32_t event, intptr_t value = 0, float opt = 0.0f) {
        plug_->dispatch(plug_, event, 0, value, nullptr, opt);
    }
    void pinStates() {
        for (const PinInfo& pin : table_.pins())
            if (pin.inAudioArray() && pin.isInput())
                plug_->dispatch(plug_, SE_EV_PIN_STATE, pin.position, SE_STATE_ONE_OFF, nullptr, 0.0f);
    }
    void process(int32_t count) {
        plug_->process(plug_, 0, count);
        // The clock moves on after the call, so a module that asks for the time while processing
        // gets the time of the block's first sample.
        clock_ += count;
    }

private:
    static intptr_t callback(void* handle, int32_t opcode, int32_t index, intptr_t, void* pointer, float) {
        auto& host = *static_cast<BareHost*>(handle);
        switch (opcode) {
            case SE_HOST_CURRENT_TIME:
                return static_cast<intptr_t>(host.clock_);
            case SE_HOST_TIME_INFO:
                return reinterpret_cast<intptr_t>(host.timeInfo_);
            case SE_HOST_BUFFER_ADDRESS:
                // An index outside the table gets 0 instead of reading past the vector; this also
                // covers calls made before buffers_ has its size.
                if (index < 0 || index >= static_cast<int32_t>(host.buffers_.size())) return 0;
                return host.buffers_[static_cast<size_t>(index)].empty()
                           ? 0
                           : reinterpret_cast<intptr_t>(host.buffers_[static_cast<size_t>(index)].data());
            case SE_HOST_PIN_TOTAL:
                return host.table_.declarationCount();
            case SE_HOST_PIN_FILE_PATH:
                // The module gets an empty string for a path, written into its own buffer.
                if (pointer != nullptr) static_cast<char*>(pointer)[0] = '\0';
                return 0;
            default:
                return 0;
        }
    }

    SEPlug* plug_ = nullptr;
    PinTable table_;
    std::vector<std::vector<float>> buffers_;
    std::vector<PinValue> values_;
    int64_t clock_ = 0;
    alignas(8) unsigned char timeInfo_[64] = {};
};

// One instance's whole life: made, activated at a rate and block, a block processed, disposed.
void oneLife(const Library& library) {
    BareHost host(library);
    host.event(SE_EV_RATE_CHANGE, 0, 48000.0f);
    host.event(SE_EV_BLOCK_CHANGE, 64);
    host.event(SE_EV_ACTIVATE);
    host.pinStates();
    host.process(64);
}

// Whole lives of instances must not leave memory behind: the heap is measured over two runs of lives
// after a few first ones (which may fill caches a library keeps for its life), and only growth in both
// fails. The runs are in this check's own process, where nothing else allocates between the lives.
std::string leakedPerLife(const Library& library) {
    constexpr int warmUp = 8;
    constexpr int measured = 64;
    constexpr size_t allowedGrowth = 256;
    for (int i = 0; i < warmUp; ++i) oneLife(library);
    size_t inUse[3] = {alloccount::bytesInUse(), 0, 0};
    for (int run = 1; run <= 2; ++run) {
        for (int i = 0; i < measured; ++i) oneLife(library);
        inUse[run] = alloccount::bytesInUse();
    }
    if (inUse[1] > inUse[0] + allowedGrowth && inUse[2] > inUse[1] + allowedGrowth)
        return "memory grows with every activation: " + std::to_string(inUse[2] - inUse[0]) + " bytes over " +
               std::to_string(2 * measured) + " instances made, activated, run and disposed";
    return {};
}

}  // namespace

std::string checkLifeCycle(const std::string& library) {
    Library lib(library);
    for (int i = 0; i < 100; ++i) {
        BareHost host(lib);
        if (!host.made())
            return "makeModule kind 1 made no audio object (time " + std::to_string(i + 1) + ")";
    }
    {
        // Disposed without an activation, after only a rate.
        BareHost host(lib);
        host.event(SE_EV_RATE_CHANGE, 0, 48000.0f);
    }
    {
        BareHost host(lib);
        host.event(SE_EV_RATE_CHANGE, 0, 44100.0f);
        host.event(SE_EV_BLOCK_CHANGE, 64);
        host.event(SE_EV_ACTIVATE);
        host.event(SE_EV_ACTIVATE);
        host.pinStates();
        host.process(64);
    }
    {
        // Rate and block changes between activations, with processing after each.
        BareHost host(lib);
        const struct {
            float rate;
            int32_t block;
        } steps[] = {{44100.0f, 64}, {192000.0f, 4096}, {8000.0f, 1}, {96000.0f, 333}, {22050.0f, 1024}};
        for (const auto& step : steps) {
            host.event(SE_EV_RATE_CHANGE, 0, step.rate);
            host.event(SE_EV_BLOCK_CHANGE, step.block);
            host.event(SE_EV_ACTIVATE);
            host.pinStates();
            host.process(step.block);
            host.process(step.block);
        }
    }
    return leakedPerLife(lib);
}
