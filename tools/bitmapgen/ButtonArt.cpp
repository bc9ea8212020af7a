/*
 * Draws the two-frame button strips. Each public function runs ForEachFrame over two frames and
 * paints one face per frame through DrawFace: off or released colours in the first frame, lit or
 * pressed ones in the second. A Face holds the four colours DrawFace layers. OffFace tints a grey
 * with a hint of a colour, and LitFace shades the colour itself. Faces start at x 1 and leave a
 * row below them for the drop shadow; for example, the 17-row selector face and its shadow fill an
 * 18-row frame.
 */
#include "tools/bitmapgen/ButtonArt.h"

#include "tools/bitmapgen/Shapes.h"
#include "tools/bitmapgen/Text.h"

namespace bitmapgen {

namespace {

struct Face {
    Colour top, bottom, rim, sheen;
};

Face OffFace(const Colour& hint)
{
    // The hint is mixed in at 0.10 for the top, 0.08 for the bottom and 0.30 for the rim, so the
    // rim carries the kind most.
    const Colour grey = Rgb(58, 62, 71);
    return {grey.Mix(hint, 0.10), Rgb(38, 41, 48).Mix(hint, 0.08), Rgb(8, 9, 11).Mix(hint, 0.30),
            Rgb(255, 255, 255, 0.10)};
}

Face LitFace(const Colour& lit)
{
    // Lit faces run from a lighter shade at the top to a darker one at the bottom, with a much
    // darker rim and a stronger sheen than off faces.
    return {lit.Shade(0.28), lit.Shade(-0.12), lit.Shade(-0.62), Rgb(255, 255, 255, 0.45)};
}

// A pill-shaped button in the rectangle (x, y, w, h) of the current frame.
void DrawFace(cairo_t* cr, double x, double y, double w, double h, double radius, const Face& face, bool glow)
{
    // Drop shadow one pixel down.
    RoundedRectPath(cr, x, y + 1, w, h, radius);
    SetColour(cr, Rgb(0, 0, 0, 0.45));
    cairo_fill(cr);
    RoundedRectPath(cr, x, y, w, h, radius);
    SetColour(cr, face.rim);
    cairo_fill(cr);
    RoundedRectPath(cr, x + 1, y + 1, w - 2, h - 2, radius - 1);
    FillVertical(cr, y + 1, y + h - 1, face.top, face.bottom);
    if (glow) {
        // The lit face is brightest in its middle, like light behind a cap.
        cairo_save(cr);
        RoundedRectPath(cr, x + 1, y + 1, w - 2, h - 2, radius - 1);
        cairo_clip(cr);
        cairo_pattern_t* p = cairo_pattern_create_radial(x + w / 2, y + h * 0.55, 1, x + w / 2, y + h * 0.55, w * 0.6);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.22);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.0);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        cairo_restore(cr);
    }
    // Sheen along the top edge.
    cairo_rectangle(cr, x + radius, y + 1, w - 2 * radius, 1);
    SetColour(cr, face.sheen);
    cairo_fill(cr);
}

} // namespace

void DrawSelectorButton(const Canvas& canvas, const Colour& lit)
{
    ForEachFrame(canvas, 2, [&](int frame) {
        DrawFace(canvas.cr(), 1, 0, 32, 17, 3, frame == 0 ? OffFace(lit) : LitFace(lit), frame == 1);
    });
}

void DrawRedButton(const Canvas& canvas)
{
    const Colour red = palette::kAlert;
    ForEachFrame(canvas, 2, [&](int frame) {
        const Face off{red.Shade(-0.62), red.Shade(-0.74), Rgb(10, 4, 4), Rgb(255, 255, 255, 0.10)};
        const Face on{red.Shade(0.08), red.Shade(-0.22), red.Shade(-0.7), Rgb(255, 255, 255, 0.40)};
        DrawFace(canvas.cr(), 1, 0, 32, 17, 3, frame == 0 ? off : on, frame == 1);
    });
}

void DrawStepButton(const Canvas& canvas, bool barStart)
{
    ForEachFrame(canvas, 2, [&](int frame) {
        cairo_t* cr = canvas.cr();
        Face face;
        if (frame == 0) {
            // Off bar-start steps get a lighter grey and a brighter sheen. Lit ones get a lighter
            // shade of the gate colour.
            face = barStart ? Face{Rgb(86, 92, 106), Rgb(62, 67, 78), Rgb(8, 9, 11), Rgb(255, 255, 255, 0.22)}
                            : Face{Rgb(58, 62, 71), Rgb(42, 45, 52), Rgb(8, 9, 11), Rgb(255, 255, 255, 0.10)};
        } else {
            const Colour lit = barStart ? palette::kGate.Shade(0.25) : palette::kGate;
            face = LitFace(lit);
        }
        // Eleven rows of face plus the shadow row make the 12 rows that the next step button
        // leaves uncovered.
        DrawFace(cr, 1, 0, 23, 11, 2, face, frame == 1);
    });
}

void DrawFreezeButton(const Canvas& canvas)
{
    ForEachFrame(canvas, 2, [&](int frame) {
        cairo_t* cr = canvas.cr();
        const bool on = frame == 1;
        DrawFace(cr, 1, 0, 44, 17, 3, on ? LitFace(palette::kFreeze) : OffFace(palette::kFreeze), on);
        // The caption turns dark on the lit face and stays in the freeze colour on the off face.
        TextStyle style{9, true, on ? Rgb(10, 20, 30) : palette::kFreeze.Shade(-0.1)};
        // x 23 is the face's centre: 1 + 44 / 2.
        DrawText(cr, "Freeze", 23, 5, Align::Centre, style);
    });
}

void DrawLearnButton(const Canvas& canvas, const std::string& caption, const Colour& lit)
{
    ForEachFrame(canvas, 2, [&](int frame) {
        cairo_t* cr = canvas.cr();
        const bool on = frame == 1;
        DrawFace(cr, 1, 0, 48, 21, 4, on ? LitFace(lit) : OffFace(lit), on);
        TextStyle style{10, true, on ? Rgb(255, 255, 255) : palette::kLabel.WithAlpha(0.85)};
        // x 25 centres the caption on the 48-wide face that starts at x 1.
        DrawText(cr, caption, 25, 7, Align::Centre, style);
    });
}

void DrawStepArrowButton(const Canvas& canvas, int dir)
{
    ForEachFrame(canvas, 2, [&](int frame) {
        cairo_t* cr = canvas.cr();
        const bool pressed = frame == 1;
        // No glow here. The pressed gradient runs darker to lighter, the reverse of the released
        // one, and the triangle drops one pixel, so the button looks pushed in.
        const Face face = pressed ? Face{Rgb(40, 43, 50), Rgb(52, 56, 64), Rgb(6, 7, 9), Rgb(255, 255, 255, 0.04)}
                                  : Face{Rgb(72, 77, 88), Rgb(46, 50, 58), Rgb(8, 9, 11), Rgb(255, 255, 255, 0.18)};
        DrawFace(cr, 1, 0, 20, 21, 4, face, false);
        SetColour(cr, pressed ? palette::kTitle : palette::kLabel.WithAlpha(0.85));
        Triangle(cr, 11 + (pressed ? 0.0 : 0.0), pressed ? 11.5 : 10.5, 9, dir);
    });
}

} // namespace bitmapgen
