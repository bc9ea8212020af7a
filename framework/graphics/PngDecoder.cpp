/*
 * Decodes PNG bytes held in memory into premultiplied ARGB pixels with libpng. DecodePng checks
 * the signature and sets up libpng with its own memory reader and error callbacks. It reads the
 * header with transforms that give 8-bit RGBA rows and checks the size limits. Then it reads every
 * row into one buffer and premultiplies each pixel. Errors inside libpng arrive by longjmp back
 * into ReadHeader or ReadRows, which then return false, and the message OnError recorded becomes
 * the reported error.
 */
#include "framework/graphics/PngDecoder.h"

#include <csetjmp>
#include <cstring>

#include <png.h>

namespace gfx {
namespace {

struct Source {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

struct ErrorState {
    std::jmp_buf jump;
    char message[128];
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n)
{
    auto* src = static_cast<Source*>(png_get_io_ptr(png));
    // Comparing n with the bytes left, rather than pos + n with size, cannot wrap around. A short
    // file becomes a libpng error.
    if (n > src->size - src->pos)
        png_error(png, "truncated data");
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
}

void OnError(png_structp png, png_const_charp msg)
{
    auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
    // strncpy writes at most 127 bytes, and the zero-initialised state keeps the last byte as the
    // terminator.
    std::strncpy(state->message, msg ? msg : "error", sizeof(state->message) - 1);
    std::longjmp(state->jump, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Reads the header and sets the transforms to 8-bit RGBA. Only C objects live
// in this frame: libpng leaves it by longjmp on an error.
bool ReadHeader(png_structp png, png_infop info, ErrorState& state, png_uint_32* w, png_uint_32* h)
{
    if (setjmp(state.jump))
        return false;
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    // The eight signature bytes were already checked by DecodePng, and the reader starts past
    // them.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    int depth = 0;
    int colourType = 0;
    png_get_IHDR(png, info, w, h, &depth, &colourType, nullptr, nullptr, nullptr);
    // Palette, grey below 8 bits and transparency chunks become 8-bit RGB(A).
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Rows must come out at exactly 4 bytes per pixel; any other layout after the transforms is
    // refused.
    return png_get_rowbytes(png, info) == static_cast<png_size_t>(*w) * 4;
}

bool ReadRows(png_structp png, png_infop info, ErrorState& state, png_bytepp rows)
{
    if (setjmp(state.jump))
        return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

std::uint32_t Premultiply(const unsigned char* rgba)
{
    const unsigned a = rgba[3];
    // Each colour is scaled by alpha with rounding: red 200 at alpha 128 gives (25600 + 127) / 255
    // = 100.
    auto mul = [a](unsigned c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul(rgba[0]) << 16) | (mul(rgba[1]) << 8) | mul(rgba[2]);
}

bool Fail(std::string* error, const char* what)
{
    if (error)
        *error = what;
    return false;
}

} // namespace

std::shared_ptr<const BitmapPixels> DecodePng(const unsigned char* data, std::size_t size, std::string* error)
{
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        Fail(error, "not a PNG file");
        return nullptr;
    }
    ErrorState state{};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    if (!png) {
        Fail(error, "out of memory");
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        Fail(error, "out of memory");
        return nullptr;
    }
    Source src{data, size, 8};
    png_set_read_fn(png, &src, ReadFromMemory);

    png_uint_32 w = 0;
    png_uint_32 h = 0;
    std::shared_ptr<BitmapPixels> out;
    // A side over kMaxPngSide already fails in the header read through the user limits. The
    // product check bounds the buffer: 8192 by 8192 is 2^26 pixels, which is over kMaxPngPixels.
    if (ReadHeader(png, info, state, &w, &h) && w > 0 && h > 0 &&
        static_cast<long long>(w) * static_cast<long long>(h) <= kMaxPngPixels) {
        std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
        std::vector<png_bytep> rows(h);
        for (png_uint_32 y = 0; y < h; ++y)
            rows[y] = rgba.data() + static_cast<std::size_t>(y) * w * 4;
        if (ReadRows(png, info, state, rows.data())) {
            out = std::make_shared<BitmapPixels>();
            out->width = static_cast<int>(w);
            out->height = static_cast<int>(h);
            out->argb.resize(static_cast<std::size_t>(w) * h);
            for (std::size_t i = 0; i < out->argb.size(); ++i)
                out->argb[i] = Premultiply(&rgba[i * 4]);
        }
    }
    // A message from libpng takes precedence. With none, the header layout, a zero side or the
    // pixel count was refused.
    if (!out)
        Fail(error, state.message[0] ? state.message : "unsupported PNG layout");
    // Reached on every path after the structs were created, including after a longjmp, so both are
    // freed.
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

} // namespace gfx
