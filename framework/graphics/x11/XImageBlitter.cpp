/*
 * Wraps one XImage around a cairo surface's pixels, or around a buffer the blitter converts into,
 * and sends clipped rectangles of it with XPutImage. The constructor picks the path once. The
 * direct path needs the 0xFF0000, 0xFF00 and 0xFF masks, depth 24 or 32, 32 bits per pixel and the
 * host's byte order, because cairo stores each pixel as a native 32-bit word. Blit flushes cairo,
 * converts the rectangle when the path is not direct, then uploads it.
 */
#include "framework/graphics/x11/XImageBlitter.h"

#include <cstdint>

namespace {

bool HostIsLittleEndian()
{
    const std::uint16_t probe = 1;
    // The low byte of 1 comes first only on a little-endian host.
    return *reinterpret_cast<const unsigned char*>(&probe) == 1;
}

// Scales an 8-bit channel into a visual's channel mask.
unsigned long Channel(unsigned value, unsigned long mask)
{
    // A zero mask would make the shift loop below never end.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    int bits = 0;
    while ((mask >> (shift + bits)) & 1)
        ++bits;
    // For example, the 5-bit mask 0xF800 gives shift 11 and bits 5, so 0xFF becomes 0xFF >> 3 = 31
    // and then 31 << 11 = 0xF800. Channels wider than 8 bits shift left instead.
    const unsigned long v = bits >= 8 ? (static_cast<unsigned long>(value) << (bits - 8)) : (value >> (8 - bits));
    return (v << shift) & mask;
}

} // namespace

XImageBlitter::XImageBlitter(Display* display, Visual* visual, int depth, cairo_surface_t* surface)
    : mDisplay(display), mSurface(cairo_surface_reference(surface))
{
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    char* pixels = reinterpret_cast<char*>(cairo_image_surface_get_data(surface));
    const bool standardMasks = visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                               visual->blue_mask == 0xFF && (depth == 24 || depth == 32);
    if (standardMasks) {
        mImage = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, pixels,
                              static_cast<unsigned>(w), static_cast<unsigned>(h), 32, stride);
        if (mImage && mImage->bits_per_pixel == 32 && (mImage->byte_order == LSBFirst) == HostIsLittleEndian()) {
            mDirect = true;
            return;
        }
        if (mImage) {
            // XDestroyImage frees data, and here that data is cairo's memory.
            mImage->data = nullptr;
            XDestroyImage(mImage);
            mImage = nullptr;
        }
    }
    // A bytes_per_line of 0 lets Xlib compute the row size, which then sizes mConverted.
    mImage = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr, static_cast<unsigned>(w),
                          static_cast<unsigned>(h), 32, 0);
    if (!mImage)
        return;
    mConverted.resize(static_cast<std::size_t>(mImage->bytes_per_line) * h);
    mImage->data = mConverted.data();
}

XImageBlitter::~XImageBlitter()
{
    if (mImage) {
        // The pixels belong to the surface or to this object, not to Xlib.
        mImage->data = nullptr;
        XDestroyImage(mImage);
    }
    cairo_surface_destroy(mSurface);
}

void XImageBlitter::Convert(const IRECT& r)
{
    const auto* src = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(mSurface));
    // The stride is counted in 32-bit words; cairo's byte stride for this format is a multiple of
    // 4.
    const int stride = cairo_image_surface_get_stride(mSurface) / 4;
    for (int y = r.T; y < r.B; ++y) {
        for (int x = r.L; x < r.R; ++x) {
            const std::uint32_t p = src[static_cast<std::size_t>(y) * stride + x];
            const unsigned long px = Channel((p >> 16) & 0xFF, mImage->red_mask) |
                                     Channel((p >> 8) & 0xFF, mImage->green_mask) |
                                     Channel(p & 0xFF, mImage->blue_mask);
            XPutPixel(mImage, x, y, px);
        }
    }
}

void XImageBlitter::Blit(Drawable target, GC gc, const IRECT& rect)
{
    if (!mImage)
        return;
    const IRECT r = rect.Intersect(IRECT(0, 0, mImage->width, mImage->height));
    if (r.Empty())
        return;
    // Makes cairo's pending drawing reach the pixel memory before it is read or sent.
    cairo_surface_flush(mSurface);
    if (!mDirect)
        Convert(r);
    XPutImage(mDisplay, target, gc, mImage, r.L, r.T, r.L, r.T, static_cast<unsigned>(r.W()),
              static_cast<unsigned>(r.H()));
}
