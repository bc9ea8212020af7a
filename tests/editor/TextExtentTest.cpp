// Every value and menu text of the editor, measured in pixels: inside the
// rectangle its control gives it, clear of the other controls and of the
// labels and grooves printed on the picture beneath (the artwork generator's
// own layouts, tools/bitmapgen), and drawn whole. All panels in both rows and
// the master section; each control shows each of its texts in turn (every
// entry of a menu or source list, numbers over their whole range).
#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "PluginEditorFixture.h"
#include "editor/controls/IWMHilitControl.h"
#include "editor/controls/IWMKeyControl.h"
#include "editor/controls/IWMKnobMultiControlText.h"
#include "editor/controls/IWMLoadWAVControl.h"
#include "editor/controls/IWMLoadWavetableControl.h"
#include "editor/controls/IWMModuleSelector.h"
#include "editor/controls/IWMPopUpMenuControl.h"
#include "editor/controls/IWMScopeControl.h"
#include "editor/controls/IWMSourcesMenuControl.h"
#include "editor/menus/IWMCustomTuningControl.h"
#include "editor/menus/IWMMidiSourcesControl.h"
#include "editor/menus/IWMPresetMenu.h"
#include "editor/panels/ModulePanels.h"
#include "editor/panels/layouts/PanelLayoutTable.h"
#include "framework/graphics/Fonts.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/ITextControl.h"
#include "modules/faces/EnvelopeFace.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/OscLinFMFace.h"
#include "resources/img/BitmapList.h"
#include "tools/bitmapgen/BackgroundArt.h"
#include "tools/bitmapgen/Canvas.h"
#include "tools/bitmapgen/PanelArt.h"

namespace {

using tv::test::PluginEditorTest;

std::string Describe(const IRECT& r)
{
    return "(" + std::to_string(r.L) + ", " + std::to_string(r.T) + ", " + std::to_string(r.R) + ", " +
           std::to_string(r.B) + ")";
}

IRECT ToIRECT(const bitmapgen::Rect& r, int dx, int dy)
{
    return IRECT(r.l + dx, r.t + dy, r.r + dx, r.b + dy);
}

struct DrawnText {
    std::string text;
    std::string shown; // the setting that shows it
    IText style;
    IRECT rect; // where the control asked for it
    IRECT ink;  // the pixels it covers, in the control's clip
};

// Which pixels of a control's rectangle something covers.
class Mask {
public:
    explicit Mask(const IRECT& r) : mRect(r), mBits(static_cast<std::size_t>(r.W() * r.H()), false) {}
    void Add(const unsigned char* alpha, int stride, int bytesPerPixel, int offset)
    {
        for (int y = 0; y < mRect.H(); ++y)
            for (int x = 0; x < mRect.W(); ++x)
                if (alpha[y * stride + x * bytesPerPixel + offset] != 0)
                    mBits[static_cast<std::size_t>(y * mRect.W() + x)] = true;
    }
    bool AnyIn(const IRECT& r) const
    {
        const IRECT in = r.Intersect(mRect);
        for (int y = in.T; y < in.B; ++y)
            for (int x = in.L; x < in.R; ++x)
                if (mBits[static_cast<std::size_t>((y - mRect.T) * mRect.W() + (x - mRect.L))])
                    return true;
        return false;
    }
    IRECT Box() const
    {
        IRECT box;
        for (int y = 0; y < mRect.H(); ++y)
            for (int x = 0; x < mRect.W(); ++x)
                if (mBits[static_cast<std::size_t>(y * mRect.W() + x)])
                    box = box.Union(IRECT(mRect.L + x, mRect.T + y, mRect.L + x + 1, mRect.T + y + 1));
        return box;
    }

private:
    IRECT mRect;
    std::vector<bool> mBits;
};

// A drawing context that sends a control's pictures to a scratch surface and
// draws each of its texts alone on a layer of its own, clipped as the editor
// clips the control, to find the pixels it covers.
class TextLayers : public IDrawContext {
public:
    TextLayers(cairo_t* scratch, const IRECT& clip) : IDrawContext(scratch), mClip(clip) {}

