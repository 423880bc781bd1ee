// A minimal PNG encoder: signature, IHDR, one IDAT of stored deflate blocks, IEND.
#include "png_file.h"

#include <array>

namespace {

// Builds a PNG in memory as one string. pngBytes turns the pixels into rows with a filter byte,
// wraps them in a zlib stream of stored blocks and passes that to putChunk between the header and
// end chunks. putChunk frames each with its length and a crc32, which is read straight from the
// output string from a given offset. Numbers sent through putBig32 get their high byte first, as
// PNG wants.
uint32_t crc32(const std::string& bytes, size_t from) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i)
        c = table[(c ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putBig32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void putChunk(std::string& out, const char* type, const std::string& data) {
    putBig32(out, static_cast<uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so the start is noted after the
    // length is written.
    const size_t start = out.size();
    out += type;
    out += data;
    putBig32(out, crc32(out, start));
}

}  // namespace

std::string pngBytes(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    std::string raw;  // each row: filter type 0, then R, G, B per pixel
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
    for (int32_t y = 0; y < height; ++y) {
        raw += '\0';
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel =
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            raw += static_cast<char>((pixel >> 16) & 0xFF);
            raw += static_cast<char>((pixel >> 8) & 0xFF);
            raw += static_cast<char>(pixel & 0xFF);
        }
    }
    std::string zlib = "\x78\x01";  // deflate, no preset dictionary
    uint32_t a = 1, b = 0;          // Adler-32 of the raw data
    for (char c : raw) {
        a = (a + static_cast<uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block holds at most 65535 bytes: 70000 raw bytes give one block of 65535 and a last
    // one of 4465. The at == 0 test lets empty data still produce the final block the stream
    // needs.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t length = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + length >= raw.size();
        zlib += static_cast<char>(last ? 1 : 0);
        // Block lengths go low byte first, then their complement: 4465 is 0x1171, written as 71 11
        // 8E EE.
        zlib += static_cast<char>(length & 0xFF);
        zlib += static_cast<char>(length >> 8);
        zlib += static_cast<char>(~length & 0xFF);
        zlib += static_cast<char>((~length >> 8) & 0xFF);
        zlib.append(raw, at, length);
        if (last) break;
    }
    putBig32(zlib, (b << 16) | a);

    std::string header;
    putBig32(header, static_cast<uint32_t>(width));
    putBig32(header, static_cast<uint32_t>(height));
    header += "\x08\x02";            // 8 bits per sample, RGB
    // Built with a count, because appending a literal would stop at its first zero byte.
    header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace
    std::string out = "\x89PNG\r\n\x1a\n";
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", zlib);
    putChunk(out, "IEND", "");
    return out;
}
