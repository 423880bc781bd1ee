// A small host for fuzz targets: drives one audio object through the C ABI from a byte stream of host
// events (pin values, pin states, GUI messages, process calls) and stops the run on a non-finite output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "se_abi.h"

class FuzzHost {
public:
    // makeModule(0, kind 1) of the deliverable linked into the fuzzer; pins described.
    FuzzHost();
    ~FuzzHost();
    FuzzHost(const FuzzHost&) = delete;
    FuzzHost& operator=(const FuzzHost&) = delete;

    // RateChange, BlockChange and Activate.
    void start(float rate, int32_t blockSize);
    // Decodes events from `bytes` until they run out or `sampleBudget` samples were processed.
    void run(ByteReader& bytes, int64_t sampleBudget);

    // Declaration index of the first pin named `name`, or -1.
    int32_t findPin(const char* name) const;
    // Writes a text pin's value and sends its pin-state event.
    void setText(int32_t index, const std::string& text);
    void setFloat(int32_t index, float value);
    void setBool(int32_t index, bool value);
    // The file PinFilePath answers for a pin whose text is `name`: inside the run's private folder.
    static std::string filePath(const std::string& name);
    // Processes `count` samples in blocks of the block size.
    void process(int64_t count);
    // Off: outputs are not checked for NaN and infinity (for inputs that are not finite themselves,
    // such as a pattern file of raw floats).
    void checkOutputs(bool on) { checkOutputs_ = on; }

private:
    struct Pin {
        SEPinDeclaration declaration{};
        int32_t position = -1;  // in the audio object's pin array; -1 for the GUI object's pins
        std::vector<float> buffer;
        bool streaming = false;
        std::shared_ptr<std::string> text;
    };

    static intptr_t callback(void* handle, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                             float opt);
    void setRandomValue(Pin& pin, ByteReader& bytes);
    void sendState(const Pin& pin, int32_t state);
    void processRange(int32_t offset, int32_t count, ByteReader* noise);
    Pin* atPosition(int32_t position);

    SEPlug* plug_ = nullptr;
    std::vector<Pin> pins_;
    std::vector<size_t> inputs_;  // indexes of the inputs in the audio array
    int32_t blockSize_ = 64;
    int64_t clock_ = 0;
    bool checkOutputs_ = true;
    alignas(8) unsigned char timeInfo_[64] = {};
};