    void DrawText(const IText& style, const std::string& text, const IRECT& r) override
    {
        cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_A8, mClip.W(), mClip.H());
        cairo_t* cr = cairo_create(layer);
        cairo_translate(cr, -mClip.L, -mClip.T);
        cairo_rectangle(cr, mClip.L, mClip.T, mClip.W(), mClip.H());
        cairo_clip(cr);
        IDrawContext(cr).DrawText(style, text, r);
        cairo_destroy(cr);
        cairo_surface_flush(layer);
        Mask ink(mClip);
        ink.Add(cairo_image_surface_get_data(layer), cairo_image_surface_get_stride(layer), 1, 0);
        cairo_surface_destroy(layer);
        texts.push_back({text, "", style, r, ink.Box()});
    }

    std::vector<DrawnText> texts;

private:
    IRECT mClip;
};

// A control's texts as drawn in each of its settings, and the pixels its
// pictures cover in any of them.
struct Drawn {
    IControl* control;
    std::vector<DrawnText> texts;
    Mask pictures;
    std::vector<std::pair<IRECT, IRECT>> textBoxes; // per rectangle asked for: its texts' pixels
};

void DrawInto(IControl* c, const std::string& shown, Drawn& out)
{
    const IRECT r = c->GetRECT();
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.W(), r.H());
    cairo_t* cr = cairo_create(scratch);
    cairo_translate(cr, -r.L, -r.T);
    cairo_rectangle(cr, r.L, r.T, r.W(), r.H());
    cairo_clip(cr);
    TextLayers g(cr, r);
    c->Draw(g);
    cairo_destroy(cr);
    cairo_surface_flush(scratch);
    // The alpha byte of each pixel (native-endian ARGB).
    const int alpha = std::endian::native == std::endian::little ? 3 : 0;
    out.pictures.Add(cairo_image_surface_get_data(scratch), cairo_image_surface_get_stride(scratch), 4, alpha);
    cairo_surface_destroy(scratch);
    for (DrawnText& t : g.texts) {
        t.shown = shown;
        auto box =
            std::find_if(out.textBoxes.begin(), out.textBoxes.end(), [&](const auto& b) { return b.first == t.rect; });
        if (box == out.textBoxes.end())
            out.textBoxes.push_back({t.rect, t.ink});
        else
            box->second = box->second.Union(t.ink);
        out.texts.push_back(std::move(t));
    }
}

// The rectangles the design gives a control's texts, from its rectangle (or
// a knob's picture) by the control's own rule; none for a control that shows
// no value or menu text.
std::vector<IRECT> DesignedTextRects(IControl* c)
{
    const IRECT r = c->GetRECT();
    const IRECT below4(r.L, r.T + 4, r.R, r.B);
    const IRECT below2(r.L, r.T + 2, r.R, r.B);
    if (auto* k = dynamic_cast<IWMKnobMultiControlText*>(c)) {
        const IRECT p = k->KnobRECT();
        return {IRECT(p.L - 4, p.B + 1, p.R + 4, p.B + 11)};
    }
    if (dynamic_cast<IWMPopUpMenuControl*>(c)) // a text menu is 58 x 12
        return {r.W() == 58 && r.H() == 12 ? below2 : below4};
    if (dynamic_cast<IWMKeyControl*>(c)) // a key without a button is 32 x 12
        return {r.W() == 32 && r.H() == 12 ? r : below4};
    if (dynamic_cast<IWMSourcesMenuControl*>(c) || dynamic_cast<IWMCustomTuningControl*>(c))
        return {below4};
    if (dynamic_cast<IWMMidiSourcesControl*>(c)) // the button's frame at the top of the control
        return {IRECT(r.L, r.T + 4, r.R, r.T + 18)};
    if (dynamic_cast<IWMLoadWAVControl*>(c) || dynamic_cast<IWMLoadWavetableControl*>(c))
        return {below2};
    if (dynamic_cast<IWMPresetMenu*>(c))
        return {IRECT(40, 58, 64, 74), IRECT(16, 98, 240, 114)};
    if (dynamic_cast<ITextControl*>(c) || dynamic_cast<IWMScopeControl*>(c))
        return {r};
    return {};
}

