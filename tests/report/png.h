// Reads a PNG file as far as a test needs to trust it is a real picture:
// the signature, every chunk's CRC, the size, and the pixels themselves
// (8-bit RGB or RGBA, any filter), inflated with zlib.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace varnel_test {

// Turns the bytes of a PNG into rows of RGB that a test can count colours in. read_png walks the
// chunks once, gathers the compressed data, inflates it in one call and has unfilter rebuild each
// row from the one above. A failure is told through the error text, not an exception, and the size
// may already be filled in by then, so callers look at error before the pixels.
struct Picture {
    std::string error;  // empty when the file is a PNG this reader takes
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, row by row

    // Pixels whose colour is within `tolerance` of 0xRRGGBB in every channel.
    size_t count(uint32_t colour, int tolerance) const
    {
        size_t n = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
            // Each comparison adds 0 or 1, and the tolerance is inclusive: 0xff8000 with tolerance
            // 2 takes red 253 to 255, green 126 to 130 and blue 0 to 2.
            n += std::abs(rgb[i] - int(colour >> 16 & 0xff)) <= tolerance &&
                 std::abs(rgb[i + 1] - int(colour >> 8 & 0xff)) <= tolerance &&
                 std::abs(rgb[i + 2] - int(colour & 0xff)) <= tolerance;
        }
        return n;
    }
};

namespace png_detail {

// The cast to uint8_t comes before the widening, or a byte above 0x7f could sign-extend over the
// others. The caller makes sure four bytes are there.
inline uint32_t big_endian(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// Picks the neighbour (left, above, above left) nearest to a + b - c. Ties go to a, then b, and
// the order matters: a=10, b=20, c=10 gives p=20 and so b.
inline int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the per-row filters in place; false on an unknown filter.
inline bool unfilter(std::vector<uint8_t>& data, uint32_t width, uint32_t height, int channels,
                     std::vector<uint8_t>& rgb)
{
    const size_t stride = size_t(width) * channels;
    // The row above the first one counts as zeros, so the first row needs no case of its own.
    std::vector<uint8_t> previous(stride, 0);
    std::vector<uint8_t> row(stride);
    rgb.clear();
    rgb.reserve(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; y++) {
        const uint8_t* in = &data[y * (stride + 1)];
        const int filter = in[0];
        for (size_t i = 0; i < stride; i++) {
            // The left neighbour is the same channel one pixel back, 3 or 4 bytes, and is taken
            // from the row already rebuilt, not from the filtered input.
            const int a = i >= size_t(channels) ? row[i - channels] : 0;
            const int b = previous[i];
            const int c = i >= size_t(channels) ? previous[i - channels] : 0;
            const int predictors[5] = {0, a, b, (a + b) / 2, paeth(a, b, c)};
            if (filter > 4)
                return false;
            // The sum wraps at 256 as the filters require: 200 + 100 is stored as 44.
            row[i] = uint8_t(in[1 + i] + predictors[filter]);
        }
        // Alpha is dropped only here, since the filters of an RGBA row run over all four channels.
        for (uint32_t x = 0; x < width; x++)
            rgb.insert(rgb.end(), &row[x * channels], &row[x * channels] + 3);
        previous = row;
    }
    return true;
}

} // namespace png_detail

inline Picture read_png(const std::string& bytes)
{
    using namespace png_detail;
    Picture picture;
    if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        picture.error = "no PNG signature";
        return picture;
    }
    std::string compressed;
    int channels = 0;
    bool ended = false;
    for (size_t at = 8; at + 12 <= bytes.size() && !ended;) {
        const uint32_t length = big_endian(bytes, at);
        if (at + 12 + length > bytes.size()) {
            picture.error = "chunk past the end of the file";
            return picture;
        }
        const std::string type = bytes.substr(at + 4, 4);
        // The CRC covers the chunk's type and data but not its length, so the body starts at the
        // type and is 4 + length bytes long.
        const auto* body = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
        if (crc32(0, body, 4 + length) != big_endian(bytes, at + 8 + length)) {
            picture.error = "bad CRC in chunk " + type;
            return picture;
        }
        if (type == "IHDR") {
            picture.width = big_endian(bytes, at + 8);
            picture.height = big_endian(bytes, at + 12);
            const int depth = uint8_t(bytes[at + 16]);
            const int colour_type = uint8_t(bytes[at + 17]);
            const int interlace = uint8_t(bytes[at + 20]);
            // Zero marks a colour type not taken here, and after the loop it also tells that no
            // IHDR came.
            channels = colour_type == 2 ? 3 : colour_type == 6 ? 4 : 0;
            if (depth != 8 || channels == 0 || interlace != 0) {
                picture.error = "not 8-bit RGB or RGBA without interlace";
                return picture;
            }
        } else if (type == "IDAT") {
            // One zlib stream may be split over several IDAT chunks, so they are joined before
            // inflating.
            compressed += bytes.substr(at + 8, length);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    if (!ended || channels == 0) {
        picture.error = "no IHDR or no IEND";
        return picture;
    }
    // Every row carries a filter byte in front: 2 by 2 pixels of RGB need (2 * 3 + 1) * 2 = 14
    // bytes.
    std::vector<uint8_t> data((size_t(picture.width) * channels + 1) * picture.height);
    uLongf size = data.size();
    if (uncompress(data.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK ||
        size != data.size()) {
        picture.error = "image data does not inflate to the picture's size";
        return picture;
    }
    if (!unfilter(data, picture.width, picture.height, channels, picture.rgb))
        picture.error = "unknown row filter";
    return picture;
}

} // namespace varnel_test
