/*
 * Shade mixes all four channels towards white or black at the same alpha, by the absolute amount.
 * Mix interpolates each channel linearly by t.
 */
#include "tools/bitmapgen/Palette.h"

namespace bitmapgen {

Colour Colour::Shade(double amount) const
{
    const Colour target = amount >= 0 ? Colour{1, 1, 1, a} : Colour{0, 0, 0, a};
    return Mix(target, amount >= 0 ? amount : -amount);
}

Colour Colour::Mix(const Colour& other, double t) const
{
    return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t, a + (other.a - a) * t};
}

} // namespace bitmapgen
