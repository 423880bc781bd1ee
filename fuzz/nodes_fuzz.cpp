// Fuzz target: the "nodes" reader on any text, then both texts built again from what it read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "node_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnvelopeShape shape{};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (nodetext::parseNodes(text, shape)) {
        (void)nodetext::buildNodes(shape);
        (void)nodetext::buildEnvParams(shape, 44100.0f);
    }
    return 0;
}
