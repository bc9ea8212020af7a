/*
 * Turns the bitmap table into PNG files. Each entry gets a canvas of its table size. Numbers below
 * 24 are drawn by a fixed routine chosen by number; higher numbers are painted from the panel
 * layout whose file name matches the entry. The layouts are also checked: a layout whose file is
 * absent from the table is reported along with whatever CheckPanel finds, and the master section
 * is checked on its own.
 */
#include "tools/bitmapgen/Generator.h"

#include <stdexcept>

#include "resources/img/BitmapList.h"
#include "tools/bitmapgen/BackgroundArt.h"
#include "tools/bitmapgen/ButtonArt.h"
#include "tools/bitmapgen/IndicatorArt.h"
#include "tools/bitmapgen/KnobArt.h"
#include "tools/bitmapgen/LoopControlArt.h"
#include "tools/bitmapgen/PanelArt.h"
#include "tools/bitmapgen/SwitchArt.h"

namespace bitmapgen {

namespace {

// Each case returns the void drawing call, which ends the switch. A number outside 1..23 throws.
void DrawFixedPicture(const Canvas& canvas, int number)
{
    switch (number) {
    case 1:
        return DrawEditorBackground(canvas);
    case 2:
        return DrawLearnButton(canvas, "Learn", palette::kAlert);
    case 3:
        return DrawLearnButton(canvas, "Unlearn", palette::kGate);
    case 4:
        return DrawStepArrowButton(canvas, -1);
    case 5:
        return DrawStepArrowButton(canvas, 1);
    case 6:
        return DrawDigitStrip(canvas);
    case 7:
        return DrawLed(canvas);
    case 8:
        return DrawMasterSign(canvas);
    case 9:
        return DrawMasterHead(canvas);
    case 10:
        return DrawMasterBack(canvas);
    case 11:
        return DrawSelectorButton(canvas, palette::kControl);
    case 12:
        return DrawSelectorButton(canvas, palette::kAudio);
    case 13:
        return DrawSelectorButton(canvas, palette::kGate);
    case 14:
        return DrawRedButton(canvas);
    case 15:
        return DrawSelectorButton(canvas, palette::kOutput);
    case 16:
        return DrawStepButton(canvas, false);
    case 17:
        return DrawStepButton(canvas, true);
    case 18:
        return DrawFreezeButton(canvas);
    case 19:
        return DrawVerticalSwitch(canvas);
    case 20:
        return DrawHorizontalSwitch(canvas);
    case 21:
        return DrawKnobStrip(canvas, 32);
    case 22:
        return DrawKnobStrip(canvas, 24);
    case 23:
        return DrawLoopControl(canvas);
    default:
        throw std::runtime_error("no picture for bitmap " + std::to_string(number));
    }
}

} // namespace

void GenerateAll(const std::string& folder)
{
    // Built once; the layout pointer found below points into this vector.
    const std::vector<PanelLayout> panels = AllPanelLayouts();
    for (const resources::BitmapInfo& info : resources::kBitmaps) {
        Canvas canvas(info.width, info.height);
        if (info.number < 24) {
            DrawFixedPicture(canvas, info.number);
        } else {
            const PanelLayout* layout = nullptr;
            // With duplicate file names, the last matching layout wins.
            for (const PanelLayout& p : panels)
                if (p.file() == info.file)
                    layout = &p;
            if (!layout)
                throw std::runtime_error(std::string("no layout for ") + info.file);
            PaintPanel(canvas, *layout);
        }
        // Cairo errors stick to the context, so one check after drawing catches a failure in any
        // earlier call.
        if (cairo_status(canvas.cr()) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error(std::string("drawing failed: ") + info.file);
        canvas.WritePng(folder + "/" + info.file);
    }
}

std::vector<std::string> CheckAllLayouts()
{
    std::vector<std::string> problems;
    for (const PanelLayout& p : AllPanelLayouts()) {
        bool known = false;
        for (const resources::BitmapInfo& info : resources::kBitmaps)
            known = known || p.file() == info.file;
        if (!known)
            problems.push_back(p.file() + ": not in the bitmap table");
        for (const std::string& s : CheckPanel(p))
            problems.push_back(s);
    }
    // The master section layout is checked separately, with explicit bounds as the second
    // argument.
    for (const std::string& s : CheckPanel(MasterSectionLayout(), {2, 2, 254, 324}))
        problems.push_back(s);
    return problems;
}

} // namespace bitmapgen