// What the picture under a group of controls prints: labels and grooves.
std::vector<std::pair<std::string, IRECT>> Print(const bitmapgen::PanelLayout& art, int x, int y)
{
    bitmapgen::Canvas scratch(4, 4);
    std::vector<std::pair<std::string, IRECT>> out;
    for (const bitmapgen::PanelLabel& l : art.labels())
        out.push_back({"label \"" + l.text + "\"", ToIRECT(bitmapgen::LabelBox(scratch.cr(), l), x, y)});
    for (const bitmapgen::PanelDecor& d : art.decor()) {
        // A groove is a dark line with a light one under or beside it.
        if (d.type == bitmapgen::DecorType::HGroove)
            out.push_back({"groove", IRECT(d.r.l + x, d.r.t + y, d.r.r + x + 1, d.r.t + y + 2)});
        else if (d.type == bitmapgen::DecorType::VGroove)
            out.push_back({"groove", IRECT(d.r.l + x, d.r.t + y, d.r.l + x + 2, d.r.b + y + 1)});
        else if (d.type != bitmapgen::DecorType::Section)
            out.push_back({"edge symbol", ToIRECT(d.r, x, y)});
    }
    return out;
}

class TextExtentTest : public PluginEditorTest {
protected:
    // Every text each control of the group shows, checked against the
    // design's rectangles, the group's other controls (their pictures and
    // texts in any setting) and the print.
    void CheckGroup(const std::string& where, const std::vector<IControl*>& controls,
                    const std::vector<std::pair<std::string, IRECT>>& print)
    {
        std::vector<Drawn> drawn;
        for (IControl* c : controls) {
            drawn.push_back({c, {}, Mask(c->GetRECT()), {}});
            ForEachSetting(c, [&](const std::string& shown) { DrawInto(c, shown, drawn.back()); });
        }
        for (const Drawn& d : drawn) {
            const std::vector<IRECT> designed = DesignedTextRects(d.control);
            const IRECT picture = d.pictures.Box();
            for (const DrawnText& t : d.texts) {
                ++checked;
                if (t.ink.Empty())
                    continue;
                const std::string what =
                    where + ": \"" + t.text + "\" of the control at " + Describe(d.control->GetRECT()) +
                    " (parameter " + std::to_string(d.control->ParamIdx()) + ", " + t.shown + ") in " + Describe(t.ink);
                if (std::none_of(designed.begin(), designed.end(), [&](const IRECT& r) { return r.Contains(t.ink); }))
                    problems.push_back(
                        what + " leaves its rectangle" +
                        (designed.empty() ? std::string(" (none known)") : " " + Describe(designed.front())));
                // On its own button: clear of the button's edge.
                if (picture.T <= t.ink.T && t.ink.B <= picture.B &&
                    (t.ink.L < picture.L + 2 || t.ink.R > picture.R - 2))
                    problems.push_back(what + " reaches the edge of its button " + Describe(picture));
                for (const Drawn& o : drawn) {
                    if (&o == &d)
                        continue;
                    if (o.pictures.AnyIn(t.ink))
                        problems.push_back(what + " overlaps the picture of the control at " +
                                           Describe(o.control->GetRECT()));
                    for (const auto& [rect, box] : o.textBoxes)
                        if (box.Intersects(t.ink))
                            problems.push_back(what + " overlaps the texts " + Describe(box) + " of the control at " +
                                               Describe(o.control->GetRECT()));
                }
                for (const auto& [name, box] : print)
                    if (box.Intersects(t.ink))
                        problems.push_back(what + " overlaps the " + name + " at " + Describe(box));
                // Condensed at most to the style's limit: nothing is cut.
                if (t.style.fit && gfx::TextWidth(t.style, t.text) * IText::kMinCondense > t.rect.W() + 0.5)
                    problems.push_back(what + " is too wide to be shown whole in " + Describe(t.rect));
            }
        }
    }

