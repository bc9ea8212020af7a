// The drawing operations controls use, on a cairo context.
#pragma once

#include <string>

#include <cairo.h>

#include "framework/graphics/IBitmap.h"
#include "framework/graphics/IColor.h"
#include "framework/graphics/IRECT.h"
#include "framework/graphics/IText.h"

class IDrawContext {
public:
    explicit IDrawContext(cairo_t* cr) : mCr(cr) {}
    virtual ~IDrawContext() = default;
    IDrawContext(const IDrawContext&) = delete;
    IDrawContext& operator=(const IDrawContext&) = delete;

    void FillRect(const IColor& color, const IRECT& r);
    void FillRoundRect(const IColor& color, const IRECT& r, double radius);
    // A one-pixel outline inside the rectangle.
    void DrawRect(const IColor& color, const IRECT& r);
    void DrawLine(const IColor& color, double x1, double y1, double x2, double y2, bool antiAlias = true);
    void PutPixel(const IColor& color, int x, int y);
    // Frame number frame (1-based, clamped to 1..N) at the rectangle's top-left
    // corner, clipped to the rectangle; weight is the opacity 0..1.
    void DrawBitmap(const IBitmap& bitmap, const IRECT& dest, int frame = 1, double weight = 1.0);
    // Text in the rectangle, aligned as the style says (IText.h); "\n"
    // starts a new line. Clipped to the rectangle's sides only with the
    // style's fit, which also condenses text wider than it (every line by the
    // widest line's factor). Virtual, so that a context can watch the texts
    // drawn through it.
    virtual void DrawText(const IText& style, const std::string& text, const IRECT& r);

    cairo_t* Cairo() { return mCr; }

private:
    void SetColor(const IColor& c);

    cairo_t* mCr;
};
