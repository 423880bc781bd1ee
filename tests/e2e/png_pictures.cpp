// PNG reading through cairo.
#include "png_pictures.h"

#include <cairo.h>

uint32_t Picture::colourAt(int32_t x, int32_t y) const {
    // The bounds test keeps the index inside `pixels`, and ~0 cannot be mistaken for a colour
    // because a real result has a zero top byte.
    if (x < 0 || y < 0 || x >= width || y >= height) return ~0u;
    const uint32_t rgb = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    // Red and blue trade places while green stays: 0x00112233 becomes 0x00332211.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

Picture readPng(const std::string& path) {
    Picture picture;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        // Cairo requires a flush before the surface's memory is read directly.
        cairo_surface_flush(surface);
        picture.width = cairo_image_surface_get_width(surface);
        picture.height = cairo_image_surface_get_height(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int32_t y = 0; y < picture.height; ++y) {
            // Rows start `stride` bytes apart, which may be more than four times the width, so the
            // offset is counted in bytes before the cast.
            const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) *
                                                                           static_cast<size_t>(stride));
            for (int32_t x = 0; x < picture.width; ++x) picture.pixels.push_back(row[x] & 0xFFFFFF);
        }
    }
    cairo_surface_destroy(surface);
    // Cairo allows this reset only when none of its objects are left, so it follows the destroy.
    cairo_debug_reset_static_data();
    return picture;
}

Picture scaledUp(const Picture& picture, int32_t scale) {
    Picture scaled;
    scaled.width = picture.width * scale;
    scaled.height = picture.height * scale;
    scaled.pixels.reserve(static_cast<size_t>(scaled.width) * static_cast<size_t>(scaled.height));
    // Integer division repeats each source pixel: at scale 2, columns 0 and 1 read source column
    // 0, and 2 and 3 read column 1.
    for (int32_t y = 0; y < scaled.height; ++y)
        for (int32_t x = 0; x < scaled.width; ++x)
            scaled.pixels.push_back(
                picture.pixels[static_cast<size_t>(y / scale) * static_cast<size_t>(picture.width) +
                               static_cast<size_t>(x / scale)]);
    return scaled;
}
