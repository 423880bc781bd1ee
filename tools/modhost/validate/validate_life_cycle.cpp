// validate's life-cycle check, on the host side's audio host through its hook for orders no host of ours
// takes: HostInstance itself allows one activation per object, and this check is about the orders a host
// may choose.
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "host_instance.h"
#include "library.h"
#include "pin_values.h"
#include "validate_checks.h"

namespace {

constexpr int32_t largestBlock = 4096;

// Pin storage for every position at the largest block size, so buffers never move between activations,
// every pin at its default, and a tempo to answer.
class LifeCycleHost {
public:
    explicit LifeCycleHost(const Library& library) : host_(HostInstance::makeIfAny(library, trace_)) {
        if (host_ == nullptr) return;
        host_->fixBuffers(largestBlock);
        host_->setTempo(120.0);
        for (const PinInfo& pin : host_->pins().pins()) {
            if (!pin.inAudioArray() || pin.isAudio()) continue;
            const ParsedPinValue start = defaultPinValue(pin);
            if (!start.value) continue;
            values_.push_back(*start.value);
            writePinValue(pin, values_.back());
        }
    }

    bool made() const { return host_ != nullptr; }
    void event(int32_t event, intptr_t value = 0, float opt = 0.0f) {
        host_->sendRawEvent(event, 0, value, opt);
    }
    void pinStates() {
        for (const PinInfo& pin : host_->pins().pins())
            if (pin.inAudioArray() && pin.isInput())
                host_->sendRawEvent(SE_EV_PIN_STATE, pin.position, SE_STATE_ONE_OFF, 0.0f);
    }
    void process(int32_t count) { host_->processRaw(count); }

private:
    Trace trace_;  // off
    std::unique_ptr<HostInstance> host_;
    std::vector<PinValue> values_;  // the defaults written at the pins' variables (texts stay where they are)
};

// One instance's whole life: made, activated at a rate and block, a block processed, disposed.
void oneLife(const Library& library) {
    LifeCycleHost host(library);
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
        LifeCycleHost host(lib);
        if (!host.made())
            return "makeModule kind 1 made no audio object (time " + std::to_string(i + 1) + ")";
    }
    {
        // Disposed without an activation, after only a rate.
        LifeCycleHost host(lib);
        host.event(SE_EV_RATE_CHANGE, 0, 48000.0f);
    }
    {
        LifeCycleHost host(lib);
        host.event(SE_EV_RATE_CHANGE, 0, 44100.0f);
        host.event(SE_EV_BLOCK_CHANGE, 64);
        host.event(SE_EV_ACTIVATE);
        host.event(SE_EV_ACTIVATE);
        host.pinStates();
        host.process(64);
    }
    {
        // Rate and block changes between activations, with processing after each.
        LifeCycleHost host(lib);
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
