// Text patch files of the factory bank.
//
// One program per file, named NN-name.patch with NN the program number 00..63.
// A line holds "key = value"; a '#' at the start of a line or after a blank
// starts a comment; blank lines are ignored.
//
//   name = Basic Saw              program name (required)
//   order = 0 1 2 ... 17          panel order, all 18 slots (optional)
//   voice 0 = Oscillator          slot 0 holds a voice module, by display name
//   master 5 = LFO                slot 5 holds a master module
//   M:0 P:4 = -12                 slot 0, block parameter 4
//   M:3 X:2 = 0.5                 slot 3, extra parameter 2
//   M:1 file = wavetables/a.wav   the wave tables of slot 1 (a "Wavetable Osc."):
//                                 a .wav or .syx file under resources/ (the folder
//                                 above the patch's), imported when the bank is
//                                 built; the program keeps the tables, and the
//                                 name as written stands as the slot's path
//   Volume = 0.7                  a master parameter by its name (288..299,
//   Porta Legato = Legato         "Porta Legato", "Master Out Left/Right")
//   pitched = no                  the program plays no definite pitch (noise,
//                                 drums, effects): the tests do not measure it
//   span = low                    the keys it is made for, where the bank meter
//                                 compares C2 and C6 with A4: full (the default),
//                                 low (a bass: C6 left out), high (a lead: C2
//                                 left out) or none (drums, effects)
//   velocity = bright             how the bank meter holds it to the velocity
//                                 (C4 at 40 against 127): bright (a struck
//                                 instrument: 10 to 20 dB louder and brighter),
//                                 loud (10 to 20 dB louder, its brightness its
//                                 own) or free (the default: pads, organs,
//                                 leads, sequences; never quieter when struck
//                                 harder)
//   controls = wheel breath       the controls it answers to, which the bank
//                                 meter moves: any of wheel, aftertouch (channel
//                                 and poly pressure), breath (controller 2)
//   Midi Source 1 = 2             the controller (0..119; -1, the default: none)
//                                 that MIDI source 1..16 follows
//
// A value is first looked up among the parameter's value texts (enumeration
// entries such as "Saw" or "LP 24", source short names such as "Osc-1" or
// "VoiceL"); otherwise it is a plain number within the parameter's range.
// Slots are set before any parameter, whatever the order of the lines.
#pragma once

#include <string>
#include <vector>

namespace bankbuild {

struct PatchSlot {
    int line = 0;
    int slot = 0;
    bool master = false;
    std::string type; // display name
};

struct PatchValue {
    int line = 0;
    std::string key;
    std::string value;
};

struct Patch {
    std::string file;
    int program = -1;
    std::string name;
    enum class Span { Full, Low, High, None };
    enum class Velocity { Free, Loud, Bright };
    enum Control : unsigned { kWheel = 1, kAftertouch = 2, kBreath = 4 };
    // Not stored in the bank: what the tests and the bank meter read.
    bool pitched = true;
    Span span = Span::Full;
    Velocity velocity = Velocity::Free;
    unsigned controls = 0; // Control bits
    bool hasOrder = false;
    int order[18] = {};
    std::vector<PatchSlot> slots;
    std::vector<PatchValue> values;
};

// Messages carry "file:line: " in front.
struct Diagnostics {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    void Error(const std::string& file, int line, const std::string& text);
    void Warning(const std::string& file, int line, const std::string& text);
};

// The program number of a file name "NN-....patch" (any folder in front); -1 when
// it has no such number.
int ProgramFromFileName(const std::string& path);

// Parses the text of one patch; false (with errors added) when a line is malformed.
bool ParsePatch(const std::string& text, const std::string& file, Patch& patch, Diagnostics& diag);

} // namespace bankbuild
