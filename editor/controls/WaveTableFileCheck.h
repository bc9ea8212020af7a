// The check of a file chosen for a Wavetable Osc.: whether the slot may
// import it and the text that explains it in the info box.
#pragma once

#include <cstdint>
#include <string>

namespace editor {

struct WaveTableVerdict {
    bool accept = false;
    bool show = false; // the info box shows `text` (also when it is empty)
    std::string text;
};

// frames: the WAV reader's frame count of a file, 0 when it cannot be read.
// A cancelled dialog (empty path) is refused without a text; a ".wav" is
// accepted when it has frames, a ".syx" when it is a regular file of a
// multiple of 410 bytes (at least one) opening with F0 3E 13 xx 12; any other
// extension is accepted without a text. Reads the file: no lock.
WaveTableVerdict CheckWaveTableFile(const std::string& path, std::uint32_t (*frames)(const std::string&));

} // namespace editor
