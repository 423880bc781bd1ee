// An ensemble engine prepared for a test and released after it, with helpers to drive it sample by sample.
#pragma once

#include <cstdint>
#include <vector>

#include "ensemble_engine.h"

namespace ensemble_test {

struct PreparedEngine {
    ensemble::EnsembleEngine engine;

    explicit PreparedEngine(float rate = 44100.0f,
                            ensemble::RenderForm form = ensemble::RenderForm::perSample) {
        engine.prepare(rate);
        engine.form = form;
    }
    ~PreparedEngine() { engine.release(); }
    PreparedEngine(const PreparedEngine&) = delete;
    PreparedEngine& operator=(const PreparedEngine&) = delete;

    // Runs one sample through the per-sample rule and returns the output.
    float step(float input, float onOff) {
        float out = 0.0f;
        engine.processPerSample(&input, &onOff, &out, 1);
        return out;
    }
    // Runs `count` samples of a constant input and switch; returns the last output.
    float hold(float input, float onOff, int32_t count) {
        float out = 0.0f;
        for (int32_t i = 0; i < count; ++i) out = step(input, onOff);
        return out;
    }
    // Full strength, as after a long fade-in: the amount 1.0009907 with the switch on.
    void setFullyOn() {
        engine.previousSwitch = 1.0f;
        engine.wetAmount = 1.0009907f;
    }
};

}  // namespace ensemble_test
