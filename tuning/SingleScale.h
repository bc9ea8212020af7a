// One tuning: the frequencies of the 128 MIDI notes and a name.
#pragma once

#include <string>
#include <string_view>

namespace TUN {

class CSingleScale {
public:
    static constexpr int kNoteCount = 128;
    // Frequency of MIDI note 0 under equal temperament with A = 440 Hz; the
    // cents values of a TUN file's [Tuning] section count from it.
    static constexpr double kTunBaseFrequency = 8.1757989156;

    CSingleScale();

    // Equal temperament, note 69 = 440 Hz, empty name. Keeps the exact-tuning flag.
    void Reset();

    // Reads an AnaMark TUN file. Returns 1 on success, 0 when the file cannot be
    // read, a negative value when its contents are malformed. A failed read
    // leaves the scale unchanged.
    int ReadTunFile(const char* path);
    // Same from text in memory; fallbackName names a file without a name of its own.
    int ReadTunText(std::string_view text, std::string_view fallbackName = {});

    // When set, a file's [Exact Tuning] is used in place of its [Functional Tuning].
    void SetExactTuning(bool exact) { m_exact = exact; }

    // Index is clamped to 0..127.
    double GetNoteFrequency(int index) const;
    void SetNoteFrequency(int index, double hz);

    const std::string& GetName() const { return m_name; }
    void SetName(std::string_view name) { m_name.assign(name); }

private:
    double m_freq[kNoteCount];
    std::string m_name;
    bool m_exact = false;
};

} // namespace TUN
