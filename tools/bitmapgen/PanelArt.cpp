/*
 * Paints a module's background from a PanelLayout and checks its printed labels. PaintPanel draws
 * the raised body and then PaintPrint. PaintPrint lays down decor first, then the recesses, wells
 * and sockets under each printed control, and labels last so text lies over the grooves. LabelBox
 * measures the box a label covers, turning it a quarter for upward text. CheckPanel uses LabelBox
 * on a scratch canvas to report labels outside the bounds, over control areas, or over other
 * labels.
 */
#include "tools/bitmapgen/PanelArt.h"

#include <cmath>

#include "tools/bitmapgen/Shapes.h"

namespace bitmapgen {

namespace {

// Inside the panel body's one-pixel rim and its highlight, with a pixel of
// the face to spare.
constexpr Rect kMenuBoxArea = kPanelBody.Inset(3);

// Each decor kind reads its rect differently. HGroove runs from l to r at row t, VGroove runs from
// t to b at column l, and Section fills and outlines the whole rect.
void PaintDecor(cairo_t* cr, const PanelDecor& d)
{
    switch (d.type) {
    case DecorType::HGroove:
        HorizontalGroove(cr, d.r.l, d.r.r, d.r.t);
        break;
    case DecorType::VGroove:
        VerticalGroove(cr, d.r.l, d.r.t, d.r.b);
        break;
    case DecorType::Section:
        RoundedRectPath(cr, d.r.l, d.r.t, d.r.Width(), d.r.Height(), 4);
        SetColour(cr, Rgb(0, 0, 0, 0.16));
        cairo_fill(cr);
        // The outline is inset half a pixel so the one-pixel stroke lands on whole pixels.
        RoundedRectPath(cr, d.r.l + 0.5, d.r.t + 0.5, d.r.Width() - 1, d.r.Height() - 1, 3.5);
        SetColour(cr, palette::kGrooveDark.WithAlpha(0.7));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        break;
    case DecorType::RisingEdge:
    case DecorType::FallingEdge: {
        // A step with an arrowhead on its edge, set pixel by pixel to stay sharp.
        const bool rising = d.type == DecorType::RisingEdge;
        // m is the step's riser, four pixels in from the left, and bottom is the last row inside
        // the rect. For the 9 x 7 rect that Edge makes, the riser runs from top to top+6.
        const int m = d.r.l + 4, top = d.r.t, bottom = d.r.b - 1;
        SetColour(cr, palette::kLabel);
        // The low run sits at the bottom for a rising edge and at the top for a falling one; the
        // run after the riser takes the other row.
        cairo_rectangle(cr, d.r.l, rising ? bottom : top, m - d.r.l, 1);
        cairo_rectangle(cr, m, top, 1, bottom - top + 1);
        cairo_rectangle(cr, m, rising ? top : bottom, d.r.r - m, 1);
        for (int i = 0; i < 3; ++i) // the head: 1, 3, 5 pixels wide
            cairo_rectangle(cr, m - i, rising ? top + 2 + i : bottom - 2 - i, 2 * i + 1, 1);
        cairo_fill(cr);
        break;
    }
    }
}

// A scope screen: sunken glass with a graticule of ten by ten divisions around
// the centre the traces start from.
void PaintScreen(cairo_t* cr, const Rect& r)
{
    // The recess sits one pixel outside the screen so its rim frames the glass rather than being
    // covered by it.
    Recess(cr, {r.l - 1, r.t - 1, r.r + 1, r.b + 1}, 3);
    cairo_rectangle(cr, r.l, r.t, r.Width(), r.Height());
    FillVertical(cr, r.t, r.b, Rgb(12, 22, 16), Rgb(8, 15, 11));
    const double cx = r.l + r.Width() / 2.0, cy = r.t + r.Height() / 2.0;
    const double stepX = r.Width() / 10.0, stepY = r.Height() / 10.0;
    SetColour(cr, Rgb(96, 192, 96, 0.13));
    for (int i = 1; i < 10; ++i) {
        // floor keeps each line on a whole pixel. With a 100-pixel-wide screen, stepX is 10 and
        // nine lines fall at l+10 through l+90.
        cairo_rectangle(cr, std::floor(r.l + i * stepX), r.t, 1, r.Height());
        cairo_rectangle(cr, r.l, std::floor(r.t + i * stepY), r.Width(), 1);
    }
    cairo_fill(cr);
    // Axes with tick marks.
    SetColour(cr, Rgb(96, 192, 96, 0.30));
    cairo_rectangle(cr, std::floor(cx), r.t, 1, r.Height());
    cairo_rectangle(cr, r.l, std::floor(cy), r.Width(), 1);
    // There is one tick every fifth of a division, 49 per axis. Each tick is 3 pixels across the
    // axis and centred on it; with stepX 10, ticks fall every 2 pixels.
    for (int i = 1; i < 50; ++i) {
        cairo_rectangle(cr, std::floor(r.l + i * stepX / 5), std::floor(cy) - 1, 1, 3);
        cairo_rectangle(cr, std::floor(cx) - 1, std::floor(r.t + i * stepY / 5), 3, 1);
    }
    cairo_fill(cr);
}

void PaintUnderControl(cairo_t* cr, const PanelControl& c)
{
    // Controls whose printed flag is false leave the panel face bare beneath them.
    if (!c.printed)
        return;
    const Rect r = ControlRect(c);
    switch (c.type) {
    case ControlType::TextMenu:
        // A menu at the panel's edge keeps the body's rim and highlight in
        // sight: its box ends short of them.
        Recess(cr, {std::max(r.l - 1, kMenuBoxArea.l), r.t - 1, std::min(r.r + 1, kMenuBoxArea.r), r.b + 1}, 3);
        break;
    case ControlType::KeyText:
        Recess(cr, {r.l - 1, r.t - 1, r.r + 1, r.b + 1}, 3);
        break;
    case ControlType::Field:
        Recess(cr, r, 3);
        break;
    case ControlType::Screen:
        PaintScreen(cr, r);
        break;
    case ControlType::Strip:
        Recess(cr, {r.l - 1, r.t - 1, r.r + 1, r.b + 2}, 1);
        break;
    case ControlType::Led:
        LedSocket(cr, c.x, c.y);
        break;
    case ControlType::Knob:
        // Each well is centred on the knob's square picture (32 pixels, or 24 for the small knob),
        // with a radius half a pixel beyond half the picture.
        KnobWell(cr, c.x + 16, c.y + 16, 16.5);
        break;
    case ControlType::SmallKnob:
        KnobWell(cr, c.x + 12, c.y + 12, 12.5);
        break;
    case ControlType::Spot:
        RaisedPanel(cr, r, 3, Rgb(70, 75, 86), Rgb(50, 54, 62));
        break;
    default:
        break;
    }
}

} // namespace

// Upward text is measured flat at the origin and its box turned a quarter. The flat height becomes
// the width, centred on x, and the flat width becomes the height, centred on top, which for upward
// labels holds the centre y.
Rect LabelBox(cairo_t* cr, const PanelLabel& label)
{
    const TextStyle& style = StyleOf(label.tone);
    if (!label.upwards)
        return TextBox(cr, label.text, label.x, label.top, label.align, style);
    const Rect flat = TextBox(cr, label.text, 0, 0, Align::Centre, style);
    const int half = flat.Width() / 2;
    // The odd pixel of an odd text height goes to the right: a height of 11 gives x-5 to x+6.
    return {label.x - flat.Height() / 2, label.top - half, label.x + (flat.Height() + 1) / 2, label.top + half};
}

void PaintPanel(const Canvas& canvas, const PanelLayout& layout)
{
    // The body gets corners of radius 5 and a top-to-bottom shade; the print is painted over it.
    RaisedPanel(canvas.cr(), kPanelBody, 5, palette::kPanelTop, palette::kPanelBottom);
    PaintPrint(canvas.cr(), layout);
}

void PaintPrint(cairo_t* cr, const PanelLayout& layout)
{
    for (const PanelDecor& d : layout.decor())
        PaintDecor(cr, d);
    for (const PanelControl& c : layout.controls())
        PaintUnderControl(cr, c);
    for (const PanelLabel& l : layout.labels()) {
        if (l.upwards)
            DrawTextUpwards(cr, l.text, l.x, l.top, StyleOf(l.tone));
        else
            DrawText(cr, l.text, l.x, l.top, l.align, StyleOf(l.tone));
    }
}

std::vector<std::string> CheckPanel(const PanelLayout& layout, const Rect& bounds)
{
    // Only text metrics are needed, so a 4 x 4 canvas is enough.
    Canvas scratch(4, 4);
    cairo_t* cr = scratch.cr();
    std::vector<std::string> problems;
    const auto& labels = layout.labels();
    const auto& controls = layout.controls();
    auto describe = [](const Rect& r) {
        return "(" + std::to_string(r.l) + ", " + std::to_string(r.t) + ", " + std::to_string(r.r) + ", " +
               std::to_string(r.b) + ")";
    };
    for (size_t i = 0; i < labels.size(); ++i) {
        const Rect box = LabelBox(cr, labels[i]);
        const std::string what = layout.file() + ": \"" + labels[i].text + "\" " + describe(box);
        if (!bounds.Contains(box))
            problems.push_back(what + " leaves the panel");
        for (const PanelControl& c : controls) {
            // Floating controls are never tested against labels. A spot is skipped when the label
            // lies wholly inside it.
            if (c.type == ControlType::Floating)
                continue;
            if (c.type == ControlType::Spot && ControlRect(c).Contains(box))
                continue; // the spot's own caption
            // A knob is tested as its picture and its value row separately. A label may therefore
            // sit in the side margins beside the dial, but not over the dial or its value text.
            for (const Rect& r : ControlAreas(c))
                if (box.Intersects(r))
                    problems.push_back(what + " overlaps the control at " + describe(r));
        }
        // Each pair of labels is compared once, with j starting after i, so a clash is reported
        // only under the earlier label.
        for (size_t j = i + 1; j < labels.size(); ++j)
            if (box.Intersects(LabelBox(cr, labels[j])))
                problems.push_back(what + " overlaps \"" + labels[j].text + "\"");
    }
    return problems;
}

} // namespace bitmapgen
