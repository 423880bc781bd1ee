// PNG bytes of a picture without any library: 8-bit RGB, the image data in stored (uncompressed)
// deflate blocks. For the Windows build of modhost, which has no cairo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `pixels` holds width x height values 0x00RRGGBB, row by row from the top.
std::string pngBytes(int32_t width, int32_t height, const std::vector<uint32_t>& pixels);
