// Reads a PNG that modhost gui painted, for checks on single pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row

    // The pixel as a Windows COLORREF (0x00BBGGRR), as the module names its colours; ~0 outside.
    uint32_t colourAt(int32_t x, int32_t y) const;
};

// An empty picture when the file is no readable PNG.
Picture readPng(const std::string& path);
// The picture with every pixel an N x N block, as a window at scale N shows it.
Picture scaledUp(const Picture& picture, int32_t scale);
