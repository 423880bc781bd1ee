// The block loop of modhost render.
#include "render_loop.h"

#include <algorithm>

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
    size_t nextChange = 0;
    while (host.clock() < plan.length) {
        const int64_t blockStart = host.clock();
        // The last block may be shorter: 1000 samples in blocks of 256 end with one of 232.
        const auto frames = static_cast<int32_t>(std::min<int64_t>(blockSize, plan.length - blockStart));
        // Inputs are read for the whole block at once, ahead of any split; the pieces below
        // address the same buffers by offset.
        readInputs(host, plan, frames);
        // The block is split at every change so that the module sees it on exactly its sample.
        for (int32_t offset = 0; offset < frames;) {
            // Takes all changes due at this sample, in plan order. The list must be sorted by
            // sample: one already passed would never match and would hold up all that follow. For
            // a change at 100 in a first block of 256, the pieces are 0 to 100 and 100 to 256.
            for (; nextChange < plan.changes.size() && plan.changes[nextChange].sample == host.clock();
                 ++nextChange)
                applyChange(host, plan, plan.changes[nextChange]);
            int32_t end = frames;
            if (nextChange < plan.changes.size() && plan.changes[nextChange].sample < blockStart + frames)
                end = static_cast<int32_t>(plan.changes[nextChange].sample - blockStart);
            // Asked again for every piece, since a change or the piece before may have altered it.
            // Either call has to advance the host's clock, as the loop does not do so itself.
            if (host.suspended())
                host.hold(offset, end - offset);
            else
                host.process(offset, end - offset);
            offset = end;
        }
        // The output buffers are per pin, while the WAV wants frames: with two outputs, frame 3 of
        // channel 1 goes to index 3 * 2 + 1 = 7.
        for (size_t channel = 0; channel < outputs.size(); ++channel) {
            const float* buffer = host.buffer(outputs[channel]);
            for (int32_t i = 0; i < frames; ++i)
                interleaved[static_cast<size_t>(i) * outputs.size() + channel] = buffer[i];
        }
        wav.write(interleaved.data(), frames);
        host.trace().flushIfLarge();
    }
}
