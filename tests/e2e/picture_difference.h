// Where a window's pixels (0x00RRGGBB, row by row, `width` a row) first differ from a PNG painting, or ""
// when they are the same.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "png_pictures.h"

std::string pictureDifference(const std::vector<uint32_t>& window, int width, const Picture& png);

// The first `rows` rows of a window's pixels (the panel above a UI's button strip).
std::vector<uint32_t> topRows(const std::vector<uint32_t>& pixels, int width, int rows);
