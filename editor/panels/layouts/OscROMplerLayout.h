// The Sample Player panel (type 52): the file field on top, the four sample
// points on knobs whose right click opens the loop editor, the play meter
// between the start/end and loop rows, and five display controls: the
// "STEREO" label, the root key or the transpose knob (by pitch mode), the
// meter and the loop editor, which opens over the lower part of the panel.
#pragma once

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "modules/faces/OscROMplerFace.h"

namespace panels {

// Its type-specific controls.
enum OscROMplerCustom : int {
    kSampleFileField = 1,
    kSamplePointKnob, // a small knob: a right click opens the loop editor
    kStereoLabel,
    kRootKeyButton,
    kPlayMeter,
    kLoopEditor,
};

// A type-specific control at a point, sized by its bitmap.
constexpr PanelEntry CustomAt(int custom, int param, int x, int y, int bitmap)
{
    return {.widget = Widget::kCustom, .param = param, .x = x, .y = y, .bitmap = bitmap, .custom = custom};
}

constexpr PanelEntry SamplePointKnob(int param, int x, int y)
{
    return CustomAt(kSamplePointKnob, param, x, y, resources::bitmaps::kBitmapKnobSmall);
}

inline constexpr PanelEntry kSamplePlayMeter =
    Custom(kPlayMeter, PanelEntry::kNoParam, {8, 172, 120, 173}).Hidden().AsDisplay(OscROMplerFace::kPlayMeter);

inline constexpr PanelEntry kOscROMplerEntries[] = {
    SmallKnob(OscROMplerFace::kTune, 14, 80),
    ButtonMenu(OscROMplerFace::kPitchMode, 10, 117, resources::bitmaps::kBitmapButton).Lit(),
    SamplePointKnob(OscROMplerFace::kStart, 52, 80),
    SamplePointKnob(OscROMplerFace::kEnd, 90, 80),
    SmallKnob(OscROMplerFace::kStartModDepth, 90, 132),
    Selector(OscROMplerFace::kStartMod, 48, 130, kSignalMod),
    ButtonMenu(OscROMplerFace::kLoop, 10, 185, resources::bitmaps::kBitmapButton).Lit(),
    ButtonMenu(OscROMplerFace::kGateMode, 10, 209, resources::bitmaps::kBitmapButton).Lit(),
    SamplePointKnob(OscROMplerFace::kLoopStart, 52, 188),
    SamplePointKnob(OscROMplerFace::kLoopEnd, 90, 188),
    Knob(OscROMplerFace::kPitchMod1Depth, 16, 232),
    Knob(OscROMplerFace::kPitchMod2Depth, 80, 232),
    Selector(OscROMplerFace::kPitchMod1, 16, 280, kSignalMod),
    Selector(OscROMplerFace::kPitchMod2, 80, 280, kSignalMod),
    Custom(kSampleFileField, OscROMplerFace::kLoadSample, {14, 24, 114, 40}).OfExtra(),
    TextMenu(OscROMplerFace::kPlayback, 54, 47).OfExtra(),
    Selector(OscROMplerFace::kTrigger, 48, 153, kSignalGate).OfExtra(),
    Custom(kStereoLabel, PanelEntry::kNoParam, {76, 9, 116, 19}).Hidden().AsDisplay(OscROMplerFace::kStereoLabel),
    CustomAt(kRootKeyButton, OscROMplerFace::kRootKey, 9, 139, resources::bitmaps::kBitmapButton)
        .AsDisplay(OscROMplerFace::kRootKeySelector),
    SmallKnob(OscROMplerFace::kTranspose, 14, 132).Hidden().AsDisplay(OscROMplerFace::kTransposeKnob),
    kSamplePlayMeter,
    Custom(kLoopEditor, PanelEntry::kNoParam, {7, 117, 123, 233})
        .WithBitmap(resources::bitmaps::kBitmapLoopControl)
        .Hidden()
        .AsDisplay(OscROMplerFace::kLoopEditor),
    Frame(kWholePanel, kSignalAudio, 0),
    Frame(kWholePanel, kSignalAudio, 1),
};
static_assert(DisplaysInOrder(kOscROMplerEntries) && FramesInOrder(kOscROMplerEntries));

inline constexpr PanelLayoutTable kOscROMplerLayout{resources::bitmaps::kBitmapModuleRompler, kOscROMplerEntries};

} // namespace panels
