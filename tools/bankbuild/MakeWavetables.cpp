// tarnvale-wavetables: writes the wave tables that factory programs import
// (resources/wavetables/*.wav), each a run of 2048-sample single cycles made
// by adding harmonics. Deterministic; run it again after changing a table:
//
//   tarnvale-wavetables resources/wavetables
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 2048;
constexpr int kTopHarmonic = 1023;

// One cycle from harmonic amplitudes (sine phase): amplitude(k) for k = 1..1023.
std::vector<double> Cycle(const std::function<double(int)>& amplitude)
{
    std::vector<double> x(kSize, 0.0);
    for (int k = 1; k <= kTopHarmonic; ++k) {
        const double a = amplitude(k);
        if (a == 0.0)
            continue;
        for (int n = 0; n < kSize; ++n)
            x[n] +=
                a * std::sin(2.0 * std::numbers::pi * static_cast<double>((static_cast<long>(k) * n) % kSize) / kSize);
    }
    return x;
}

// Every table at the same loudness (RMS 0.3), then the whole set scaled so
// that no sample passes 0.95.
std::vector<double> Normalised(const std::vector<std::vector<double>>& tables)
{
    std::vector<double> out;
    for (const std::vector<double>& t : tables) {
        double sum = 0.0;
        for (double v : t)
            sum += v * v;
        const double gain = 0.3 / std::sqrt(sum / kSize);
        for (double v : t)
            out.push_back(v * gain);
    }
    double peak = 0.0;
    for (double v : out)
        peak = std::max(peak, std::abs(v));
    if (peak > 0.95)
        for (double& v : out)
            v *= 0.95 / peak;
    return out;
}

bool WriteWav(const std::string& path, const std::vector<double>& values)
{
    std::ofstream out(path, std::ios::binary);
    const auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto dataBytes = static_cast<std::uint32_t>(values.size() * 2);
    out.write("RIFF", 4);
    put(36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2); // 16-bit PCM, mono, 44.1 kHz (the rate plays no part in a wave table)
    put(1, 2);
    put(44100, 4);
    put(44100 * 2, 4);
    put(2, 2);
    put(16, 2);
    out.write("data", 4);
    put(dataBytes, 4);
    for (double v : values)
        put(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0))), 2);
    return static_cast<bool>(out);
}

// Sine to bright pulse in eight steps.
std::vector<std::vector<double>> Morph()
{
    const auto odd = [](int k) { return k % 2 == 1; };
    const auto pulse = [](double width) {
        return [width](int k) { return std::sin(std::numbers::pi * k * width) / k; };
    };
    return {
        Cycle([](int k) { return k == 1 ? 1.0 : 0.0; }),
        Cycle([](int k) {
            return k == 1 ? 1.0 : k == 2 ? 0.3 : k == 3 ? 0.12 : 0.0;
        }),
        Cycle([&](int k) { return odd(k) ? ((k / 2) % 2 ? -1.0 : 1.0) / (static_cast<double>(k) * k) : 0.0; }),
        Cycle([](int k) { return 1.0 / std::pow(k, 1.6); }),
        Cycle([](int k) { return 1.0 / k; }),
        Cycle([&](int k) { return odd(k) ? 1.0 / k : 0.0; }),
        Cycle(pulse(0.25)),
        Cycle(pulse(0.125)),
    };
}

// The vowels a, e, i, o, u sung at 110 Hz: harmonics shaped by three formants.
std::vector<std::vector<double>> Vowels()
{
    struct Formants {
        double f[3];
        double gain[3];
    };
    const Formants vowels[] = {
        {{800, 1150, 2900}, {1.0, 0.5, 0.1}},  {{400, 1700, 2600}, {1.0, 0.3, 0.15}},
        {{270, 2300, 3000}, {1.0, 0.15, 0.1}}, {{450, 800, 2830}, {1.0, 0.6, 0.05}},
        {{325, 700, 2530}, {1.0, 0.3, 0.03}},
    };
    std::vector<std::vector<double>> tables;
    for (const Formants& v : vowels)
        tables.push_back(Cycle([&](int k) {
            const double hz = 110.0 * k;
            double a = 0.25 / k; // the glottal slope, so the fundamental stays
            for (int i = 0; i < 3; ++i) {
                const double d = (hz - v.f[i]) / (0.08 * v.f[i] + 50.0);
                a += v.gain[i] * std::exp(-0.5 * d * d);
            }
            return hz < 6000.0 ? a : 0.0;
        }));
    return tables;
}

// A glassy single cycle: a few strong partials high in the series.
std::vector<std::vector<double>> Glass()
{
    return {Cycle([](int k) {
        switch (k) {
        case 1:
            return 1.0;
        case 2:
            return 0.45;
        case 3:
            return 0.3;
        case 5:
            return 0.25;
        case 7:
            return 0.18;
        case 9:
            return 0.22;
        case 13:
            return 0.12;
        case 17:
            return 0.08;
        default:
            return 0.0;
        }
    })};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarnvale-wavetables <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = WriteWav(folder + "/tv-morph.wav", Normalised(Morph()));
    ok = WriteWav(folder + "/tv-vowels.wav", Normalised(Vowels())) && ok;
    ok = WriteWav(folder + "/tv-glass.wav", Normalised(Glass())) && ok;
    if (!ok)
        std::fprintf(stderr, "error: cannot write the wave tables to %s\n", folder.c_str());
    return ok ? 0 : 1;
}
