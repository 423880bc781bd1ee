// Sorbelin's audio object: three audio pins, the routine choice on pin events, and the tail that ends
// in a request to be suspended.
#pragma once

#include <cstdint>

#include "ensemble_engine.h"
#include "se_module_base.h"

class EnsembleModule : public SEModule_base {
public:
    static constexpr int32_t pinTotal = 3;
    static constexpr int32_t inputPin = 0;
    static constexpr int32_t onOffPin = 1;
    static constexpr int32_t outputPin = 2;

    EnsembleModule(SEHostCallback callback, void* hostHandle);
    ~EnsembleModule() override;

    void onPinState(int32_t pin) override;
    void activate() override;
    bool describePin(int32_t index, SEPinDeclaration& declaration) override;

    // Process routines: the effect, and the effect counting down to suspension once no input streams.
    void processEnsemble(int32_t offset, int32_t count);
    void processTail(int32_t offset, int32_t count);

    // Pin variables.
    float* inputBuffer = nullptr;
    float* switchBuffer = nullptr;
    float* outputBuffer = nullptr;

    float activeRate = 44100.0f;  // the rate of the last activate
    ensemble::EnsembleEngine engine;
    int32_t tailCountdown = 0;   // samples still to render before suspension is allowed
    bool tailAnnounced = false;  // the output was announced constant at the end of the tail
};
