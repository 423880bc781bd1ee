// A host for unit tests: owns buffers, clock and tempo, answers the kit's opcodes, records every call.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "se_abi.h"

class FakeHost {
public:
    struct Call {
        int64_t clock;  // the sample clock when the call was made
        int32_t opcode;
        int32_t index;
        intptr_t value;
        intptr_t pointer;
        float opt;
        std::vector<uint8_t> data;  // MessageToGui payload
        std::string routine;        // RoutineReplaced: the routine installed after the call
    };

    // Makes object `kind` with the module's makeModule and reads its pin declarations.
    FakeHost(SEMakeModuleFn makeModule, int32_t kind = SE_PLUG_AUDIO);
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    SEPlug* plug() const { return plug_; }
    const std::vector<SEPinDeclaration>& declarations() const { return declarations_; }

    void setRate(float rate);
    void setBlockSize(int32_t size);
    void activate();
    void dispose();

    // Pin values, written at the declared addresses as a host does (declaration indexes).
    template <class T>
    void setValue(int32_t declaration, T value) {
        std::memcpy(declarations_.at(static_cast<size_t>(declaration)).variableAddress, &value, sizeof value);
    }
    void setText(int32_t declaration, const std::string& text);
    void pinState(int32_t position, int32_t state);

    // Audio buffer of pin position `position`, blockSize floats.
    std::vector<float>& buffer(int32_t position);

    // Runs the installed routine over [offset, offset + count) at the current clock, then advances it.
    void process(int32_t offset, int32_t count);
    // Runs `count` samples from the clock's current position, split into blocks of blockSize.
    void run(int64_t count);

    std::string routine() const;
    int64_t clock = 0;
    int32_t blockSize = 1024;
    double tempo = 120.0;
    bool answerTimeInfo = true;
    std::string filePath;
    std::vector<Call> calls;

    std::vector<Call> callsOf(int32_t opcode) const;
    void clearCalls() { calls.clear(); }

private:
    static intptr_t callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                             float opt);
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt);

    SEPlug* plug_ = nullptr;
    std::vector<SEPinDeclaration> declarations_;
    std::deque<std::vector<float>> buffers_;
    std::vector<int32_t> bufferOfPosition_;
    std::deque<std::string> texts_;
    uint8_t timeInfo_[64] = {};
};
