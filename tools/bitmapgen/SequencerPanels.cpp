// Sequencers: Sequencer, Seq. Switch and Audio Switch (one picture), Beat Seq.
// and Seq. Clock.
// Each panel places its controls from its layout table
// (editor/panels/layouts/<Type>Layout.h, read with PanelLayout::Place); the
// labels and decor stay here.
#include "tools/bitmapgen/PanelLayout.h"

#include "editor/panels/layouts/BeatSeqLayout.h"
#include "editor/panels/layouts/SeqClockLayout.h"
#include "editor/panels/layouts/SequencerLayout.h"
#include "editor/panels/layouts/StepSwitchLayout.h"

namespace bitmapgen {

namespace {

constexpr int kGutter = 64;

// Clock, reset, loop and stop on top; eight step knobs in two columns, each
// with its LED beside it and its number on its left.
PanelLayout Sequencer()
{
    using F = SequencerFace;
    PanelLayout p("module_seq.png");
    p.Place(panels::kSequencerLayout);
    p.Above(p.Of(F::kClock), "Clock");
    p.Above(p.Of(F::kReset), "Reset", Tone::Label, 1);
    p.Above(p.Of(F::kLoop), "Loop");
    p.Above(p.Of(F::kStopInput), "Stop");
    p.Above(p.Of(F::kSteps), "Steps", Tone::Label, 1);
    p.HLine(71, 4, 124);
    for (int i = 0; i < F::kMaxSteps; ++i)
        p.LeftOf(p.Of(F::kValue1 + i), std::to_string(i + 1), Tone::Title, 3);
    return p;
}

// The step clock on top; eight inputs below in two columns, each with its step
// LED above and its number on its left. The Seq. Switch switches control
// signals, the Audio Switch audio: the pictures are the same.
PanelLayout SeqSwitch()
{
    using F = StepSwitchFace;
    PanelLayout p("module_seqsw.png");
    p.Place(panels::kSeqSwitchLayout);
    p.Above(p.Of(F::kRate), "Rate");
    p.Above(p.Of(F::kReset), "Reset");
    p.Above(p.Of(F::kClock), "Clock");
    p.Above(p.Of(F::kLoop), "Loop");
    p.Above(p.Of(F::kStopInput), "Stop");
    p.Above(p.Of(F::kDivider), "Divider", Tone::Label, 2);
    p.Above(p.Of(F::kSteps), "Steps", Tone::Label, 2);
    p.HLine(143, 4, 124);
    for (int i = 0; i < F::kMaxSteps; ++i)
        p.LeftOf(p.Of(F::kInput1 + i), std::to_string(i + 1), Tone::Title, 3);
    return p;
}

// Clock, reset, loop, divider and steps on top; four step columns, lines A to
// D, with the step LEDs on their left.
PanelLayout BeatSeq()
{
    using F = BeatSeqFace;
    PanelLayout p("module_beat.png");
    p.Place(panels::kBeatSeqLayout);
    p.Above(p.Of(F::kClock), "Clock");
    p.Above(p.Of(F::kReset), "Reset", Tone::Label, 1);
    p.Text(65, 13, "Loop");
    p.Above(p.Of(F::kDivider), "Divider");
    p.Above(p.Of(F::kSteps), "Steps", Tone::Label, 2);
    const char* lines = "ABCD";
    for (const panels::PanelEntry& e : panels::kBeatSeqEntries)
        if (e.widget == panels::Widget::kCustom && e.custom == panels::kBeatStepColumn)
            p.Above(p.StepColumn(e.x, e.y), std::string(1, lines[e.param - F::kPatternA]), Tone::Title, 2);
    return p;
}

// The run clock on top; two gate switches; the join; two comparators.
PanelLayout SeqClock()
{
    using F = SeqClockFace;
    PanelLayout p("module_seqclk.png");
    p.Place(panels::kSeqClockLayout);
    p.Above(p.Of(F::kRate), "Rate");
    p.RightOf(p.Of(F::kRun), "Run");
    p.LeftOf(p.Of(F::kRunGate), "Gate");
    p.HLine(80);
    p.Above(p.Of(F::kGateInput1), "Switch 1", Tone::Title, 1);
    p.Above(p.Of(F::kGateInput2), "Switch 2", Tone::Title, 1);
    p.HLine(168);
    p.Text(32, 179, "Join", Align::Centre, Tone::Title);
    p.HLine(216);
    p.Above(p.Of(F::kThresholdA), "M2G A", Tone::Title);
    p.Above(p.Of(F::kThresholdB), "M2G B", Tone::Title);
    p.Text(kGutter, 243, "\u2265", Align::Centre, Tone::Title);
    return p;
}

} // namespace

void AddSequencerPanels(std::vector<PanelLayout>& out)
{
    out.push_back(Sequencer());
    out.push_back(SeqSwitch());
    out.push_back(BeatSeq());
    out.push_back(SeqClock());
}

} // namespace bitmapgen
