// One entry of an audio object's pin array: where the pin's value lives and its last state.
#pragma once

#include <cstdint>

#include "se_abi.h"

class SEPin {
public:
    SEPin() = default;
    SEPin(int32_t position, const SEPinDeclaration& declaration)
        : position_(position),
          direction_(declaration.direction),
          kind_(declaration.kind),
          flags_(declaration.flags),
          variable_(declaration.variableAddress),
          name_(declaration.name) {}

    int32_t position() const { return position_; }
    int32_t direction() const { return direction_; }
    int32_t kind() const { return kind_; }
    int32_t flags() const { return flags_; }
    const char* name() const { return name_; }
    void* variable() const { return variable_; }

    // The last pin state the host sent; a state 1 reads as 0 once the module has handled it.
    int32_t state() const { return state_; }
    void setState(int32_t state) { state_ = state; }
    bool isStreaming() const { return state_ == SE_STATE_STREAMING; }

private:
    int32_t position_ = 0;
    int32_t direction_ = SE_DIR_IN;
    int32_t kind_ = SE_KIND_AUDIO;
    int32_t flags_ = 0;
    void* variable_ = nullptr;
    const char* name_ = nullptr;
    int32_t state_ = SE_STATE_STATIC;
};
