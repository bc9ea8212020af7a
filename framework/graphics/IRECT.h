// An editor rectangle in pixels from the editor's top-left corner; right and
// bottom are exclusive.
#pragma once

#include <algorithm>

struct IRECT {
    int L = 0;
    int T = 0;
    int R = 0;
    int B = 0;

    constexpr IRECT() = default;
    constexpr IRECT(int l, int t, int r, int b) : L(l), T(t), R(r), B(b) {}

    constexpr int W() const { return R - L; }
    constexpr int H() const { return B - T; }
    // A zero or negative width or height is empty, e.g. (5, 5, 5, 9).
    constexpr bool Empty() const { return R <= L || B <= T; }
    constexpr bool Contains(int x, int y) const { return x >= L && x < R && y >= T && y < B; }
    // Since both rectangles exclude R and B, o.R == R still counts as contained, while the point
    // test needs x < R.
    constexpr bool Contains(const IRECT& o) const { return o.L >= L && o.T >= T && o.R <= R && o.B <= B; }
    constexpr bool Intersects(const IRECT& o) const
    {
        // Rectangles that only share an edge do not intersect: (0,0,10,10) and (10,0,20,10) fail
        // o.L < R.
        return !Empty() && !o.Empty() && o.L < R && L < o.R && o.T < B && T < o.B;
    }
    constexpr IRECT Intersect(const IRECT& o) const
    {
        IRECT r(std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B));
        // A disjoint result becomes the all-zero rectangle instead of keeping inverted corners.
        return r.Empty() ? IRECT() : r;
    }
    // The smallest rectangle holding both; an empty operand adds nothing.
    constexpr IRECT Union(const IRECT& o) const
    {
        if (Empty())
            return o;
        if (o.Empty())
            return *this;
        return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
    }
    constexpr IRECT Offset(int dx, int dy) const { return IRECT(L + dx, T + dy, R + dx, B + dy); }
    // All four fields are compared, so two empty rectangles with different corners are unequal.
    constexpr bool operator==(const IRECT&) const = default;
};
