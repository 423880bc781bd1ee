// Korvelle's audio object: pins, description, routine choice and the eight-stage generator.
#pragma once

#include <cstdint>

#include "env_params_reader.h"
#include "se_module_base.h"

class Module : public SEModule_base {
public:
    static constexpr int32_t pinTotal = 20;
    static constexpr int32_t envParamsPin = 9;
    static constexpr int32_t envelopeOutPin = 8;
    static constexpr int16_t noStage = 8;

    Module(SEHostCallback callback, void* hostHandle);

    void onPinState(int32_t pin) override;
    void activate() override;
    bool describePin(int32_t index, SEPinDeclaration& declaration) override;

    // Process routines: the stage walker without and with modulation, and the idle watcher.
    void processPlain(int32_t offset, int32_t count);
    void processModulated(int32_t offset, int32_t count);
    void processIdle(int32_t offset, int32_t count);

    // Pin variables of the audio object (pins 0 to 9).
    float* gateIn = nullptr;
    float* modulationIn = nullptr;
    float* envelopeOut = nullptr;
    int16_t sustainSeg = 2;
    int16_t endSeg = 3;
    int16_t modulatedSeg = 2;
    int16_t modulationType = 0;
    int16_t invert = 0;
    int16_t ampMod = 0;
    const char* envParams = nullptr;

    // The shape, as read from "EnvParams".
    float levels[stageCount] = {};
    float increments[stageCount] = {};
    int32_t holdCounts[stageCount] = {};

    // Generator state.
    int32_t holdCounter = 0;
    float previousGate = 0.0f;
    float currentLevel = 0.0f;
    int32_t stage = 0;
    int32_t rampCounter = 0;
    int32_t idleCountdown = 0;
    bool running = false;

    // Runs every sample through the full per-sample rule instead of the stretch loops: the plain form
    // that tests and the benchmark hold the fast form against.
    bool perSampleReference = false;

private:
    // Pins 10 to 19 belong to the editor; they live here only so that their declarations have an address.
    struct EditorPins {
        const char* nodes = nullptr;
        float horizZoom = 0.0f;
        float horizScrollOffset = 0.0f;
        bool load = false;
        bool save = false;
        const char* fileName = nullptr;
        int32_t backgroundRgb = 0;
        int32_t textRgb = 0;
        int32_t lineRgb = 0;
        int32_t nodeRgb = 0;
    } editorPins_;

    void* pinVariable(int32_t index);
    // The routine a streaming input or a running envelope needs.
    bool wantsModulated();
    void installWalker();

    // The walker's state while a call runs; the members above hold it between calls.
    struct WalkState {
        float level;
        float previous;
        int32_t stage;
        int32_t hold;
        int32_t ramp;
        int32_t idle;
        bool running;
    };
    WalkState savedState() const;
    void saveState(const WalkState& s);
    // The stage numbers the walker uses, derived from "Sustain Seg" and "End Seg" (kept with the pin
    // values they came from, and derived again when those differ).
    struct StageBounds {
        int16_t sustainPin;
        int16_t endPin;
        int32_t sustain;
        int32_t end;
        int32_t release;
    };
    static StageBounds boundsOf(int16_t sustainPin, int16_t endPin);
    StageBounds bounds_ = boundsOf(sustainSeg, endSeg);
    const StageBounds& stageBounds();

    template <bool modulated>
    void walk(int32_t offset, int32_t count);
    // A call that one stretch covers runs only the stretch: it is inlined into the walker, and the rest
    // of a call is kept out of it.
    // The pin values a stretch needs, read once per call.
    struct StretchSettings {
        int32_t sustain;
        int32_t modulatedStage;
        bool inverted;
        bool holdsLevel;
    };
    template <bool modulated>
    [[gnu::always_inline]] inline int32_t stretch(WalkState& s, const StretchSettings& settings,
                                                  const float* gate, float* out, int32_t i, int32_t count,
                                                  bool idleInstalled);
    template <bool modulated>
    [[gnu::noinline]] void walkFrom(int32_t offset, int32_t i, int32_t count);
};
