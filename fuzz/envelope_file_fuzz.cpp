// Fuzz target: any bytes as an envelope file, loaded through the editor's Load button and its open
// dialog, then the panel painted at a few sizes with whatever fields the file held.
#include <cstddef>
#include <cstdint>

#include "editor_pins.h"
#include "gui_fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GuiFuzzHost::writeLoadFile(data, size);
    GuiFuzzHost host;
    host.open(false);
    host.queueAnswer(GuiFuzzHost::Answer::good);
    host.setInt(editorpin::load, 0);  // the button's release
    host.change(editorpin::load);
    host.paint(100, 60);
    host.paint(1, 1);
    host.paint(640, 480);
    return 0;
}
