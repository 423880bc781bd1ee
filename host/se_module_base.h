// Base class of every audio object: event dispatch, the pin array, host calls, the installed routine.
#pragma once

#include <cstdint>
#include <vector>

#include "se_abi.h"
#include "se_pin.h"

class SEModule_base {
public:
    using Routine = void (SEModule_base::*)(int32_t offset, int32_t count);

    SEModule_base(SEHostCallback callback, void* hostHandle);
    virtual ~SEModule_base() = default;
    SEModule_base(const SEModule_base&) = delete;
    SEModule_base& operator=(const SEModule_base&) = delete;

    // The record handed to the host by makeModule; it lives as long as the object.
    SEPlug* plug() { return &plug_; }

    // Overridable operations, in slot order.
    // [pin-state event] the pin's state is already stored; a state 1 becomes 0 afterwards.
    virtual void onPinState(int32_t pin) { (void)pin; }
    // [Activate] the only place besides construction where a module may allocate.
    // Derived classes call SEModule_base::activate() to have the pin array built.
    virtual void activate();
    // [DescribePin] fills the declaration of pin `index`; false past the last pin.
    virtual bool describePin(int32_t index, SEPinDeclaration& declaration) {
        (void)index;
        (void)declaration;
        return false;
    }
    // [MessageFromGui] a data block from the GUI object; `data` is the host's, valid for the call.
    virtual void onGuiMessage(uint32_t id, int32_t byteCount, const void* data) {
        (void)id;
        (void)byteCount;
        (void)data;
    }

    float sampleRate() const { return sampleRate_; }
    int32_t blockSize() const { return blockSize_; }

    int32_t pinCount() const { return static_cast<int32_t>(pins_.size()); }
    // Position in the pin array, as carried by events and opcodes; null when out of range.
    SEPin* pin(int32_t position);
    // Name of the installed routine, as RoutineQuery answers it.
    const char* routineName() const { return routineName_; }

    // Host calls.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* pointer = nullptr,
                      float opt = 0.0f);
    int64_t currentTime();
    void announceOutput(int32_t pin, int32_t state, int64_t sampleTime);
    void allowSuspend();
    void sendMessageToGui(uint32_t id, int32_t byteCount, const void* data);

    // Runs the installed routine; the host calls it through SEPlug.process.
    void process(int32_t offset, int32_t count);
    intptr_t dispatch(int32_t event, int32_t index, intptr_t value, void* pointer, float opt);

protected:
    // Installs `routine`; the host hears RoutineReplaced only when it really changes.
    template <class M>
    void setProcessRoutine(void (M::*routine)(int32_t, int32_t), const char* name) {
        installRoutine(static_cast<Routine>(routine), name);
    }
    template <class M>
    bool isProcessRoutine(void (M::*routine)(int32_t, int32_t)) const {
        return routine_ == static_cast<Routine>(routine);
    }

private:
    void installRoutine(Routine routine, const char* name);
    void buildPinArray();
    void onPinStateEvent(int32_t position, int32_t state);

    SEPlug plug_{};
    SEHostCallback callback_;
    void* hostHandle_;
    std::vector<SEPin> pins_;
    Routine routine_ = nullptr;
    const char* routineName_ = nullptr;
    float sampleRate_ = 44100.0f;
    int32_t blockSize_ = 1024;
};

// Spells a routine and its name once: setProcessRoutine(SE_ROUTINE(Module, processPlain)).
#define SE_ROUTINE(cls, fn) &cls::fn, #fn
