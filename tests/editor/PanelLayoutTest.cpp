// The panels built from layout tables against the artwork: every control a
// panel makes must sit where the background picture's layout (the artwork
// generator's, tools/bitmapgen) keeps room for a control of its sort, and
// the panel registers the display controls and frames its table lists.
#include <string>
#include <vector>

#include "PluginEditorFixture.h"
#include "editor/controls/IWMHilitControl.h"
#include "editor/controls/IWMKnobMultiControlText.h"
#include "editor/controls/IWMSwitchControl.h"
#include "editor/panels/ModulePanels.h"
#include "editor/panels/layouts/PanelLayoutTable.h"
#include "framework/graphics/IBitmapControl.h"
#include "resources/img/BitmapList.h"
#include "tools/bitmapgen/PanelLayout.h"

namespace {

using bitmapgen::ControlType;
using tv::test::PluginEditorTest;

std::string Describe(const IRECT& r)
{
    return "(" + std::to_string(r.L) + ", " + std::to_string(r.T) + ", " + std::to_string(r.R) + ", " +
           std::to_string(r.B) + ")";
}

// The part of an editor control the artwork keeps room for (a knob's
// picture, else the whole control), relative to the panel.
IRECT Footprint(IControl* c, int x, int y)
{
    const auto* knob = dynamic_cast<IWMKnobMultiControlText*>(c);
    return (knob ? knob->KnobRECT() : c->GetRECT()).Offset(-x, -y);
}

// Whether an artwork control is of a sort that can stand for the editor control.
bool SameSort(IControl* c, ControlType art)
{
    const bool knob = art == ControlType::Knob || art == ControlType::SmallKnob;
    if (dynamic_cast<IWMKnobMultiControlText*>(c))
        return knob;
    if (dynamic_cast<IWMSwitchControl*>(c))
        return art == ControlType::Switch || art == ControlType::HSwitch;
    if (auto* b = dynamic_cast<IBitmapControl*>(c); b && b->GetBitmap().id == resources::bitmaps::kBitmapLed)
        return art == ControlType::Led;
    return !knob;
}

const bitmapgen::PanelLayout* ArtworkOf(const std::vector<bitmapgen::PanelLayout>& art, int bitmap)
{
    for (const bitmapgen::PanelLayout& p : art)
        if (bitmap >= 1 && bitmap <= resources::kBitmapCount && p.file() == resources::kBitmaps[bitmap - 1].file)
            return &p;
    return nullptr;
}

class PanelLayoutTest : public PluginEditorTest {};

TEST_F(PanelLayoutTest, EveryControlSitsWhereItsArtworkKeepsRoom)
{
    const std::vector<bitmapgen::PanelLayout> art = bitmapgen::AllPanelLayouts();
    int tables = 0;
    for (int type = 0; type < kNumModuleTypes; ++type) {
        const panels::PanelLayoutTable* table = PanelLayoutFor(type);
        if (!table)
            continue;
        ++tables;
        SCOPED_TRACE("type " + std::to_string(type));
        const bitmapgen::PanelLayout* artwork = ArtworkOf(art, table->background);
        ASSERT_NE(artwork, nullptr);
        SetSlot(0, type);

        // The panel's controls: its background, then what the table made.
        IGraphics& g = Gui();
        int first = -1;
        for (int k = 0; k < g.NControls() && first < 0; ++k)
            if (auto* b = dynamic_cast<IBitmapControl*>(g.GetControl(k)); b && b->GetBitmap().id == table->background)
                first = k;
        ASSERT_GE(first, 0);
        const int x = g.GetControl(first)->GetRECT().L, y = g.GetControl(first)->GetRECT().T;
        int placed = 0, displays = 0, frames = 0;
        for (const panels::PanelEntry& e : table->entries) {
            placed += e.widget != panels::Widget::kFrame;
            frames += e.widget == panels::Widget::kFrame;
            displays += e.display != panels::PanelEntry::kPlain;
        }
        EXPECT_EQ(editor->Panel(0).Count(), displays);
        EXPECT_EQ(editor->Panel(0).FrameCount(), frames);
        int checked = 0;
        for (int k = first + 1; k < g.NControls() && checked < placed; ++k) {
            IControl* c = g.GetControl(k);
            if (dynamic_cast<IWMHilitControl*>(c))
                continue;
            ++checked;
            const IRECT r = Footprint(c, x, y);
            bool found = false;
            for (const bitmapgen::PanelControl& a : artwork->controls()) {
                const bitmapgen::Rect p = bitmapgen::ControlPicture(a);
                found = found || (SameSort(c, a.type) && IRECT(p.l, p.t, p.r, p.b) == r);
            }
            EXPECT_TRUE(found) << "control " << checked << " (parameter " << c->ParamIdx() << ") at " << Describe(r)
                               << " has no place in " << artwork->file();
        }
        EXPECT_EQ(checked, placed);
    }
    EXPECT_GT(tables, 0);
}

} // namespace
