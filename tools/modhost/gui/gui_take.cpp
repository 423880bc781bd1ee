// Takes: the gate raised, held and released on the instance's audio object, its outputs into a WAV.
#include "gui_take.h"

#include <cmath>

#include "audio_file.h"
#include "errors.h"
#include "gui_render.h"
#include "output_file.h"

namespace {

// A module without such a gate is an ordinary case: the UsageError of a failed lookup becomes
// null, as does a pin that is no audio input.
const PinInfo* findGate(const PinTable& pins) {
    try {
        const PinInfo& pin = pins.resolve("Gate", "take");
        return pin.inAudioArray() && pin.isInput() ? &pin : nullptr;
    } catch (const UsageError&) {
        return nullptr;
    }
}

// Rounds to the nearest sample instead of cutting off: 0.0001 s at 44100 is 4.41, so 4 samples.
int64_t samplesOf(double seconds, int32_t rate) {
    return static_cast<int64_t>(std::llround(seconds * rate));
}

}  // namespace

TakeMaker::TakeMaker(const GuiOptions& options, const PinTable& pins)
    : gate_(findGate(pins)),
      hold_(samplesOf(options.takeHold, options.rate)),
      release_(samplesOf(options.takeRelease, options.rate)),
      rate_(options.rate),
      blockSize_(options.blockSize),
      defaultPath_(options.takePath) {
    // Without a gate both values stay as default-constructed; make() uses them only behind this
    // same null test.
    if (gate_ != nullptr) {
        on_ = *parsePinValue(*gate_, "1").value;
        off_ = *parsePinValue(*gate_, "0").value;
    }
}

std::string TakeMaker::make(GuiHost& gui, HostInstance& audio, const std::string& path,
                            const std::function<void()>& afterBlock) const {
    const std::string target = path.empty() ? defaultPath_ : path;
    if (audio.audioOutputs().empty()) throw RunError("the module has no audio output for a take");
    // Opened only after the output check, so a module with no audio output raises before this
    // object exists.
    OutputFile file(target);
    WavWriter wav(file, static_cast<int32_t>(audio.audioOutputs().size()), rate_);
    if (gate_ != nullptr) gui.changePin(*gate_, on_);
    // One call before the hold's first block, straight after the gate change; the release does the
    // same.
    afterBlock();
    renderSamples(audio, hold_, blockSize_, &wav, afterBlock);
    if (gate_ != nullptr) gui.changePin(*gate_, off_);
    afterBlock();
    renderSamples(audio, release_, blockSize_, &wav, afterBlock);
    wav.finish();
    // Comes last: an exception from any step above leaves without reaching the commit.
    file.commit();
    return target;
}
