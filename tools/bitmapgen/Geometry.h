// Pixel rectangles: left, top, right, bottom, right and bottom exclusive.
#pragma once

#include <algorithm>

namespace bitmapgen {

struct Rect {
    int l = 0, t = 0, r = 0, b = 0;

    int Width() const { return r - l; }
    int Height() const { return b - t; }
    // Truncating division: {0, 0, 5, 5} has centre 2.
    int CentreX() const { return (l + r) / 2; }
    int CentreY() const { return (t + b) / 2; }
    // The comparisons are strict, so rectangles that only share an edge, where r equals o.l, do
    // not intersect.
    bool Intersects(const Rect& o) const { return l < o.r && o.l < r && t < o.b && o.t < b; }
    bool Contains(const Rect& o) const { return o.l >= l && o.r <= r && o.t >= t && o.b <= b; }
    Rect Moved(int dx, int dy) const { return {l + dx, t + dy, r + dx, b + dy}; }
    // A negative d grows the rectangle.
    constexpr Rect Inset(int d) const { return {l + d, t + d, r - d, b - d}; }
};

} // namespace bitmapgen
