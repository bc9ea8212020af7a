// A stereo WAV file of noise (16-bit) in a temporary folder of its own, removed
// with it: the sample the benches and tests load.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace tv::test {

class NoiseSample {
public:
    NoiseSample(double rate, double seconds)
    {
        std::string folder = (std::filesystem::temp_directory_path() / "tarnvale-noise-XXXXXX").string();
        if (::mkdtemp(folder.data()))
            mFolder = folder;
        mPath = mFolder + "/noise.wav";
        const auto frames = static_cast<std::uint32_t>(rate * seconds);
        std::ofstream out(mPath, std::ios::binary);
        const auto put = [&](std::uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        const std::uint32_t dataBytes = frames * 4;
        out.write("RIFF", 4);
        put(36 + dataBytes, 4);
        out.write("WAVEfmt ", 8);
        put(16, 4);
        put(1, 2); // 16-bit PCM, two channels
        put(2, 2);
        put(static_cast<std::uint32_t>(rate), 4);
        put(static_cast<std::uint32_t>(rate) * 4, 4);
        put(4, 2);
        put(16, 2);
        out.write("data", 4);
        put(dataBytes, 4);
        std::uint32_t state = 1;
        for (std::uint32_t i = 0; i < 2 * frames; ++i) {
            state = state * 1664525u + 1013904223u;
            put((state >> 16) & 0x3FFF, 2); // a quarter of full scale
        }
    }
    ~NoiseSample()
    {
        std::error_code ec;
        if (!mFolder.empty())
            std::filesystem::remove_all(mFolder, ec);
    }
    NoiseSample(const NoiseSample&) = delete;
    NoiseSample& operator=(const NoiseSample&) = delete;
    const std::string& Path() const { return mPath; }

private:
    std::string mFolder;
    std::string mPath;
};

} // namespace tv::test
