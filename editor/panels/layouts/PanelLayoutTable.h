// The format of a module panel's layout: one constexpr table per panel, in
// the panel's creation order, read by the editor's panel builder (which makes
// the controls) and by the artwork generator (which prints the background
// around them). Plain data: no editor class, nothing but the faces, the
// signal kinds and the bitmap numbers.
//
// Positions are relative to the panel's top-left corner. A control at a point
// takes its size from its bitmap; a rectangle (frames, type-specific
// controls) has an exclusive right and bottom.
#pragma once

#include <cstdint>
#include <span>

#include "core/SignalKind.h"
#include "resources/img/BitmapList.h"

namespace panels {

enum class Widget : std::uint8_t {
    kKnob,     // IWMKnobMultiControlText on knob.png or knob_small.png
    kSelector, // IWMSourcesMenuControl: the kind of its sources, its button
    kMenu,     // IWMPopUpMenuControl: text only (no bitmap, 58 x 12) or on a button
    kSwitch,   // IWMSwitchControl on switch2orange.png or switch2horiz.png
    kLed,      // a plain bitmap without parameter showing led.png
    kFrame,    // IWMHilitControl over a rectangle: output kind and index, colour
    kCustom,   // a type-specific control, made by the panel's own code from `custom`
};

// Fill colours of highlight frames: audio (the default), control, gate.
enum class FrameColour : std::uint8_t { kAudio, kControl, kGate };

struct PanelEntry {
    static constexpr int kNoParam = -1;
    static constexpr int kPlain = -1;

    Widget widget;
    int param = kNoParam; // block index 0..15, or extra parameter `param`
    bool extra = false;
    int x = 0, y = 0;
    int right = 0, bottom = 0; // rectangle widgets
    int bitmap = 0;            // 0: none
    int kind = kSignalNone;    // a selector's sources, a frame's outputs
    int output = 0;            // a frame's output index within its kind
    FrameColour colour = FrameColour::kAudio;
    int display = kPlain; // index in the slot's display-control list
    bool hidden = false;  // created hidden
    bool lit = false;     // a menu on a button: lit frame and text only above 0
    bool wheelStep = false;
    int custom = 0; // a type-specific control: which one, in its panel's terms

    constexpr PanelEntry AsDisplay(int index) const
    {
        PanelEntry e = *this;
        e.display = index;
        return e;
    }
    constexpr PanelEntry Hidden() const
    {
        PanelEntry e = *this;
        e.hidden = true;
        return e;
    }
    constexpr PanelEntry OfExtra() const
    {
        PanelEntry e = *this;
        e.extra = true;
        return e;
    }
    constexpr PanelEntry WithBitmap(int b) const
    {
        PanelEntry e = *this;
        e.bitmap = b;
        return e;
    }
    constexpr PanelEntry Lit() const
    {
        PanelEntry e = *this;
        e.lit = true;
        return e;
    }
    constexpr PanelEntry WheelStep() const
    {
        PanelEntry e = *this;
        e.wheelStep = true;
        return e;
    }
};

struct PanelRect {
    int l, t, r, b;
};

// The whole panel inset by one pixel: the frame of a module's only output of a kind.
inline constexpr PanelRect kWholePanel{1, 1, 127, 299};

constexpr PanelEntry Knob(int param, int x, int y)
{
    return {.widget = Widget::kKnob, .param = param, .x = x, .y = y, .bitmap = resources::bitmaps::kBitmapKnob};
}

constexpr PanelEntry SmallKnob(int param, int x, int y)
{
    return Knob(param, x, y).WithBitmap(resources::bitmaps::kBitmapKnobSmall);
}

// The button of a selector by the kind of its sources: control, gate, else
// (audio, audio or control, sync) blue.
constexpr int SelectorButton(int kind)
{
    using namespace resources::bitmaps;
    return kind == kSignalMod ? kBitmapButton : kind == kSignalGate ? kBitmapButtonOrange : kBitmapButtonBlue;
}

constexpr PanelEntry Selector(int param, int x, int y, int kind)
{
    return {.widget = Widget::kSelector, .param = param, .x = x, .y = y, .bitmap = SelectorButton(kind), .kind = kind};
}

constexpr PanelEntry TextMenu(int param, int x, int y)
{
    return {.widget = Widget::kMenu, .param = param, .x = x, .y = y};
}

constexpr PanelEntry ButtonMenu(int param, int x, int y, int bitmap)
{
    return TextMenu(param, x, y).WithBitmap(bitmap);
}

constexpr PanelEntry Switch(int param, int x, int y, int bitmap)
{
    return {.widget = Widget::kSwitch, .param = param, .x = x, .y = y, .bitmap = bitmap};
}

constexpr PanelEntry Led(int x, int y)
{
    return {.widget = Widget::kLed, .x = x, .y = y, .bitmap = resources::bitmaps::kBitmapLed};
}

constexpr PanelEntry Frame(PanelRect r, int kind, int output, FrameColour colour = FrameColour::kAudio)
{
    return {.widget = Widget::kFrame,
            .x = r.l,
            .y = r.t,
            .right = r.r,
            .bottom = r.b,
            .kind = kind,
            .output = output,
            .colour = colour};
}

constexpr PanelEntry Custom(int custom, int param, PanelRect r)
{
    return {
        .widget = Widget::kCustom, .param = param, .x = r.l, .y = r.t, .right = r.r, .bottom = r.b, .custom = custom};
}

struct PanelLayoutTable {
    int background; // the 128 x 300 picture
    std::span<const PanelEntry> entries;
};

// True when the display controls come in the order of their indices, 0, 1,
// 2, ...: the order the builder registers them in is the module's.
constexpr bool DisplaysInOrder(std::span<const PanelEntry> entries)
{
    int next = 0;
    for (const PanelEntry& e : entries)
        if (e.display != PanelEntry::kPlain && e.display != next++)
            return false;
    return true;
}

// True when the frames of each kind come in the order of their outputs, 0,
// 1, 2, ...: a frame's place among those of its kind is the output it shows.
constexpr bool FramesInOrder(std::span<const PanelEntry> entries)
{
    int next[kSignalSync + 1] = {};
    for (const PanelEntry& e : entries)
        if (e.widget == Widget::kFrame && (e.kind <= kSignalNone || e.kind > kSignalSync || e.output != next[e.kind]++))
            return false;
    return true;
}

} // namespace panels
