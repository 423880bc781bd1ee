// Module's description of its pins, activation and the routine choice on every pin event.
#include "envelope_module.h"

#include <algorithm>

#include "se_pin_row.h"

namespace {

// Published pin indexes: saved patches refer to them, so rows are never reordered.
constexpr SEPinRow pinRows[Module::pinTotal] = {
    {"Gate", SE_DIR_IN, SE_KIND_AUDIO, "0", nullptr, 0},
    {"Modulation", SE_DIR_IN, SE_KIND_AUDIO, "0", nullptr, 0},
    {"Modulated Seg", SE_DIR_IN, SE_KIND_LIST, "2", "1=0,2=1,3=2,4=3,5=4,6=5,7=6,8=7,None=8", 0x8500},
    {"Modulation Type", SE_DIR_IN, SE_KIND_LIST, "0", "Amplitude,Rate", 0x8400},
    {"Sustain Seg", SE_DIR_IN, SE_KIND_LIST, nullptr, nullptr, 0x8500},
    {"End Seg", SE_DIR_IN, SE_KIND_LIST, nullptr, nullptr, 0x8500},
    {"Invert", SE_DIR_IN, SE_KIND_LIST, "0", "No,Yes", 0x8400},
    {"Amp/Mod", SE_DIR_IN, SE_KIND_LIST, "0", "Amp,Mod", 0x8400},
    {"Envelope Out", SE_DIR_OUT, SE_KIND_AUDIO, nullptr, nullptr, 0},
    {"EnvParams", SE_DIR_IN, SE_KIND_TEXT, nullptr, nullptr, 0x8500},
    {"nodes", SE_DIR_IN, SE_KIND_TEXT, nullptr, nullptr, 0x10500},
    {"Horiz Zoom", SE_DIR_IN, SE_KIND_FLOAT, nullptr, nullptr, 0x10500},
    {"Horiz Scroll Offset", SE_DIR_IN, SE_KIND_FLOAT, nullptr, nullptr, 0x10500},
    {"Load", SE_DIR_IN, SE_KIND_BOOL, nullptr, nullptr, 0x400},
    {"Save", SE_DIR_IN, SE_KIND_BOOL, nullptr, nullptr, 0x400},
    {"File Name", SE_DIR_IN, SE_KIND_TEXT, "Envelope001.qv8", "qv8", 0x10410},
    {"Bkgd RGB", SE_DIR_IN, SE_KIND_INT, nullptr, nullptr, 0x400},
    {"Text RGB", SE_DIR_IN, SE_KIND_INT, nullptr, nullptr, 0x400},
    {"Line RGB", SE_DIR_IN, SE_KIND_INT, nullptr, nullptr, 0x400},
    {"Node RGB", SE_DIR_IN, SE_KIND_INT, nullptr, nullptr, 0x400},
};

// These two indexes are positions in pinRows, so they must stay equal to the rows of "Gate" and
// "Modulation".
constexpr int32_t gatePin = 0;
constexpr int32_t modulationPin = 1;

}  // namespace

Module::Module(SEHostCallback callback, void* hostHandle) : SEModule_base(callback, hostHandle) {}

// Entry k must be the variable for row k of pinRows: the addresses lose their type here, so the
// compiler cannot catch a swapped pair. The index is not checked; describePin does that before
// calling.
void* Module::pinVariable(int32_t index) {
    void* const variables[pinTotal] = {
        &gateIn,
        &modulationIn,
        &modulatedSeg,
        &modulationType,
        &sustainSeg,
        &endSeg,
        &invert,
        &ampMod,
        &envelopeOut,
        &envParams,
        &editorPins_.nodes,
        &editorPins_.horizZoom,
        &editorPins_.horizScrollOffset,
        &editorPins_.load,
        &editorPins_.save,
        &editorPins_.fileName,
        &editorPins_.backgroundRgb,
        &editorPins_.textRgb,
        &editorPins_.lineRgb,
        &editorPins_.nodeRgb,
    };
    return variables[index];
}

bool Module::describePin(int32_t index, SEPinDeclaration& declaration) {
    if (index < 0 || index >= pinTotal) return false;
    describeFromRow(pinRows[index], pinVariable(index), declaration);
    return true;
}

void Module::activate() {
    setProcessRoutine(SE_ROUTINE(Module, processModulated));
    // Pins beyond the host's pin total get no buffer: none may be left over from an earlier activation.
    gateIn = modulationIn = envelopeOut = nullptr;
    SEModule_base::activate();
    // readEnvParams leaves stages its text does not reach untouched, so without this reset a short
    // text would keep shapes from an earlier activation.
    std::fill(std::begin(levels), std::end(levels), 0.0f);
    std::fill(std::begin(increments), std::end(increments), 0.0f);
    std::fill(std::begin(holdCounts), std::end(holdCounts), 0);
    // The editor needs the rate to turn node times into samples; only this first rate is sent.
    const float rate = sampleRate();
    sendMessageToGui(SE_FOURCC('o', 'p', 'e', 'n'), sizeof rate, &rate);
}

// The plain walker never reads modulation samples, so it is chosen when no stage is modulated, the
// pin is absent or its state is below streaming.
bool Module::wantsModulated() {
    const SEPin* modulation = pin(modulationPin);
    return modulatedSeg != noStage && modulation != nullptr && modulation->state() >= SE_STATE_STREAMING;
}

// Both walkers continue from the same saved level, stage and counters, so switching in
// mid-envelope does not restart it. processIdle also calls this once a gate edge has set the
// envelope running.
void Module::installWalker() {
    if (wantsModulated())
        setProcessRoutine(SE_ROUTINE(Module, processModulated));
    else
        setProcessRoutine(SE_ROUTINE(Module, processPlain));
}

void Module::onPinState(int32_t pinIndex) {
    // The arrays are overwritten in place, even while an envelope runs: a new level or increment
    // acts from the next sample walked, but a hold already counting down keeps the length loaded
    // when its stage began.
    if (pinIndex == envParamsPin) readEnvParams(envParams, {levels, increments, holdCounts});
    const SEPin* gate = pin(gatePin);
    const SEPin* modulation = pin(modulationPin);
    // The busier of the two inputs decides, with one-off as the floor; an absent pin counts as 0.
    // A streaming gate with no modulation pin therefore gives streaming.
    const int32_t activity = std::max({int32_t{SE_STATE_ONE_OFF}, gate != nullptr ? gate->state() : 0,
                                       modulation != nullptr ? modulation->state() : 0});
    // A running envelope needs its walker even when both inputs are still, for example during a
    // release after the gate has settled at 0.
    if (activity >= SE_STATE_STREAMING || running)
        installWalker();
    else
        setProcessRoutine(SE_ROUTINE(Module, processIdle));
    const int64_t now = currentTime();
    // While the envelope runs its level can move under steady inputs, so the output is announced
    // as streaming whatever their state.
    announceOutput(envelopeOutPin, running ? SE_STATE_STREAMING : activity, now);
}
