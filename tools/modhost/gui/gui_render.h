// The `render N` event of modhost gui: the audio object run on from its clock, its outputs appended to the
// WAV.
#pragma once

#include <cstdint>
#include <functional>

#include "audio_file.h"
#include "host_instance.h"

// Runs `count` samples in blocks of at most `blockSize` (holding the outputs while the module is
// suspended) and appends every audio output, interleaved, to `wav` when there is one. `afterBlock` runs
// after each block: the GUI object gets the audio object's messages there.
void renderSamples(HostInstance& audio, int64_t count, int32_t blockSize, WavWriter* wav,
                   const std::function<void()>& afterBlock);
