// Fuzz target: the "EnvParams" reader on any text, into stage arrays it must never write past.
#include <cstddef>
#include <cstdint>
#include <string>

#include "env_params_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    float levels[stageCount] = {};
    float increments[stageCount] = {};
    int32_t holdCounts[stageCount] = {};
    readEnvParams(text.c_str(), StageArrays{levels, increments, holdCounts});
    return 0;
}
