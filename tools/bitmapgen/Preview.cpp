/*
 * Renders two preview images from the generated pictures: the whole editor with sample module
 * panels, and a sheet of every module background. Both load pictures through Pictures, which finds
 * each file from the 1-based numbers of resources::kBitmaps and caches it for the life of the
 * Pictures object. Controls come from AllPanelLayouts, and DrawPanelControls paints them with
 * made-up values derived from a seed, offset to the panel's position. Each picture is painted over
 * what came before, so the order is background, headers, panel picture, then its controls.
 */
#include "tools/bitmapgen/Preview.h"

#include <cmath>
#include <map>
#include <stdexcept>

#include "resources/img/BitmapList.h"
#include "tools/bitmapgen/BackgroundArt.h"
#include "tools/bitmapgen/Canvas.h"
#include "tools/bitmapgen/PanelLayout.h"
#include "tools/bitmapgen/Shapes.h"

namespace bitmapgen {

namespace {

// Owns every surface it loads: they stay cached until the Pictures object is destroyed, so
// pointers from Get are valid only that long.
class Pictures {
public:
    explicit Pictures(std::string folder) : mFolder(std::move(folder)) {}
    ~Pictures()
    {
        for (auto& entry : mLoaded)
            cairo_surface_destroy(entry.second);
    }

    // Loads a picture on first use and returns the cached surface afterwards; a file cairo cannot
    // read throws instead of returning a surface in an error state.
    cairo_surface_t* Get(int number)
    {
        auto it = mLoaded.find(number);
        if (it != mLoaded.end())
            return it->second;
        const std::string path = mFolder + "/" + Info(number).file;
        cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cannot read " + path);
        mLoaded[number] = s;
        return s;
    }

    // Picture numbers are 1-based, so number 1 is the first entry of kBitmaps.
    static const resources::BitmapInfo& Info(int number) { return resources::kBitmaps[number - 1]; }

