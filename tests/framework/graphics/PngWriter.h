// Writes test PNGs with libpng in any colour type and bit depth.
#pragma once

#include <cstdint>
#include <vector>

#include <png.h>

namespace tv::test {

// Describes one picture for WritePng. rows must hold height rows of equal length, already packed
// at bitDepth, because WritePng finds the row length by division.
struct PngLayout {
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;     // palette images
    std::vector<png_byte> paletteAlpha; // tRNS of a palette image
    std::vector<std::uint8_t> rows;     // packed rows as libpng takes them
};

inline std::vector<std::uint8_t> WritePng(const PngLayout& layout)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here. The structs are freed and an empty vector is
    // returned, which callers check with empty().
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // Appends each block that libpng emits to out; no flush callback is given.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height),
                 layout.bitDepth, layout.colorType, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty())
        png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    if (!layout.paletteAlpha.empty())
        png_set_tRNS(png, info, layout.paletteAlpha.data(), static_cast<int>(layout.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    // The row length comes from the total size, for example 48 bytes over 4 rows gives 12 per row,
    // so height must not be zero.
    const std::size_t stride = layout.rows.size() / static_cast<std::size_t>(layout.height);
    std::vector<png_bytep> rows(static_cast<std::size_t>(layout.height));
    for (int y = 0; y < layout.height; ++y)
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(layout.rows.data() + y * stride);
    // For an interlaced layout png_write_image builds the Adam7 passes itself from the whole rows.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace tv::test
