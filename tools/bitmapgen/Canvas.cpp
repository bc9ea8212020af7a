/*
 * Owns one ARGB32 cairo image surface and the context that draws on it, and saves the surface as a
 * PNG. Saving flushes cairo, converts the premultiplied native-endian pixels into a tightly packed
 * straight-alpha RGBA buffer, and hands that buffer to libpng row by row.
 */
#include "tools/bitmapgen/Canvas.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace bitmapgen {

Canvas::Canvas(int width, int height)
    : mWidth(width), mHeight(height), mSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      mCr(cairo_create(mSurface))
{
    // If the surface fails, cairo_create returns a context in an error state, so checking the
    // context covers both creations.
    if (cairo_status(mCr) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot create a cairo surface");
}

Canvas::~Canvas()
{
    // The context holds its own reference to the surface, so it is released first.
    cairo_destroy(mCr);
    cairo_surface_destroy(mSurface);
}

namespace {

// Cairo keeps native-endian 0xAARRGGBB words with premultiplied colour; PNG
// wants straight RGBA bytes.
std::vector<unsigned char> StraightRgba(cairo_surface_t* surface, int width, int height)
{
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Rows start stride bytes apart, which can exceed width * 4. Reading whole 32-bit words
        // keeps the channel shifts independent of byte order.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            unsigned char* out = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                const unsigned v = (p >> (16 - 8 * c)) & 0xFF;
                // Rounded unpremultiply: a = 128 and v = 64 give (16320 + 64) / 128 = 128. A fully
                // transparent pixel becomes black, which avoids dividing by zero.
                out[c] = a == 0 ? 0 : static_cast<unsigned char>((v * 255 + a / 2) / a);
            }
            out[3] = static_cast<unsigned char>(a);
        }
    }
    return rgba;
}

} // namespace

void Canvas::WritePng(const std::string& path) const
{
    cairo_surface_flush(mSurface);
    const std::vector<unsigned char> rgba = StraightRgba(mSurface, mWidth, mHeight);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null png leaves info null, so one test covers both allocations. libpng jumps back here on
    // any later error; the structs are freed before throwing, and the unique_ptr closes the file.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot write " + path);
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, mWidth, mHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < mHeight; ++y)
        png_write_row(png, &rgba[static_cast<size_t>(y) * mWidth * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
        throw std::runtime_error("cannot write " + path);
}

} // namespace bitmapgen
