// The panels of the envelopes, oscillator family, filters, equalizers,
// analyzer and filter bank in the built plug-in library under a real X
// server: a knob drag on each panel changes the parameter the host reads.
// Skipped when no display with XTest can be opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/EngineFixture.h"
#include "editor/panels/ModulePanels.h"
#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/ModuleTypeIds.h"

// Xlib after the editor's headers (its macros clash with them).
#include "tests/editor/LoadedPlugin.h"

namespace {

using tv::test::LoadedPlugin;
using tv::test::XTestHost;

const std::vector<int> kTypes = {
    kTypeEnvelope,         kTypeEnvelope2,   kTypeEnvelope4, kTypeLinEnvelope, kTypeOscLinFM,
    kTypeOscFormant,       kTypeOscillator2, kTypeNoise,     kTypeLadder,      kTypeK35,
    kTypeStereoLadder,     kTypeStereoK35,   kTypeComb,      kTypeStereoComb,  kTypeResonators,
    kTypeStereoResonators, kTypeEQ10,        kTypeParaEQ5,   kTypeAnalyzer,    kTypeFilterBank,
};

// The program chunk of a patch holding `types` in voice slots 0, 1, ...
std::vector<std::uint8_t> PatchChunk(const std::vector<int>& types)
{
    tv::test::Engine e;
    e->InitProgram();
    for (std::size_t s = 0; s < types.size(); ++s)
        e->SetModuleType(static_cast<int>(s), types[s], false, true);
    void* data = nullptr;
    const vst::intptr size = e.Dispatch(vst::kGetChunk, 1, 0, &data);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return size > 0 && bytes ? std::vector<std::uint8_t>(bytes, bytes + size) : std::vector<std::uint8_t>();
}

// The top-left corner of panel position p: eight in the upper row from x
// 256, ten in the lower row from x 0.
std::pair<int, int> PanelCorner(int position)
{
    return position < 8 ? std::pair{256 + 128 * position, 24} : std::pair{128 * (position - 8), 350};
}

// The first knob of a type's panel table.
const panels::PanelEntry* FirstKnob(int type)
{
    const panels::PanelLayoutTable* table = PanelLayoutFor(type);
    if (!table)
        return nullptr;
    for (const panels::PanelEntry& e : table->entries)
        if (e.widget == panels::Widget::kKnob && !e.extra && !e.hidden)
            return &e;
    return nullptr;
}

class OscEnvFilterPanelsX11Test : public ::testing::Test {
protected:
    tv::test::TempHome home;
    XTestHost xhost;
};

TEST_F(OscEnvFilterPanelsX11Test, AKnobDragOnEachPanelChangesTheParameterTheHostReads)
{
    TV_REQUIRE_DISPLAY(xhost);
    // Eighteen slots a patch: two patches.
    for (std::size_t first = 0; first < kTypes.size(); first += kNumSlots) {
        const std::vector<int> types(kTypes.begin() + static_cast<std::ptrdiff_t>(first),
                                     kTypes.begin() +
                                         static_cast<std::ptrdiff_t>(std::min(first + kNumSlots, kTypes.size())));
        LoadedPlugin plug(LoadedPlugin::kEmptyPatch);
        ASSERT_TRUE(plug.ok) << plug.host.Error();
        auto& host = plug.host;
        ASSERT_GT(host.SetChunk(PatchChunk(types), true), 0);
        ASSERT_TRUE(host.OpenEditor(xhost.ParentHandle()));
        ASSERT_TRUE(plug.IdleUntil([&] { return xhost.Children(xhost.parent) == 1; }));
        plug.IdleFor(300);

        for (std::size_t s = 0; s < types.size(); ++s) {
            const int type = types[s];
            SCOPED_TRACE("type " + std::to_string(type));
            const panels::PanelEntry* knob = FirstKnob(type);
            ASSERT_NE(knob, nullptr);
            const int param = static_cast<int>(s) * kParamsPerSlot + knob->param;
            const auto [px, py] = PanelCorner(static_cast<int>(s));
            const int x = px + knob->x + 10, y = py + knob->y + 10;
            const float before = host.GetParameter(param);
            const int direction = before > 0.5f ? 4 : -4; // down from the top half, else up
            host.ClearRecords();
            xhost.Move(x, y);
            host.EditorIdle();
            xhost.Button(1, true);
            for (int i = 1; i <= 12; ++i) {
                xhost.Move(x, y + direction * i);
                host.EditorIdle();
            }
            xhost.Button(1, false);
            EXPECT_TRUE(plug.IdleUntil([&] { return host.GetParameter(param) != before; }))
                << "parameter " << param << " stays at " << before;
            EXPECT_EQ(direction > 0, host.GetParameter(param) < before);
            plug.IdleFor(30);
        }
        host.CloseEditor();
    }
}

} // namespace
