// A transparent ARGB picture with its cairo context, written as an 8-bit RGBA
// PNG (cairo's own writer drops the alpha channel of an opaque picture).
#pragma once

#include <cairo.h>

#include <string>

namespace bitmapgen {

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return mCr; }
    cairo_surface_t* surface() const { return mSurface; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }

    // Throws when the file cannot be written.
    void WritePng(const std::string& path) const;

private:
    int mWidth;
    int mHeight;
    cairo_surface_t* mSurface;
    cairo_t* mCr;
};

// Runs draw(frame) once per frame of a vertical strip, with the origin moved to
// the frame's top-left corner and drawing clipped to the frame, so that
// antialiasing never bleeds into a neighbour.
template <typename Draw>
void ForEachFrame(const Canvas& canvas, int frames, Draw draw)
{
    const int frameHeight = canvas.height() / frames;
    for (int frame = 0; frame < frames; ++frame) {
        cairo_save(canvas.cr());
        cairo_translate(canvas.cr(), 0, frame * frameHeight);
        cairo_rectangle(canvas.cr(), 0, 0, canvas.width(), frameHeight);
        cairo_clip(canvas.cr());
        draw(frame);
        cairo_restore(canvas.cr());
    }
}

} // namespace bitmapgen
