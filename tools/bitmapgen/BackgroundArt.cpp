/*
 * Paints the editor background. First a backdrop, then eighteen empty module positions in two
 * rows, then, in the top-left corner, the master section with its logo, four raised groups and the
 * labels printed from MasterSectionLayout. PositionX and PositionY place the positions around the
 * 256 x 326 master section. MasterSectionLayout serves both the print and the controls'
 * rectangles, so its coordinates are the ones the editor uses for those controls.
 */
#include "tools/bitmapgen/BackgroundArt.h"

#include "tools/bitmapgen/IndicatorArt.h"
#include "tools/bitmapgen/PanelArt.h"
#include "tools/bitmapgen/Shapes.h"

namespace bitmapgen {

int PositionX(int position)
{
    // Positions 0 to 7 fill the top row to the right of the master section, from x 256 to 1152.
    // Positions 8 to 17 fill the whole bottom row from x 0. For example, position 3 lands at x 640
    // and position 10 at x 256.
    return position < 8 ? 128 * (position + 2) : 128 * (position - 8);
}

int PositionY(int position)
{
    // The bottom row starts where the master section ends. Its 24-pixel header and 300-pixel floor
    // finish at the canvas's 650.
    return position < 8 ? 0 : 326;
}

namespace {

// Groups of the master section, raised like the module panels.
constexpr Rect kProgramGroup{2, 50, 254, 120};
constexpr Rect kPitchGroup{2, 122, 254, 189};
constexpr Rect kVoicesGroup{2, 191, 254, 257};
constexpr Rect kEnvelopeGroup{2, 259, 254, 324};

void DrawEmptyPosition(cairo_t* cr, int x, int y)
{
    DrawHeaderBar(cr, x, y, false);
    DrawUnlitMasterSign(cr, x + 2, y + 5);
    // The panel floor: sunken, with a faint dot grid.
    const int top = y + 24;
    // A square backdrop block comes first, then the recess edge inset by two pixels and the floor
    // inset by three with a smaller radius. Each layer therefore leaves a thin rim of the one
    // beneath it.
    cairo_rectangle(cr, x, top, 128, 300);
    SetColour(cr, palette::kBackdrop);
    cairo_fill(cr);
    RoundedRectPath(cr, x + 2, top + 2, 124, 296, 5);
    SetColour(cr, palette::kRecessEdge);
    cairo_fill(cr);
    RoundedRectPath(cr, x + 3, top + 3, 122, 294, 4);
    FillVertical(cr, top, top + 300, palette::kSlotFloor.Shade(-0.2), palette::kSlotFloor);
    SetColour(cr, palette::kSlotDots);
    // The 240 one-pixel dots (24 rows by 10 columns, 12 pixels apart) go into one path and are
    // filled by a single cairo_fill.
    for (int dy = 12; dy < 296; dy += 12)
        for (int dx = 10; dx < 124; dx += 12)
            cairo_rectangle(cr, x + dx, top + dy, 1, 1);
    cairo_fill(cr);
}

void DrawLogo(cairo_t* cr)
{
    const TextStyle logo{24, true, palette::kTitle};
    // Letter-spaced word mark.
    const std::string word = "TARNVALE";
    const int spacing = 4;
    // Starting at minus the spacing counts one gap fewer than letters. The eight letters get seven
    // gaps, so the mark centres exactly on x 128.
    int width = -spacing;
    for (char ch : word)
        width += TextWidth(cr, std::string(1, ch), logo) + spacing;
    int x = 128 - width / 2;
    for (char ch : word) {
        const std::string s(1, ch);
        // Each letter advances by its own measured width plus the spacing, exactly as the width
        // was summed, so drawing and centring agree.
        DrawText(cr, s, x, 13, Align::Left, logo);
        x += TextWidth(cr, s, logo) + spacing;
    }
    // The rule under the mark spans the same width, starting from the same left edge.
    cairo_rectangle(cr, 128 - width / 2, 40, width, 1);
    SetColour(cr, palette::kTitle.WithAlpha(0.35));
    cairo_fill(cr);
}

} // namespace

PanelLayout MasterSectionLayout()
{
    PanelLayout p("back.png");
    // Program: number between the step buttons, options, learn, name below.
    p.Field({38, 56, 66, 77});
    p.Field({14, 96, 242, 116});
    p.Text(16, 84, "Program", Align::Left, Tone::Title);
    p.Reserve({94, 60, 134, 72}); // version label
    p.Spot({136, 55, 184, 75}, "Options");
    p.Reserve({191, 54, 241, 76}); // MIDI-learn button
    p.Reserve({66, 55, 88, 77});   // next.png
    p.Reserve({16, 55, 38, 77});   // prev.png

    // Pitch bend, glide, tuning and MIDI sources.
    p.Above(p.Knob(16, 140), "PB Range");
    p.Above(p.Knob(68, 140), "Portamnt");
    const int legato = p.Switch(110, 146);
    p.Text(118, 136, "Legato", Align::Centre, Tone::Small);
    p.Below(legato, "On", Tone::Small, 1);
    p.Above(p.Selector(144, 151, Kind::Control), "Custom Tun", Tone::Label, 3);
    p.Spot({145, 168, 175, 180}, "Tuning");
    p.Above(p.Selector(208, 151, Kind::Control), "MIDI Sources", Tone::Label, 3);

    // Voices: count, the voices' output sources and the drone; the master
    // volume and outputs.
    p.Above(p.Field({17, 210, 45, 230}), "Voices", Tone::Label, 3);
    const int sumLeft = p.Selector(80, 208, Kind::Audio);
    const int sumRight = p.Selector(80, 236, Kind::Audio);
    p.Text(96, 195, "Voices Sum", Align::Centre, Tone::Title);
    p.RightOf(sumLeft, "Left");
    p.RightOf(sumRight, "Right");
    p.RightOf(p.KeyButton(16, 234), "Drone", Tone::Small, 3);
    p.Above(p.Knob(144, 208), "Volume");
    const int outLeft = p.Selector(208, 208, Kind::Output);
    const int outRight = p.Selector(208, 236, Kind::Output);
    p.Text(224, 195, "Master Out", Align::Centre, Tone::Title);
    p.LeftOf(outLeft, "Left");
    p.LeftOf(outRight, "Right");

    // Output envelope and its trigger mode.
    p.Switch(14, 278);
    p.Text(19, 268, "Multiple", Align::Centre, Tone::Small);
    p.Text(14, 300, "Single", Align::Left, Tone::Small);
    p.TextUpwards(7, 300, "Out Trigger", Tone::Small);
    const char* stages[4] = {"Attack", "Decay", "Sustain", "Release"};
    for (int i = 0; i < 4; ++i)
        p.Above(p.Knob(40 + 56 * i, 272), stages[i]);
    return p;
}

void DrawEditorBackground(const Canvas& canvas)
{
    cairo_t* cr = canvas.cr();
    cairo_rectangle(cr, 0, 0, 1280, 650);
    SetColour(cr, palette::kBackdrop);
    cairo_fill(cr);

    // The positions go down before the master section; none lies under it, because the top row
    // starts at x 256.
    for (int position = 0; position < 18; ++position)
        DrawEmptyPosition(cr, PositionX(position), PositionY(position));

    // Master section: x 0..256, y 0..326.
    cairo_rectangle(cr, 0, 0, 256, 326);
    FillVertical(cr, 0, 326, Rgb(30, 33, 39), Rgb(22, 24, 29));
    DrawLogo(cr);
    // The groups are raised over the master gradient. The print is painted last so its labels sit
    // on top of them.
    for (const Rect& g : {kProgramGroup, kPitchGroup, kVoicesGroup, kEnvelopeGroup})
        RaisedPanel(cr, g, 5, palette::kPanelTop, palette::kPanelBottom);

    // The print of the master section, drawn like a module panel's.
    PaintPrint(cr, MasterSectionLayout());
}

} // namespace bitmapgen
