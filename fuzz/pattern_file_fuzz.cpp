// Fuzz target: the recorder's pattern file loader on any file content, then playback of what it loaded.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "byte_reader.h"
#include "fuzz_host.h"

namespace {

// One file per fuzzing process, rewritten for every input.
std::string patternPath() {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr ? folder : "/tmp") + "/pattern_fuzz_" + std::to_string(getpid()) +
           ".xyp";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = patternPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    FuzzHost host;
    // The file holds raw floats: NaN in the file is NaN out, which is not the loader's fault.
    host.checkOutputs(false);
    host.start(48000.0f, 64);
    const int32_t fileName = host.findPin("File Name");
    const int32_t play = host.findPin("Play");
    if (play >= 0) host.setBool(play, true);
    if (fileName >= 0) host.setText(fileName, path);
    host.process(512);
    return 0;
}
