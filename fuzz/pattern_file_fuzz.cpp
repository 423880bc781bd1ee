// Fuzz target: the recorder's pattern file loader on any file content, then playback of what it loaded.
// The bytes are written where the fuzz host answers PinFilePath for the "File Name" text, so they are
// what the loader opens.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string name = "pattern.xyp";
    static const std::string path = FuzzHost::filePath(name);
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
    if (fileName >= 0) host.setText(fileName, name);
    host.process(512);
    return 0;
}
