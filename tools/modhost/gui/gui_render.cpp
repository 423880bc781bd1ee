// The audio object's blocks for modhost gui.
#include "gui_render.h"

#include <vector>

// Cuts the requested length into blocks and runs the audio object once for each, copying its
// output buffers frame by frame into the WAV when there is one. The callback follows every block,
// with or without a WAV. A count of zero runs nothing; blockSize must be positive or the loop
// never advances.
void renderSamples(HostInstance& audio, int64_t count, int32_t blockSize, WavWriter* wav,
                   const std::function<void()>& afterBlock) {
    const std::vector<int32_t>& outputs = audio.audioOutputs();
    std::vector<float> interleaved(static_cast<size_t>(blockSize) * outputs.size());
    for (int64_t done = 0; done < count;) {
        // A count of 2500 with blocks of 1024 gives 1024, 1024 and 452 frames.
        const auto frames = static_cast<int32_t>(std::min<int64_t>(count - done, blockSize));
        audio.run(0, frames);
        if (wav != nullptr) {
            for (size_t channel = 0; channel < outputs.size(); ++channel) {
                const float* buffer = audio.buffer(outputs[channel]);
                for (int32_t i = 0; i < frames; ++i)
                    interleaved[static_cast<size_t>(i) * outputs.size() + channel] = buffer[i];
            }
            wav->write(interleaved.data(), frames);
        }
        afterBlock();
        audio.trace().flushIfLarge();
        done += frames;
    }
}
