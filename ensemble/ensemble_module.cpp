// EnsembleModule's pin table, activation, routine choice and tail.
#include "ensemble_module.h"

#include <algorithm>

namespace {

struct PinRow {
    const char* name;
    int32_t direction;
    const char* defaultText;  // null: left as the host set it
};

// Published pin indexes: saved patches refer to them, so rows are never reordered.
constexpr PinRow pinRows[EnsembleModule::pinTotal] = {
    {"Input", SE_DIR_IN, "0"},
    {"On/Off", SE_DIR_IN, "0"},
    {"Output", SE_DIR_OUT, nullptr},
};

}  // namespace

// The engine's members start at zero (its own initialisers); the rate is the kit's default.
EnsembleModule::EnsembleModule(SEHostCallback callback, void* hostHandle)
    : SEModule_base(callback, hostHandle) {}

EnsembleModule::~EnsembleModule() {
    engine.release();
}

bool EnsembleModule::describePin(int32_t index, SEPinDeclaration& declaration) {
    if (index < 0 || index >= pinTotal) return false;
    float** const variables[pinTotal] = {&inputBuffer, &switchBuffer, &outputBuffer};
    const PinRow& row = pinRows[index];
    declaration.variableAddress = variables[index];
    declaration.direction = row.direction;
    declaration.kind = SE_KIND_AUDIO;
    declaration.name = row.name;
    if (row.defaultText != nullptr) declaration.defaultText = row.defaultText;
    declaration.flags = 0;
    return true;
}

void EnsembleModule::activate() {
    SEModule_base::activate();
    setProcessRoutine(SE_ROUTINE(EnsembleModule, processEnsemble));
    activeRate = sampleRate();
    engine.prepare(activeRate);
}

void EnsembleModule::onPinState(int32_t) {
    // Which pin changed does not matter: the output follows the busier of the two inputs.
    const SEPin* input = pin(inputPin);
    const SEPin* onOff = pin(onOffPin);
    const int32_t state = std::max({int32_t{SE_STATE_ONE_OFF}, input != nullptr ? input->state() : 0,
                                    onOff != nullptr ? onOff->state() : 0});
    // The tail still moves (a crossfade, the line filling with the new value): the output is announced
    // constant only from the sample on which the tail has run out (processTail).
    announceOutput(outputPin, SE_STATE_STREAMING, currentTime());
    if (state >= SE_STATE_STREAMING) {
        setProcessRoutine(SE_ROUTINE(EnsembleModule, processEnsemble));
    } else {
        // At least until a crossfade started on this sample has run out, so that the output really is
        // constant when the host stops calling: otherwise blocks shorter than the ramp would freeze it
        // part-way. The line's longest delay is shorter than the ramp.
        tailCountdown = std::max(blockSize(), ensemble::crossfadeSamples);
        tailAnnounced = false;
        setProcessRoutine(SE_ROUTINE(EnsembleModule, processTail));
    }
}

void EnsembleModule::processEnsemble(int32_t offset, int32_t count) {
    if (count <= 0 || inputBuffer == nullptr || switchBuffer == nullptr || outputBuffer == nullptr) return;
    engine.process(inputBuffer + offset, switchBuffer + offset, outputBuffer + offset, count);
}

void EnsembleModule::processTail(int32_t offset, int32_t count) {
    processEnsemble(offset, count);
    // The count keeps falling with every block after the tail; it stops at its lowest value rather
    // than wrap round to a positive one after 2^31 samples.
    const int64_t remaining = static_cast<int64_t>(tailCountdown) - std::max(count, 0);
    tailCountdown = static_cast<int32_t>(std::max<int64_t>(remaining, INT32_MIN));
    if (tailCountdown > 0) return;
    if (!tailAnnounced) {
        // The sample on which the count reached 0, or this call's last one when it reached 0 at the
        // call's end: the tail is at least the crossfade, whose last sample already has its final value.
        announceOutput(outputPin, SE_STATE_ONE_OFF, currentTime() + count + std::min(tailCountdown, -1));
        tailAnnounced = true;
    }
    allowSuspend();
}
