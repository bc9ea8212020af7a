/*
 * PanelLayout collects a panel's controls, printed labels and decor into three lists that painting
 * and checking read. Controls are added one by one by type and position, or from an editor layout
 * table through Place, which maps widgets to control types and records each parameter's control
 * index in mPlaced. Label helpers then position text by control index against the control's
 * picture or whole rect. Any Field must be added before the table is placed, since a table entry
 * lying wholly inside a field becomes a Reserved slot. AllPanelLayouts gathers the panels of every
 * group.
 */
#include "tools/bitmapgen/PanelLayout.h"

#include "tools/bitmapgen/Canvas.h"

namespace bitmapgen {

// Sizes are counted from the control's x and y. Knobs widen four pixels on each side and extend
// below the dial to cover the value text: a Knob at (16, 56) covers (12, 56) to (52, 99).
Rect ControlRect(const PanelControl& c)
{
    switch (c.type) {
    case ControlType::Knob:
        return {c.x - 4, c.y, c.x + 36, c.y + 43};
    case ControlType::SmallKnob:
        return {c.x - 4, c.y, c.x + 28, c.y + 35};
    case ControlType::Selector:
        // A selector reaches one pixel left of and two pixels above its origin.
        return {c.x - 1, c.y - 2, c.x + 33, c.y + 16};
    case ControlType::TextMenu:
        return {c.x, c.y, c.x + 58, c.y + 12};
    case ControlType::Switch:
        return {c.x, c.y, c.x + 10, c.y + 20};
    case ControlType::HSwitch:
        return {c.x, c.y, c.x + 20, c.y + 10};
    case ControlType::Led:
        return {c.x, c.y, c.x + 8, c.y + 8};
    case ControlType::KeyText:
        return {c.x, c.y, c.x + 32, c.y + 12};
    case ControlType::KeyButton:
        return {c.x, c.y, c.x + 34, c.y + 18};
    case ControlType::Freeze:
        return {c.x, c.y, c.x + 46, c.y + 18};
    case ControlType::StepColumn:
        return {c.x, c.y, c.x + 26, c.y + 210};
    case ControlType::Field:
    case ControlType::Screen:
    case ControlType::Strip:
    case ControlType::Spot:
    case ControlType::Floating:
    case ControlType::Reserved:
        // Area-based types return the rect they were given when added.
        return c.area;
    }
    // Only a value outside the listed types reaches this line, and it gives an empty rect.
    return {};
}

// Only knobs differ from ControlRect: their picture is the bare dial, which label placement uses
// so labels hug the dial rather than its margins.
Rect ControlPicture(const PanelControl& c)
{
    switch (c.type) {
    case ControlType::Knob:
        return {c.x, c.y, c.x + 32, c.y + 32};
    case ControlType::SmallKnob:
        return {c.x, c.y, c.x + 24, c.y + 24};
    default:
        return ControlRect(c);
    }
}

std::vector<Rect> ControlAreas(const PanelControl& c)
{
    const Rect whole = ControlRect(c);
    if (c.type != ControlType::Knob && c.type != ControlType::SmallKnob)
        return {whole};
    const Rect picture = ControlPicture(c);
    // The value row starts one pixel below the picture and keeps the full width. For a Knob at
    // (16, 56) the picture is (16, 56) to (48, 88) and the text row is (12, 89) to (52, 99).
    const Rect text{whole.l, picture.b + 1, whole.r, whole.b};
    // The big knob's art keeps a pixel clear on every side.
    if (c.type == ControlType::Knob)
        return {picture.Inset(1), text};
    return {picture, text};
}

const TextStyle& StyleOf(Tone tone)
{
    switch (tone) {
    case Tone::Title:
        return text::kTitle;
    case Tone::Small:
        return text::kSmall;
    case Tone::Big:
        return text::kBig;
    case Tone::Label:
        break;
    }
    return text::kLabel;
}

namespace {

// Text metrics without a picture to draw on.
cairo_t* Scratch()
{
    // One static canvas is created on first use and reused for every measurement.
    static Canvas scratch(4, 4);
    return scratch.cr();
}

int LabelHeight(Tone tone)
{
    // "Hg" reaches both cap height and descender, so the box gives a full line height.
    const Rect box = TextBox(Scratch(), "Hg", 0, 0, Align::Left, StyleOf(tone));
    return box.Height();
}

int CapOf(Tone tone)
{
    return CapHeight(Scratch(), StyleOf(tone));
}

} // namespace

// Controls are only ever appended, so the returned index stays valid. Labels and mPlaced refer to
// controls by this index.
int PanelLayout::Add(const PanelControl& c)
{
    mControls.push_back(c);
    return static_cast<int>(mControls.size()) - 1;
}

namespace {

// The kind a selector's button shows.
Kind KindOfButton(int bitmap)
{
    using namespace resources::bitmaps;
    // Any other bitmap value, including zero, counts as a control button.
    if (bitmap == kBitmapButtonBlue)
        return Kind::Audio;
    if (bitmap == kBitmapButtonOrange)
        return Kind::Gate;
    if (bitmap == kBitmapButtonOutput)
        return Kind::Output;
    return Kind::Control;
}

} // namespace

// Entries that return -1 (frames and custom widgets), extras, and entries without a parameter get
// no mPlaced record. A later entry for the same parameter overwrites the earlier index.
void PanelLayout::Place(const panels::PanelLayoutTable& table)
{
    for (const panels::PanelEntry& e : table.entries) {
        const int index = Place(e);
        if (index >= 0 && e.param != panels::PanelEntry::kNoParam && !e.extra)
            mPlaced[e.param] = index;
    }
}

int PanelLayout::Place(const panels::PanelEntry& e)
{
    using panels::Widget;
    using namespace resources::bitmaps;
    PanelControl c{ControlType::Reserved, e.x, e.y};
    switch (e.widget) {
    case Widget::kKnob:
        // A knob drawn with the small-knob bitmap becomes a SmallKnob; any other knob bitmap
        // becomes a Knob.
        c.type = e.bitmap == kBitmapKnobSmall ? ControlType::SmallKnob : ControlType::Knob;
        break;
    case Widget::kSelector:
        c.type = ControlType::Selector;
        c.kind = KindOfButton(e.bitmap);
        break;
    case Widget::kMenu:
        // A menu with a button bitmap is drawn as a selector; a menu with no bitmap becomes a text
        // menu.
        c.type = e.bitmap ? ControlType::Selector : ControlType::TextMenu;
        c.kind = KindOfButton(e.bitmap);
        break;
    case Widget::kSwitch:
        c.type = e.bitmap == kBitmapSwitchHoriz ? ControlType::HSwitch : ControlType::Switch;
        break;
    case Widget::kLed:
        c.type = ControlType::Led;
        break;
    case Widget::kFrame:
    case Widget::kCustom:
        return -1;
    }
    const Rect r = ControlRect(c);
    // A control lying wholly inside an earlier Field is reserved rather than drawn, so one picture
    // can hold a field over a table's menu. Reserve still returns an index, which Place records.
    for (const PanelControl& field : mControls)
        if (field.type == ControlType::Field && field.area.Contains(r))
            return Reserve(r);
    return Add(c);
}

int PanelLayout::Knob(int x, int y)
{
    return Add({ControlType::Knob, x, y});
}

int PanelLayout::SmallKnob(int x, int y)
{
    return Add({ControlType::SmallKnob, x, y});
}

int PanelLayout::Selector(int x, int y, Kind kind)
{
    return Add({ControlType::Selector, x, y, kind});
}

int PanelLayout::TextMenu(int x, int y)
{
    return Add({ControlType::TextMenu, x, y});
}

int PanelLayout::Switch(int x, int y)
{
    return Add({ControlType::Switch, x, y});
}

int PanelLayout::HSwitch(int x, int y)
{
    return Add({ControlType::HSwitch, x, y});
}

int PanelLayout::Led(int x, int y)
{
    return Add({ControlType::Led, x, y});
}

int PanelLayout::KeyText(int x, int y)
{
    return Add({ControlType::KeyText, x, y});
}

int PanelLayout::KeyButton(int x, int y)
{
    return Add({ControlType::KeyButton, x, y, Kind::Control});
}

int PanelLayout::Freeze(int x, int y)
{
    return Add({ControlType::Freeze, x, y});
}

int PanelLayout::StepColumn(int x, int y)
{
    return Add({ControlType::StepColumn, x, y});
}

int PanelLayout::Field(const Rect& r)
{
    // Area controls take their origin from the rect's top-left corner and keep the rect for
    // ControlRect.
    return Add({ControlType::Field, r.l, r.t, Kind::Control, r});
}

int PanelLayout::Screen(const Rect& r)
{
    return Add({ControlType::Screen, r.l, r.t, Kind::Control, r});
}

int PanelLayout::Strip(const Rect& r)
{
    return Add({ControlType::Strip, r.l, r.t, Kind::Control, r});
}

int PanelLayout::Spot(const Rect& r, const std::string& caption)
{
    const int index = Add({ControlType::Spot, r.l, r.t, Kind::Control, r});
    // The caption is centred vertically by its cap height, rounding up. A spot 18 high with a cap
    // height of 7 gets its top at r.t + (18 - 7 + 1) / 2 = r.t + 6.
    Text(r.CentreX(), r.t + (r.Height() - CapOf(Tone::Small) + 1) / 2, caption, Align::Centre, Tone::Small);
    return index;
}

int PanelLayout::Floating(const Rect& r)
{
    return Add({ControlType::Floating, r.l, r.t, Kind::Control, r});
}

void PanelLayout::Above(int control, const std::string& text, Tone tone, int gap)
{
    const Rect p = ControlPicture(mControls.at(control));
    // The label's line box ends gap pixels above the dial's top, because its top is the picture
    // top minus the gap and the line height.
    Text(p.CentreX(), p.t - gap - LabelHeight(tone), text, Align::Centre, tone);
}

void PanelLayout::Below(int control, const std::string& text, Tone tone, int gap)
{
    const Rect r = ControlRect(mControls.at(control));
    // Below measures from the whole rect, so the text goes under a knob's value row, not just
    // under the dial.
    Text(r.CentreX(), r.b + gap, text, Align::Centre, tone);
}

void PanelLayout::LeftOf(int control, const std::string& text, Tone tone, int gap)
{
    const Rect p = ControlPicture(mControls.at(control));
    // The text is centred on the picture by cap height and right-aligned, so it ends gap pixels
    // left of the picture.
    Text(p.l - gap, p.CentreY() - (CapOf(tone) + 1) / 2, text, Align::Right, tone);
}

void PanelLayout::RightOf(int control, const std::string& text, Tone tone, int gap)
{
    const Rect p = ControlPicture(mControls.at(control));
    Text(p.r + gap, p.CentreY() - (CapOf(tone) + 1) / 2, text, Align::Left, tone);
}

void PanelLayout::Text(int x, int top, const std::string& text, Align align, Tone tone)
{
    mLabels.push_back({text, x, top, align, tone});
}

void PanelLayout::TextUpwards(int x, int centreY, const std::string& text, Tone tone)
{
    // For upward text the top field holds the centre y; LabelBox and DrawTextUpwards read it that
    // way.
    mLabels.push_back({text, x, centreY, Align::Centre, tone, true});
}

void PanelLayout::Stack(int x, int top, const std::string& first, const std::string& second, Tone tone)
{
    Text(x, top, first, Align::Centre, tone);
    // The second line starts one pixel below the first line's full height.
    Text(x, top + LabelHeight(tone) + 1, second, Align::Centre, tone);
}

void PanelLayout::Edge(int control, bool rising)
{
    const Rect r = ControlRect(mControls.at(control));
    // The 9 x 7 step sits in the 12 pixels left of the control, ending 3 pixels short of it. A
    // rising edge sits 11 pixels lower than a falling one.
    const int top = rising ? r.t + 12 : r.t + 1;
    mDecor.push_back({rising ? DecorType::RisingEdge : DecorType::FallingEdge, {r.l - 12, top, r.l - 3, top + 7}});
}

void PanelLayout::HLine(int y, int x0, int x1)
{
    // The groove's rect is a line: PaintDecor reads only l, r and t.
    mDecor.push_back({DecorType::HGroove, {x0, y, x1, y}});
}

void PanelLayout::VLine(int x, int y0, int y1)
{
    mDecor.push_back({DecorType::VGroove, {x, y0, x, y1}});
}

void PanelLayout::Section(const Rect& r)
{
    mDecor.push_back({DecorType::Section, r});
}

int PanelLayout::Reserve(const Rect& r)
{
    return Add({ControlType::Reserved, r.l, r.t, Kind::Control, r});
}

std::vector<PanelLayout> AllPanelLayouts()
{
    std::vector<PanelLayout> out;
    AddOscillatorPanels(out);
    AddFilterPanels(out);
    AddAmplifierPanels(out);
    AddProcessorPanels(out);
    AddModulatorPanels(out);
    AddSequencerPanels(out);
    AddEffectPanels(out);
    AddToolPanels(out);
    return out;
}

} // namespace bitmapgen
