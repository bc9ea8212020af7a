// PNG pictures into premultiplied ARGB pixels through libpng.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "framework/graphics/IBitmap.h"

namespace gfx {

// Pictures wider or taller than this, or larger in all, are refused.
constexpr int kMaxPngSide = 16384;
constexpr long long kMaxPngPixels = 1LL << 25;

// Null with *error set when the data is not a readable PNG.
std::shared_ptr<const BitmapPixels> DecodePng(const unsigned char* data, std::size_t size,
                                              std::string* error = nullptr);

} // namespace gfx