    // Draws frame `frame` (0-based) of a picture with its top-left at (x, y).
    void Draw(cairo_t* cr, int number, int frame, double x, double y)
    {
        const resources::BitmapInfo& info = Info(number);
        // A picture holds its frames stacked vertically. For example, a height of 200 with 10
        // frames gives 20-pixel frames, and frame 3 is drawn with the source shifted up 60 pixels
        // while the clip shows only the 20-pixel window at (x, y).
        const int frameHeight = info.height / info.frames;
        cairo_save(cr);
        cairo_rectangle(cr, x, y, info.width, frameHeight);
        cairo_clip(cr);
        cairo_set_source_surface(cr, Get(number), x, y - frame * frameHeight);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    // Linear search by file name; a name that is not in kBitmaps throws.
    int Number(const std::string& file) const
    {
        for (const resources::BitmapInfo& info : resources::kBitmaps)
            if (file == info.file)
                return info.number;
        throw std::runtime_error("unknown picture " + file);
    }

private:
    std::string mFolder;
    std::map<int, cairo_surface_t*> mLoaded;
};

// Text as the editor's controls draw it: Arial (here Liberation Sans), centred
// in a rectangle from its top.
void KitText(cairo_t* cr, const std::string& s, const Rect& r, double size, const Colour& colour, bool bold = false)
{
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    SetColour(cr, colour);
    // Horizontal centring uses the advance width, rounded to a whole pixel. For example, r.l 0,
    // width 128 and advance 60 give x = 34. The baseline sits 0.9 of the font ascent below the
    // rectangle's top.
    cairo_move_to(cr, std::round(r.l + (r.Width() - e.x_advance) / 2), std::round(r.t + fe.ascent * 0.9));
    cairo_show_text(cr, s.c_str());
    // show_text leaves the current point at the end of the text, so clearing the path stops a
    // later line_to, like the Screen trace, from joining on from it.
    cairo_new_path(cr);
}

const Colour kValueText = Rgb(255, 255, 192, 160 / 255.0);
const Colour kWhiteText = Rgb(255, 255, 255, 192 / 255.0);
const Colour kBlackText = Rgb(0, 0, 0, 192 / 255.0);

// Any value outside the four kinds falls back to the Control picture.
int SelectorPicture(Kind kind)
{
    switch (kind) {
    case Kind::Control:
        return 11;
    case Kind::Audio:
        return 12;
    case Kind::Gate:
        return 13;
    case Kind::Output:
        return 15;
    }
    return 11;
}

// Callers pass a running counter, so i % 5 cycles through the five sample names; Output always
// shows the same name.
const char* SampleSource(Kind kind, int i)
{
    static const char* control[] = {"Env1", "LFO1", "Wheel", "Velo", "Env2"};
    static const char* audio[] = {"Osc1", "Osc2", "Filt1", "Nz1W", "VCA1"};
    static const char* gate[] = {"Multi", "Clk4", "Seq1C", "Voice", "Gate"};
    switch (kind) {
    case Kind::Control:
        return control[i % 5];
    case Kind::Audio:
        return audio[i % 5];
    case Kind::Gate:
        return gate[i % 5];
    case Kind::Output:
        return "VoiceL";
    }
    return "";
}

void DrawKnob(Pictures& pics, cairo_t* cr, int number, int x, int y, double value, const std::string& text)
{
    // Picture 21 is taken to be 32 pixels square and any other 24. The value text sits one pixel
    // below the picture in a 10-pixel strip, 4 pixels wider on each side. For example, size 32 at
    // (16, 140) gives {12, 173, 52, 183}.
    const int size = number == 21 ? 32 : 24;
    // value lies in [0, 1), so the frame is 0 to 64. For example, 0.37 gives lround(23.68) = 24.
    pics.Draw(cr, number, static_cast<int>(std::lround(64 * value)), x, y);
    KitText(cr, text, {x - 4, y + size + 1, x + size + 4, y + size + 11}, 14, kValueText);
}

// The controls of a panel at (ox, oy), with made-up values.
void DrawPanelControls(Pictures& pics, cairo_t* cr, const PanelLayout& layout, int ox, int oy, int seed)
{
    // The counter starts at the seed and advances once per control, so every control and every
    // panel position gets different sample values and texts.
    int i = seed;
    for (const PanelControl& c : layout.controls()) {
        ++i;
        const int x = ox + c.x, y = oy + c.y;
        // For example, seed 0 gives i = 1 for the first control and a value of 0.37; the second
        // gives 0.74, and the third fmod(1.11, 1) = 0.11.
        const double value = std::fmod(0.37 * i + 0.11 * seed, 1.0);
        switch (c.type) {
        case ControlType::Knob:
            DrawKnob(pics, cr, 21, x, y, value, i % 3 == 0 ? "-6.0" : (i % 3 == 1 ? "0.50" : "1.25"));
            break;
        case ControlType::SmallKnob:
            DrawKnob(pics, cr, 22, x, y, value, i % 2 ? "0.30" : "12");
            break;
        case ControlType::Selector: {
            // Every third control shows its selector unlit, in frame 0 and without a source name.
            const bool lit = i % 3 != 0;
            pics.Draw(cr, SelectorPicture(c.kind), lit ? 1 : 0, x - 1, y - 2);
            if (lit)
                KitText(cr, SampleSource(c.kind, i), {x - 1, y + 2, x + 33, y + 16}, 12, kBlackText);
            break;
        }
        case ControlType::TextMenu:
            KitText(cr, i % 2 ? "Saw" : "LP 24", {x, y + 2, x + 58, y + 12}, 12, kWhiteText);
            break;
        case ControlType::Switch:
            pics.Draw(cr, 19, i % 2, x, y);
            break;
        case ControlType::HSwitch:
            pics.Draw(cr, 20, i % 2, x, y);
            break;
        case ControlType::Led:
            if (i % 2)
                pics.Draw(cr, 7, 0, x, y);
            break;
        case ControlType::KeyText:
            KitText(cr, i % 2 ? "C3" : "G#4", {x, y, x + 32, y + 12}, 12, kWhiteText);
            break;
        case ControlType::KeyButton:
            pics.Draw(cr, 11, 1, x, y);
            KitText(cr, "C3", {x, y + 4, x + 34, y + 18}, 12, kWhiteText);
            break;
        case ControlType::Freeze:
            pics.Draw(cr, 18, i % 2, x, y);
            break;
        case ControlType::StepColumn:
            for (int step = 0; step < 16; ++step)
                pics.Draw(cr, step % 4 == 0 ? 17 : 16, ((step * 7 + i) % 5) < 2 ? 1 : 0, x, y + 13 * step);
            break;
        case ControlType::Field:
            // A field's area is relative to the panel, so it is moved by the panel origin; the
            // text starts 3 pixels below the area's top.
            KitText(cr, "Saw", {ox + c.area.l, oy + c.area.t + 3, ox + c.area.r, oy + c.area.b}, 12, kWhiteText);
            break;
        case ControlType::Screen: {
            SetColour(cr, Rgb(96, 192, 96));
            cairo_set_line_width(cr, 1);
            const Rect a = c.area.Moved(ox, oy);
            // A 110-pixel damped sine around the area's vertical centre. The first line_to acts as
            // a move_to because no current point is left over from earlier drawing.
            for (int k = 0; k < 110; ++k)
                cairo_line_to(cr, a.l + k, a.CentreY() - 30 * std::sin(k * 0.17) * std::exp(-k / 90.0));
            cairo_stroke(cr);
            break;
        }
        case ControlType::Strip:
            SetColour(cr, Rgb(64, 96, 128, 0.75));
            // A one-pixel bar starting 10 pixels into the strip and stopping 20 short of its right
            // edge.
            cairo_rectangle(cr, ox + c.area.l + 10, oy + c.area.t, c.area.Width() - 30, 1);
            cairo_fill(cr);
            break;
        case ControlType::Spot:
        case ControlType::Floating:
        // These types have no visible picture of their own in the preview.
        case ControlType::Reserved:
            break;
        }
    }
}

void DrawHeader(Pictures& pics, cairo_t* cr, int x, int y, const std::string& name, bool master)
{
    // Master slots get two extra pictures under the name; the name is centred in bold across the
    // 128-pixel slot width.
    if (master) {
        pics.Draw(cr, 8, 0, x + 2, y + 5);
        pics.Draw(cr, 9, 0, x, y);
    }
    KitText(cr, name, {x, y + 6, x + 128, y + 24}, 14, kWhiteText, true);
}

// The master section's controls at fixed places on the editor background, each with a fixed sample
// value or text.
void DrawMasterControls(Pictures& pics, cairo_t* cr)
{
    pics.Draw(cr, 4, 0, 16, 55);
    pics.Draw(cr, 5, 0, 66, 55);
    KitText(cr, "07", {40, 58, 64, 74}, 15, Rgb(255, 255, 255, 160 / 255.0));
    KitText(cr, "Soft Pad", {16, 98, 240, 114}, 15, Rgb(255, 255, 255, 160 / 255.0));
    KitText(cr, "v1.2.4", {94, 60, 134, 72}, 12, Rgb(255, 255, 255, 128 / 255.0));
    pics.Draw(cr, 2, 0, 191, 54);
    DrawKnob(pics, cr, 21, 16, 140, 0.54, "2");
    DrawKnob(pics, cr, 21, 68, 140, 0.25, "0.080");
    pics.Draw(cr, 19, 0, 110, 146);
    pics.Draw(cr, 14, 0, 143, 149);
    KitText(cr, "Off", {143, 153, 177, 167}, 12, kWhiteText);
    pics.Draw(cr, 14, 1, 207, 149);
    KitText(cr, "On", {207, 153, 241, 167}, 12, kWhiteText);
    pics.Draw(cr, 6, 0, 21, 212);
    pics.Draw(cr, 6, 8, 31, 212);
    pics.Draw(cr, 19, 1, 14, 278);
    DrawKnob(pics, cr, 21, 144, 208, 0.5, "-6.0");
    for (int i = 0; i < 2; ++i) {
        pics.Draw(cr, 15, 1, 79, 206 + 28 * i);
        KitText(cr, "Filt1", {79, 210 + 28 * i, 113, 224 + 28 * i}, 12, kBlackText);
        pics.Draw(cr, 15, 1, 207, 206 + 28 * i);
        KitText(cr, i ? "VoiceR" : "VoiceL", {207, 210 + 28 * i, 241, 224 + 28 * i}, 12, kBlackText);
    }
    pics.Draw(cr, 14, 0, 16, 234);
    KitText(cr, "Off", {16, 238, 50, 252}, 12, kWhiteText);
    const double env[4] = {0.02, 0.3, 0.8, 0.25};
    const char* texts[4] = {"0.02", "0.30", "0.80", "0.25"};
    for (int i = 0; i < 4; ++i)
        DrawKnob(pics, cr, 21, 40 + 56 * i, 272, env[i], texts[i]);
}

// Throws when no layout names this file, so every picture in the slot table needs a layout.
const PanelLayout& LayoutFor(const std::vector<PanelLayout>& layouts, const std::string& file)
{
    for (const PanelLayout& p : layouts)
        if (p.file() == file)
            return p;
    throw std::runtime_error("no layout for " + file);
}

} // namespace

void RenderEditorPreview(const std::string& folder, const std::string& file)
{
    struct Slot {
        // The first character is tested below, so an empty string marks a slot with a header and
        // no panel.
        const char* picture; // empty: an Empty slot
        const char* name;
        bool master;
    };
    const Slot slots[18] = {
        {"module_osc.png", "Oscillator 1", false},
        {"module_osc2.png", "Dual Oscillator 1", false},
        {"module_filter.png", "Filter (Ladder) 1", false},
        {"module_env.png", "Envelope 1", false},
        {"module_amp.png", "Amplifier 1", false},
        {"module_lfo.png", "LFO 1", true},
        {"module_delay.png", "BBD Delay 1", true},
        {"module_reverb.png", "Reverb 1", true},
        {"module_noise.png", "Dual Noise 1", false},
        {"module_oscformant.png", "Osc. Formant 1", false},
        {"module_seq.png", "Sequencer 1", false},
        {"module_rompler.png", "Sample Player 1", false},
        {"module_comb.png", "Comb Filter 1", false},
        {"module_mix.png", "Mixer 1", false},
        {"module_beat.png", "Beat Seq. 1", true},
        {"module_scope.png", "Oscilloscope 1", true},
        {"", "Empty", false},
        {"", "Empty", true},
    };
    Pictures pics(folder);
    const std::vector<PanelLayout> layouts = AllPanelLayouts();
    Canvas canvas(1280, 650);
    cairo_t* cr = canvas.cr();
    // The editor background goes first; everything after is drawn over it.
    pics.Draw(cr, 1, 0, 0, 0);
    DrawMasterControls(pics, cr);
    for (int position = 0; position < 18; ++position) {
        const Slot& s = slots[position];
        const int x = PositionX(position), y = PositionY(position);
        DrawHeader(pics, cr, x, y, s.name, s.master);
        if (s.master)
            pics.Draw(cr, 10, 0, x, y + 24);
        if (*s.picture) {
            pics.Draw(cr, pics.Number(s.picture), 0, x, y + 24);
            // The slot position is the seed, so panels that share a picture still show different
            // sample values.
            DrawPanelControls(pics, cr, LayoutFor(layouts, s.picture), x, y + 24, position);
        }
    }
    canvas.WritePng(file);
}

void RenderPanelSheet(const std::string& folder, const std::string& file)
{
    Pictures pics(folder);
    const std::vector<PanelLayout> layouts = AllPanelLayouts();
    const int columns = 8;
    // Rows round up. For example, 37 layouts give (37 + 7) / 8 = 5 rows and a canvas 5 * 318 + 8 =
    // 1598 pixels high.
    const int rows = static_cast<int>((layouts.size() + columns - 1) / columns);
    Canvas canvas(columns * 136 + 8, rows * 318 + 8);
    cairo_t* cr = canvas.cr();
    SetColour(cr, palette::kBackdrop);
    cairo_paint(cr);
    for (size_t i = 0; i < layouts.size(); ++i) {
        // Each cell is 136 pixels wide: a 128-pixel panel plus an 8-pixel gap, with an 8-pixel
        // margin at the left and top.
        const int x = 8 + static_cast<int>(i % columns) * 136;
        const int y = 8 + static_cast<int>(i / columns) * 318;
        KitText(cr, layouts[i].file(), {x, y, x + 128, y + 12}, 10, kWhiteText);
        // The file name takes the top 12 pixels of the cell; the panel starts 14 pixels down.
        pics.Draw(cr, pics.Number(layouts[i].file()), 0, x, y + 14);
        DrawPanelControls(pics, cr, layouts[i], x, y + 14, static_cast<int>(i));
    }
    canvas.WritePng(file);
}

} // namespace bitmapgen
