// A drawing table for fuzz targets that draws nothing but reads every point and text it is given, so a
// paint that passes a bad count, length or pointer shows under AddressSanitizer.
#pragma once

#include "se_abi.h"

class NullCanvas {
public:
    NullCanvas();
    NullCanvas(const NullCanvas&) = delete;  // the table points at this object
    NullCanvas& operator=(const NullCanvas&) = delete;
    void* deviceContext() { return &table_; }

private:
    SEDrawingTable table_{};
    SEDrawObject selected_ = 1;
    SEDrawObject nextObject_ = 100;
    uint32_t sink_ = 0;  // what the reads add up to, so they are not optimised away
};
