// Scala scale (.scl) and keyboard mapping (.kbm) import.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tuning/SingleScale.h"

namespace TUN {

class CSCL_Import {
public:
    static constexpr int kMaxScaleNotes = 65536;
    static constexpr int kMaxMapSize = 4096;
    static constexpr int kMaxDegree = 1 << 20;

    // The default scale and the default keyboard mapping.
    CSCL_Import();

    // 128 degrees at 0, 100, ..., 12700 cents named "Equal tempered (Default)".
    void ResetScale();
    // Linear mapping of keys 0..127, degree 0 on key 60, key 60 at 261.6255653 Hz.
    void ResetKeyboardMapping();

    // Each returns 1 on success, 0 when the file cannot be read and a negative
    // value for malformed contents; a failed read changes nothing.
    int ReadScalaScale(const char* path);
    int ReadScalaScaleText(std::string_view text, std::string_view fallbackName = {});
    int ReadKeyboardMapping(const char* path);
    int ReadKeyboardMappingText(std::string_view text);

    // Writes the frequencies of the mapped keys into the scale object (keys the
    // mapping leaves out keep their frequency) and gives it the scale's name.
    bool ApplyImport(CSingleScale& scale) const;
    // Index of a MIDI note's entry in the scale object's frequency table.
    int MapNoteToTableIndex(int note) const;

    const std::string& GetScaleName() const { return m_name; }
    // Pitches listed in the scale, the implicit 1/1 not counted.
    int GetScaleSize() const { return int(m_cents.size()); }

private:
    struct Mapping {
        int size = 0; // 0: every key is the next degree
        int first = 0;
        int last = 127;
        int middle = 60;
        int reference = 60;
        double referenceHz = 261.6255653005986;
        int octaveDegree = 0;  // 0: the scale's own period
        std::vector<int> keys; // degree per position in the pattern, -1 unmapped
    };

    double DegreeCents(long long degree) const;
    bool KeyCents(int key, double& cents) const;

    std::vector<double> m_cents; // degrees 1..N; the last one is the period
    std::string m_name;
    Mapping m_map;
};

} // namespace TUN
