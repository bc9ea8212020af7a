// Sequencers: Sequencer, Seq. Switch and Audio Switch (one picture), Beat Seq.
// and Seq. Clock.
// The control coordinates below move into each panel's layout table
// (editor/panels/layouts/<Type>Layout.h, read with PanelLayout::Place) when
// its editor panel is built; labels and decor stay here.
#include "tools/bitmapgen/PanelLayout.h"

namespace bitmapgen {

namespace {

constexpr int kGutter = 64;

// Clock, reset, loop and stop on top; eight step knobs in two columns, each
// with its LED beside it and its number on its left.
PanelLayout Sequencer()
{
    PanelLayout p("module_seq.png");
    p.Above(p.Selector(16, 24, Kind::Gate), "Clock");
    p.Above(p.Selector(16, 54, Kind::Gate), "Reset", Tone::Label, 1);
    p.Above(p.Switch(60, 34), "Loop");
    p.Above(p.Selector(80, 24, Kind::Control), "Stop");
    p.Above(p.TextMenu(67, 54), "Steps", Tone::Label, 1);
    p.HLine(71, 4, 124);
    for (int i = 0; i < 8; ++i) {
        const int x = i < 4 ? 16 : 80, y = 80 + 56 * (i % 4);
        p.LeftOf(p.Knob(x, y), std::to_string(i + 1), Tone::Title, 3);
        p.Led(i < 4 ? 48 : 112, 75 + 56 * (i % 4));
    }
    return p;
}

// The step clock on top; eight inputs below in two columns, each with its step
// LED above and its number on its left. The Seq. Switch switches control
// signals, the Audio Switch audio: the pictures are the same.
PanelLayout SeqSwitch()
{
    PanelLayout p("module_seqsw.png");
    p.Above(p.Knob(16, 26), "Rate");
    p.Led(50, 16);
    p.Above(p.Selector(80, 34, Kind::Gate), "Reset");
    p.Above(p.Selector(16, 88, Kind::Gate), "Clock");
    p.Above(p.Switch(60, 98), "Loop");
    p.Above(p.Selector(80, 88, Kind::Control), "Stop");
    p.Above(p.TextMenu(3, 118), "Divider", Tone::Label, 2);
    p.Above(p.TextMenu(67, 118), "Steps", Tone::Label, 2);
    p.HLine(143, 4, 124);
    for (int i = 0; i < 8; ++i) {
        const int x = i < 4 ? 16 : 80, y = 164 + 38 * (i % 4);
        p.LeftOf(p.Selector(x, y, Kind::Control), std::to_string(i + 1), Tone::Title, 3);
        p.Led(x, 154 + 38 * (i % 4));
    }
    return p;
}

// Clock, reset, loop, divider and steps on top; four step columns, lines A to
// D, with the step LEDs on their left.
PanelLayout BeatSeq()
{
    PanelLayout p("module_beat.png");
    p.Above(p.Selector(16, 24, Kind::Gate), "Clock");
    p.Above(p.Selector(16, 54, Kind::Gate), "Reset", Tone::Label, 1);
    p.Switch(60, 34);
    p.Text(65, 13, "Loop");
    p.Above(p.TextMenu(67, 24), "Divider");
    p.Above(p.TextMenu(67, 54), "Steps", Tone::Label, 2);
    const char* lines = "ABCD";
    for (int i = 0; i < 4; ++i)
        p.Above(p.StepColumn(19 + 25 * i, 83), std::string(1, lines[i]), Tone::Title, 2);
    for (int i = 0; i < 16; ++i)
        p.Led(8, 87 + 13 * i);
    return p;
}

// The run clock on top; two gate switches; the join; two comparators.
PanelLayout SeqClock()
{
    PanelLayout p("module_seqclk.png");
    p.Above(p.Knob(16, 26), "Rate");
    p.Led(50, 16);
    p.RightOf(p.Switch(92, 32), "Run");
    p.Led(102, 16);
    p.LeftOf(p.Selector(80, 58, Kind::Gate), "Gate");
    p.HLine(80);
    for (int side = 0; side < 2; ++side) {
        const int x = 16 + 64 * side;
        p.Above(p.Selector(x, 98, Kind::Gate), side == 0 ? "Switch 1" : "Switch 2", Tone::Title, 1);
        p.Switch(x + 2, 124);
        p.Led(x + 20, 124);
        p.Selector(x, 150, Kind::Gate);
    }
    p.HLine(168);
    p.Text(32, 179, "Join", Align::Centre, Tone::Title);
    p.Selector(16, 196, Kind::Gate);
    p.Selector(80, 176, Kind::Gate);
    p.Selector(80, 196, Kind::Gate);
    p.HLine(216);
    p.Above(p.Knob(16, 232), "M2G A", Tone::Title);
    p.Above(p.Knob(80, 232), "M2G B", Tone::Title);
    p.Led(8, 225);
    p.Led(112, 225);
    p.Text(kGutter, 243, "\u2265", Align::Centre, Tone::Title);
    p.Selector(16, 280, Kind::Control);
    p.Selector(80, 280, Kind::Control);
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
