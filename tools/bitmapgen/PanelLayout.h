// What a module background prints and where the controls drawn on top of it
// sit. The controls are recorded only to keep the print clear of them (and to
// place them in the preview); the positions are the panel builders' own,
// relative to the panel's top-left corner.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "editor/panels/layouts/PanelLayoutTable.h"
#include "tools/bitmapgen/Geometry.h"
#include "tools/bitmapgen/Text.h"

namespace bitmapgen {

enum class ControlType {
    Knob,       // knob.png; its value text below
    SmallKnob,  // knob_small.png
    Selector,   // a source selector or bitmap menu, 34 x 18 drawn at (x - 1, y - 2)
    TextMenu,   // a text-only menu, 58 x 12
    Switch,     // switch2orange.png, 10 x 20
    HSwitch,    // switch2horiz.png, 20 x 10
    Led,        // led.png, 8 x 8, over a printed socket
    KeyText,    // a key control without bitmap, 32 x 12
    KeyButton,  // a key control on button.png, 34 x 18 at (x, y)
    Freeze,     // button_freeze.png, 46 x 18
    StepColumn, // a beat-step column, 26 x 210
    Field,      // a text field or display in the given rectangle, printed sunken
    Screen,     // a display that draws traces over the panel: a printed screen
    Strip,      // a one-pixel meter, printed as a thin sunken track
    Spot,       // an invisible click area, printed as a plate with a caption
    Floating,   // a control shown over the panel on demand: not printed around
    Reserved,   // a control drawn over bare panel (a text, a text menu of another
                // type sharing this picture): nothing printed, kept clear
};

// The input kind a selector's button shows.
enum class Kind { Control, Audio, Gate, Output };

struct PanelControl {
    ControlType type;
    int x, y;
    Kind kind = Kind::Control;
    Rect area{}; // Field, Strip, Spot, Floating
};

enum class Tone { Label, Title, Small, Big };

struct PanelLabel {
    std::string text;
    int x, top;
    Align align;
    Tone tone;
    bool upwards = false; // read bottom to top, centred on (x, top)
};

enum class DecorType { HGroove, VGroove, Section, RisingEdge, FallingEdge };

struct PanelDecor {
    DecorType type;
    Rect r; // grooves: a line from (l, t) to (r, b)
};

// The whole rectangle a control covers, value texts included.
Rect ControlRect(const PanelControl& c);
// The picture of a control (a knob without its value text).
Rect ControlPicture(const PanelControl& c);
// The areas a control draws into: a knob's picture and its value-text strip,
// otherwise its whole rectangle.
std::vector<Rect> ControlAreas(const PanelControl& c);
const TextStyle& StyleOf(Tone tone);

class PanelLayout {
public:
    PanelLayout(std::string file) : mFile(std::move(file)) {}

    const std::string& file() const { return mFile; }
    const std::vector<PanelControl>& controls() const { return mControls; }
    const std::vector<PanelLabel>& labels() const { return mLabels; }
    const std::vector<PanelDecor>& decor() const { return mDecor; }

    // The controls of a panel's layout table (the one the editor builds
    // from), each as the control it draws. A control inside a field printed
    // before it (a control of another type sharing the picture) is kept
    // clear but not printed. Frames and type-specific controls print nothing.
    void Place(const panels::PanelLayoutTable& table);
    // The index of the placed control of block parameter `param`, for the
    // label helpers.
    int Of(int param) const { return mPlaced.at(param); }

    // Controls; each returns its index for the label helpers.
    int Knob(int x, int y);
    int SmallKnob(int x, int y);
    int Selector(int x, int y, Kind kind);
    int TextMenu(int x, int y);
    int Switch(int x, int y);
    int HSwitch(int x, int y);
    int Led(int x, int y);
    int KeyText(int x, int y);
    int KeyButton(int x, int y);
    int Freeze(int x, int y);
    int StepColumn(int x, int y);
    int Field(const Rect& r);
    int Screen(const Rect& r);
    int Strip(const Rect& r);
    int Spot(const Rect& r, const std::string& caption);
    int Floating(const Rect& r);
    int Reserve(const Rect& r);

    // Labels next to a control: centred above its picture, centred below its
    // whole rectangle, or level with its middle on either side. gap: pixels
    // between label and control.
    void Above(int control, const std::string& text, Tone tone = Tone::Label, int gap = 2);
    void Below(int control, const std::string& text, Tone tone = Tone::Label, int gap = 2);
    void LeftOf(int control, const std::string& text, Tone tone = Tone::Label, int gap = 3);
    void RightOf(int control, const std::string& text, Tone tone = Tone::Label, int gap = 3);
    // A label anywhere.
    void Text(int x, int top, const std::string& text, Align align = Align::Centre, Tone tone = Tone::Label);
    void TextUpwards(int x, int centreY, const std::string& text, Tone tone = Tone::Label);
    // Two short lines centred on x, the first with its top at `top`: titles in
    // the gutter between the knob columns.
    void Stack(int x, int top, const std::string& first, const std::string& second, Tone tone = Tone::Label);

    // A small edge symbol left of a vertical switch, by its upper position
    // (falling) or its lower one (rising).
    void Edge(int control, bool rising);

    void HLine(int y, int x0 = 8, int x1 = 120);
    void VLine(int x, int y0, int y1);
    // A slightly darker sub-panel behind a group of controls.
    void Section(const Rect& r);

private:
    int Add(const PanelControl& c);

    int Place(const panels::PanelEntry& entry);

    std::string mFile;
    std::map<int, int> mPlaced; // block parameter -> control index
    std::vector<PanelControl> mControls;
    std::vector<PanelLabel> mLabels;
    std::vector<PanelDecor> mDecor;
};

// Every module background, one layout per file.
std::vector<PanelLayout> AllPanelLayouts();

// The families, each in its own file.
void AddOscillatorPanels(std::vector<PanelLayout>& out);
void AddFilterPanels(std::vector<PanelLayout>& out);
void AddAmplifierPanels(std::vector<PanelLayout>& out);
void AddProcessorPanels(std::vector<PanelLayout>& out);
void AddModulatorPanels(std::vector<PanelLayout>& out);
void AddSequencerPanels(std::vector<PanelLayout>& out);
void AddEffectPanels(std::vector<PanelLayout>& out);
void AddToolPanels(std::vector<PanelLayout>& out);

} // namespace bitmapgen
