// Fuzz target body shared by the GUI-event fuzzers: an open, then a stream of GUI events and dialog
// answers for the GUI object of whichever deliverable the fuzzer links.
#include <cstddef>
#include <cstdint>

#include "byte_reader.h"
#include "gui_fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader bytes(data, size);
    GuiFuzzHost host;
    host.open((bytes.byte() & 1) != 0);
    host.run(bytes, 2000);
    host.paint(100, 60);
    return 0;
}
