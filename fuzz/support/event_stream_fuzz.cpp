// Fuzz target body shared by the host-event fuzzers: a rate, a block size, then a stream of host events
// for the audio object of whichever deliverable the fuzzer links.
#include <cstddef>
#include <cstdint>

#include "byte_reader.h"
#include "fuzz_host.h"

namespace {

constexpr float rates[] = {8000.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 11025.0f, 88200.0f};
constexpr int32_t blockSizes[] = {1, 2, 3, 64, 333, 1024, 4096, 17};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader bytes(data, size);
    const uint8_t setup = bytes.byte();
    FuzzHost host;
    host.start(rates[setup & 7], blockSizes[(setup >> 3) & 7]);
    host.run(bytes, 1 << 15);
    return 0;
}
