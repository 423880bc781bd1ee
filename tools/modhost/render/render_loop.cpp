// The block loop of modhost render.
#include "render_loop.h"

#include <algorithm>

#include "block_split.h"
#include "errors.h"

namespace {

bool isStreamed(const RenderPlan& plan, const PinInfo& pin) {
    // Pins are compared by address, so the plan must point at the host's own PinInfo objects, not
    // at copies.
    for (const StreamedInput& input : plan.inputs)
        if (input.pin == &pin) return true;
    return false;
}

// A --at message goes to the audio object as MessageFromGui. A --at value replaces whatever the pin
// had, a streamed input included: the pin is constant from then on.
void applyChange(HostInstance& host, RenderPlan& plan, const TimedChange& change) {
    // A message carries no pin change, so it returns before change.pin is used.
    if (change.message) {
        host.sendGuiMessage(change.message->id, change.message->data);
        return;
    }
    // Without this, readInputs would put the file's samples over the new value at the next block.
    // Nothing in the loop switches an input on again.
    for (StreamedInput& input : plan.inputs)
        if (input.pin == change.pin) input.active = false;
    // The value is set before the event, so that it is there when the module hears of the change.
    host.setValue(*change.pin, change.value);
    host.sendPinState(*change.pin, SE_STATE_ONE_OFF);
}

// The plan's --at changes from `next` on, as the block splitting takes them.
struct PlannedChanges {
    HostInstance& host;
    RenderPlan& plan;
    size_t next = 0;

    bool pending() const { return next < plan.changes.size(); }
    int64_t nextSample() const { return plan.changes[next].sample; }
    void applyNext() { applyChange(host, plan, plan.changes[next++]); }
};

void readInputs(HostInstance& host, RenderPlan& plan, int32_t frames) {
    for (StreamedInput& input : plan.inputs) {
        if (!input.active) continue;
        if (!input.stream->read(host.buffer(input.pin->position), frames))
            throw RunError("cannot read audio file '" + input.stream->path() + "'");
    }
}

}  // namespace

void runRenderLoop(HostInstance& host, RenderPlan& plan, int32_t blockSize, WavWriter& wav) {
    for (const StartValue& start : plan.startValues)
        host.sendPinState(*start.pin, isStreamed(plan, *start.pin) ? SE_STATE_STREAMING : SE_STATE_ONE_OFF);

    const std::vector<int32_t>& outputs = host.audioOutputs();
    std::vector<float> interleaved(static_cast<size_t>(blockSize) * outputs.size());
    PlannedChanges changes{host, plan};
    while (host.clock() < plan.length) {
        const int64_t blockStart = host.clock();
        const auto frames = static_cast<int32_t>(std::min<int64_t>(blockSize, plan.length - blockStart));
        readInputs(host, plan, frames);
        runSplitAtChanges(host, frames, changes);
        for (size_t channel = 0; channel < outputs.size(); ++channel) {
            const float* buffer = host.buffer(outputs[channel]);
            for (int32_t i = 0; i < frames; ++i)
                interleaved[static_cast<size_t>(i) * outputs.size() + channel] = buffer[i];
        }
        wav.write(interleaved.data(), frames);
        host.trace().flushIfLarge();
    }
}
