// Runs a planned render block by block: streamed inputs, timed pin changes on their exact samples,
// suspension, and the output pins into the WAV.
#pragma once

#include "audio_file.h"
#include "host_instance.h"
#include "render_plan.h"

// Sends the starting pin-state events, then renders plan.length samples. The host must be activated
// with blockSize already set. Raises RunError when an input cannot be read or the WAV not written.
void runRenderLoop(HostInstance& host, RenderPlan& plan, int32_t blockSize, WavWriter& wav);