    // Sets the control to each of its settings in turn (every entry of an
    // enumeration or source list, numbers over their range, every key) and
    // calls back; then puts its value back.
    void ForEachSetting(IControl* c, const std::function<void(const std::string&)>& draw)
    {
        auto take = [&] {
            IMutexLock lock(engine->Mutex());
            c->TakeDrawState();
        };
        IParameter* p = c->GetParam();
        if (auto* drone = dynamic_cast<IWMKeyControl*>(c); drone && c->ParamIdx() == IWMKeyControl::kDroneControlId) {
            for (int key = -1; key < 128; ++key) {
                drone->SetKey(key);
                take();
                draw("key " + std::to_string(key));
            }
            drone->SetKey(-1);
            return;
        }
        if (!p || dynamic_cast<IWMLoadWAVControl*>(c) || dynamic_cast<IWMLoadWavetableControl*>(c)) {
            take();
            draw("as set");
            return;
        }
        const double kept = p->Value();
        std::vector<double> plain;
        if (p->NDisplayTexts() > 0 || (p->GetStep() >= 1.0 && p->GetMax() - p->GetMin() <= 256.0)) {
            for (double v = p->GetMin(); v <= p->GetMax() + 1e-9; v += 1.0)
                plain.push_back(v);
        } else {
            for (int i = 0; i <= 40; ++i)
                plain.push_back(p->SetParamNormalized(i / 40.0));
            plain.push_back(p->GetDefault());
        }
        for (double v : plain) {
            p->Set(v);
            c->SetValue(p->GetNormalized());
            take();
            char value[32];
            std::snprintf(value, sizeof value, "value %g", v);
            draw(value);
        }
        p->Set(kept);
        c->SetValue(p->GetNormalized());
        take();
    }

    void Report(const std::string& what)
    {
        std::printf("%s: %d texts checked\n", what.c_str(), checked);
        std::string all;
        for (std::size_t i = 0; i < problems.size() && i < 300; ++i)
            all += problems[i] + "\n";
        EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << all;
    }

    std::vector<std::string> problems;
    int checked = 0;
};

const bitmapgen::PanelLayout* ArtworkOf(const std::vector<bitmapgen::PanelLayout>& art, int bitmap)
{
    for (const bitmapgen::PanelLayout& p : art)
        if (bitmap >= 1 && bitmap <= resources::kBitmapCount && p.file() == resources::kBitmaps[bitmap - 1].file)
            return &p;
    return nullptr;
}

TEST_F(TextExtentTest, EveryPanelShowsItsTextsInsideTheirRectanglesInBothRows)
{
    const std::vector<bitmapgen::PanelLayout> art = bitmapgen::AllPanelLayouts();
    int panels = 0;
    for (int type = 1; type < kNumModuleTypes; ++type) {
        const panels::PanelLayoutTable* table = PanelLayoutFor(type);
        ASSERT_NE(table, nullptr) << "type " << type;
        const bitmapgen::PanelLayout* artwork = ArtworkOf(art, table->background);
        ASSERT_NE(artwork, nullptr) << "type " << type;
        SetSlot(0, type);
        SetSlot(8, type);
        for (int position : {0, 8}) {
            const int x = bitmapgen::PositionX(position), y = bitmapgen::PositionY(position) + 24;
            const IRECT area(x, y, x + 128, y + 300);
            std::vector<IControl*> controls;
            IGraphics& g = Gui();
            for (int k = editor->FixedControlCount(); k < g.NControls(); ++k) {
                IControl* c = g.GetControl(k);
                const auto* picture = dynamic_cast<IBitmapControl*>(c);
                if (!c->IsHidden() && area.Contains(c->GetRECT()) &&
                    !(picture && picture->GetBitmap().id == table->background))
                    controls.push_back(c);
            }
            ASSERT_FALSE(controls.empty());
            CheckGroup(artwork->file() + " at position " + std::to_string(position), controls, Print(*artwork, x, y));
            ++panels;
        }
    }
    EXPECT_EQ(panels, 2 * (kNumModuleTypes - 1));
    EXPECT_GT(checked, 10000);
    Report(std::to_string(panels) + " panels");
}

