// A picture and how it divides into frames. The pixels are shared, immutable
// and premultiplied ARGB in native byte order (cairo's ARGB32 layout).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct BitmapPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // width * height, row by row
};

struct IBitmap {
    std::shared_ptr<const BitmapPixels> pixels;
    int id = 0; // the number in the bitmap cache
    int W = 0;  // whole image
    int H = 0;
    int N = 1; // frame count
    bool framesAreHorizontal = false;

    IBitmap() = default;
    IBitmap(std::shared_ptr<const BitmapPixels> p, int id_, int nFrames, bool horizontal = false)
        : pixels(std::move(p)), id(id_), W(pixels ? pixels->width : 0), H(pixels ? pixels->height : 0),
          N(nFrames > 0 ? nFrames : 1), framesAreHorizontal(horizontal)
    {
    }

    bool Empty() const { return !pixels || W <= 0 || H <= 0; }
    int FrameWidth() const { return framesAreHorizontal ? W / N : W; }
    int FrameHeight() const { return framesAreHorizontal ? H : H / N; }
};
