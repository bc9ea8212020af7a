// The one palette of the editor's pictures: dark panels, white labels, pale
// yellow titles, and one colour per signal kind (control yellow, gate orange,
// audio blue), the kinds the highlight frames use too.
#pragma once

namespace bitmapgen {

struct Colour {
    double r, g, b, a;

    Colour WithAlpha(double alpha) const { return {r, g, b, alpha}; }
    // Towards white (amount > 0) or black (amount < 0), amount in -1..1.
    Colour Shade(double amount) const;
    Colour Mix(const Colour& other, double t) const;
};

constexpr Colour Rgb(int r, int g, int b, double a = 1.0)
{
    return {r / 255.0, g / 255.0, b / 255.0, a};
}

namespace palette {

// Editor backdrop behind everything, and the empty module positions.
inline constexpr Colour kBackdrop = Rgb(17, 19, 23);
inline constexpr Colour kSlotFloor = Rgb(24, 26, 31);
inline constexpr Colour kSlotDots = Rgb(40, 44, 52);

// Raised panels (module panels and the master section's groups).
inline constexpr Colour kPanelTop = Rgb(50, 55, 64);
inline constexpr Colour kPanelBottom = Rgb(38, 42, 49);
inline constexpr Colour kPanelHighlight = Rgb(82, 89, 102);
inline constexpr Colour kPanelEdge = Rgb(12, 13, 16);

// Engraved lines and sunken displays.
inline constexpr Colour kGrooveDark = Rgb(22, 24, 29);
inline constexpr Colour kGrooveLight = Rgb(70, 76, 88);
inline constexpr Colour kRecess = Rgb(15, 16, 19);
inline constexpr Colour kRecessEdge = Rgb(6, 7, 9);

// Printed texts: white labels, pale yellow titles (the editor's value-text colour).
inline constexpr Colour kLabel = Rgb(238, 240, 244);
inline constexpr Colour kTitle = Rgb(255, 255, 192);

// Signal kinds, as lit button faces.
inline constexpr Colour kControl = Rgb(238, 214, 74);
inline constexpr Colour kAudio = Rgb(96, 164, 255);
inline constexpr Colour kGate = Rgb(255, 146, 38);
inline constexpr Colour kOutput = Rgb(112, 222, 160);
inline constexpr Colour kAlert = Rgb(214, 48, 42);
inline constexpr Colour kFreeze = Rgb(150, 218, 255);

// Knob faces and their value arc.
inline constexpr Colour kKnobBody = Rgb(66, 71, 80);
inline constexpr Colour kKnobTrack = Rgb(10, 11, 13);
inline constexpr Colour kKnobArc = Rgb(255, 226, 130);
inline constexpr Colour kPointer = Rgb(250, 250, 250);

// LED and digits.
inline constexpr Colour kLedOn = Rgb(255, 64, 40);
inline constexpr Colour kLedOff = Rgb(58, 22, 20);
inline constexpr Colour kDigit = Rgb(255, 212, 96);

// Master slots: a copper tint.
inline constexpr Colour kMaster = Rgb(214, 124, 56);
inline constexpr Colour kMasterDark = Rgb(72, 42, 24);

} // namespace palette

} // namespace bitmapgen