// The cases a user saw: a knob's digits fill the ten rows under its picture,
// a text menu's text sits in the ten rows under its top two.
TEST_F(TextExtentTest, KnobDigitsAndMenuTextsSitInTheRowsTheirControlsGiveThem)
{
    SetSlot(0, kTypeEnvelope);
    SetSlot(1, kTypeOscLinFM);
    struct Case {
        int param; // slot x 16 + block index
        double plain;
        const char* text;
        IRECT rows; // the rows the text may take, top and bottom exclusive
        bool fills; // it takes all of them
    };
    // Panels at (256, 24) and (384, 24): the Attack knob at (16, 56) (text in
    // rows 89..98 of the panel), the wave menu at (18, 24) (rows 26..35).
    for (const Case& c : {Case{EnvelopeFace::kAttack, 0.0, "0.00", IRECT(268, 113, 308, 123), true},
                          Case{16 + OscLinFMFace::kWave, 0.0, "Sine", IRECT(402, 50, 460, 60), false}}) {
        IControl* control = nullptr;
        for (int k = editor->FixedControlCount(); k < Gui().NControls(); ++k)
            if (Gui().GetControl(k)->ParamIdx() == c.param && !dynamic_cast<IBitmapControl*>(Gui().GetControl(k)))
                control = Gui().GetControl(k);
        ASSERT_NE(control, nullptr);
        IParameter* p = control->GetParam();
        p->Set(c.plain);
        control->SetValue(p->GetNormalized());
        Drawn d{control, {}, Mask(control->GetRECT()), {}};
        {
            IMutexLock lock(engine->Mutex());
            control->TakeDrawState();
        }
        DrawInto(control, "", d);
        ASSERT_EQ(d.texts.size(), 1u);
        const DrawnText& t = d.texts.front();
        EXPECT_EQ(t.text, c.text);
        EXPECT_TRUE(c.rows.Contains(t.ink)) << Describe(t.ink);
        if (c.fills) {
            EXPECT_EQ(t.ink.T, c.rows.T);
            EXPECT_EQ(t.ink.B, c.rows.B);
        }
    }
}

TEST_F(TextExtentTest, MasterSectionShowsItsTextsInsideTheirRectangles)
{
    // Sources with long names for the voices' sums and the master outputs.
    SetSlot(0, kTypeAmplifier);       // "Amp1L" for the voices' sums
    SetSlot(1, kTypeAmplifier, true); // and a master one for the outputs
    std::vector<IControl*> controls;
    IGraphics& g = Gui();
    for (int k = 1; k < editor->FixedControlCount(); ++k) {
        IControl* c = g.GetControl(k);
        if (!c->IsHidden() && !dynamic_cast<IWMModuleSelector*>(c) && !dynamic_cast<IWMHilitControl*>(c))
            controls.push_back(c);
    }
    const bitmapgen::PanelLayout art = bitmapgen::MasterSectionLayout();
    CheckGroup("master section", controls, Print(art, 0, 0));
    EXPECT_GT(checked, 300);
    Report("master section");
}

} // namespace
