// The info area: its two modes' geometry, what it covers and what it hides.
#include <cmath>

#include "PluginEditorFixture.h"
#include "editor/BitmapTable.h"
#include "editor/controls/IWMInfoArea.h"

namespace {

using tv::test::PluginEditorTest;

class InfoAreaTest : public PluginEditorTest {
protected:
    IWMInfoArea* Info()
    {
        if (!editor->InfoArea())
            Step();
        return editor->InfoArea();
    }
};

TEST_F(InfoAreaTest, InfoBoxGeometry)
{
    IWMInfoArea* info = Info();
    const std::string a(20, 'a'), b(35, 'b');
    info->ShowInfo(100, 300, (a + "\n" + b).c_str());
    EXPECT_FALSE(info->IsHidden());
    EXPECT_FALSE(info->LabelMode());
    // w = 5 x 35 + 16 = 191.
    EXPECT_EQ(info->GetRECT(), IRECT(100, 300, 291, 344));
    EXPECT_EQ(info->GetTargetRECT(), info->GetRECT());
    EXPECT_EQ(info->TextRECT(), IRECT(108, 308, 283, 336));
    EXPECT_EQ(info->BoxRECT(), IRECT(102, 302, 289, 342));
    EXPECT_EQ(info->TextStyle().color, IColor(255, 0, 0, 0));
    EXPECT_EQ(info->TextStyle().size, 14);

    // One line of 40 at x 1200: w = 216, shifted left to end at the edge.
    info->ShowInfo(1200, 100, std::string(40, 'c').c_str());
    EXPECT_EQ(info->GetRECT(), IRECT(1064, 100, 1280, 132));
    EXPECT_EQ(info->TextRECT(), IRECT(1072, 108, 1272, 124));

    // Drawn: a black frame around a white box.
    Gui().Draw();
    EXPECT_EQ(Gui().PixelAt(1064 + 1, 116), 0xFF000000u);
    EXPECT_EQ(Gui().PixelAt(1100, 104), 0xFFFFFFFFu);
    EXPECT_EQ(Gui().PixelAt(1100, 127), 0xFFFFFFFFu);
    Click(1100, 110); // a click on it hides it
    EXPECT_TRUE(info->IsHidden());
}

TEST_F(InfoAreaTest, InfoBoxTakesAnyLengthCountsCodePointsAndStaysInsideTheLeftEdge)
{
    IWMInfoArea* info = Info();
    struct Case {
        std::string text;
        int x;
        IRECT rect;
    };
    const std::string longLine(300, 'x'); // 5 x 300 + 16 = 1516 is wider than the editor
    const std::string umlauts = "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6"; // five two-byte characters
    const Case cases[] = {
        {longLine, 100, IRECT(0, 300, 1516, 332)},
        {umlauts, 100, IRECT(100, 300, 141, 332)}, // w = 5 x 5 + 16
        {std::string(2000, 'y') + "\nend", 0, IRECT(0, 300, 10016, 344)},
    };
    for (const Case& c : cases) {
        info->ShowInfo(c.x, 300, c.text);
        EXPECT_EQ(info->Text(), c.text);
        EXPECT_EQ(info->GetRECT(), c.rect) << c.text.size();
        EXPECT_GE(info->BoxRECT().L, 0);
    }
}

TEST_F(InfoAreaTest, DragLabelCoversTheEditorButIsHitOnlyInItsText)
{
    IWMInfoArea* info = Info();
    Gui().Draw();
    info->ShowLabel(500, 200, "Oscillator 1");
    EXPECT_TRUE(info->LabelMode());
    EXPECT_EQ(info->BoxRECT(), IRECT(436, 190, 564, 212));
    EXPECT_EQ(info->TextRECT(), IRECT(440, 194, 560, 210));
    EXPECT_EQ(info->GetRECT(), IRECT(0, 0, 1280, 650));
    EXPECT_EQ(info->GetTargetRECT(), info->TextRECT());
    EXPECT_EQ(info->TextStyle().color, IColor(255, 255, 255, 255));

    // The translucent box: 96/255 of white over the background.
    Gui().Draw();
    const std::uint32_t under = editor::TableBitmap(editor::kBitmapBack).pixels->argb[191u * 1280 + 437];
    const std::uint32_t px = Gui().PixelAt(437, 191);
    const double a = 96.0 / 255.0;
    for (int shift : {16, 8, 0}) {
        const double expected = ((under >> shift) & 0xFF) * (1 - a) + 255 * a;
        EXPECT_NEAR(static_cast<double>((px >> shift) & 0xFF), expected, 1.0) << shift;
    }

    // A click elsewhere reaches the control below; one on the text hides it.
    Click(115, 150);
    EXPECT_DOUBLE_EQ(engine->GetParamEx(kParamPortaLegato)->Value(), 1.0);
    EXPECT_FALSE(info->IsHidden());
    Click(500, 200);
    EXPECT_TRUE(info->IsHidden());

    // From a label to a small box: the whole editor is painted again.
    info->ShowLabel(500, 200, "x");
    Gui().Draw();
    info->ShowInfo(10, 10, "y");
    const std::vector<IRECT> areas = Gui().Draw();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0], IRECT(0, 0, 1280, 650));
}

TEST_F(InfoAreaTest, HeadersWorkBeforeTheInfoAreaExists)
{
    // No idle step yet: no info area; a press and a drag on a header are safe.
    ASSERT_EQ(editor->InfoArea(), nullptr);
    Gui().OnMouseDown(320, 12, Left());
    Gui().OnMouseDrag(700, 100, Left());
    Gui().OnMouseUp(700, 100, Left());
    Process();
    EXPECT_EQ(engine->PanelOrder(3), 0);
}

} // namespace
