// Program-state helpers shared by the state, program-file and factory-bank tests.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/Tarnvale.h"
#include "framework/StateChunk.h"
#include "modules/faces/ModuleTypeIds.h"

namespace tv::test {

// A file's bytes, and a file written with bytes.
inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The fields of a program state, written by WriteState in the layout of
// `version`, so that the reader can be fed the older layouts and broken
// variants: version; per slot its type, its master byte (900 and later) and
// the file data of types 26 and 52 (path, count, words); the panel order; the
// 300 host values; the extra values of the types that keep them; "Porta
// Legato" (901 and later); the two master outputs (900 and later); the tuning
// flag, name and table; the 16 MIDI-source controllers; the learn-map flag and
// map; the extension length and bytes (601 and later).
struct StateFields {
    int version = 1204;
    std::array<int, kNumSlots> types{};
    std::array<std::uint8_t, kNumSlots> masters{};
    std::string filePath;          // for the slots of types 26 and 52
    std::int32_t fileCount = 0;    // as written
    std::vector<double> fileWords; // as written (may be fewer than the count)
    std::array<std::int32_t, kNumSlots> order{};
    std::vector<double> host = std::vector<double>(kNumHostParams, 0.0);
    double legato = 0.0, outLeft = 1.0, outRight = 2.0;
    bool tuning = false;
    std::string tuningName;
    std::array<std::int32_t, 128> tuningTable{};
    std::array<std::int32_t, kNumMidiSources> controllers{};
    bool learn = false;
    std::array<std::int32_t, kNumLearnControllers> learnMap{};
    std::int32_t extensionLength = 0;
    std::vector<std::uint8_t> extension;

    StateFields()
    {
        for (int s = 0; s < kNumSlots; ++s)
            order[s] = s;
        controllers.fill(-1);
        learnMap.fill(-1);
        for (int n = 0; n < 128; ++n)
            tuningTable[n] = n * 128;
    }
};

inline int ExtrasOfType(int type)
{
    return type == kTypeFilterBank                            ? 10
           : type == kTypeOscROMpler                          ? 3
           : (type >= kTypeKeyGate && type <= kTypeKeySignal) ? 8
                                                              : 0;
}

inline StateChunk WriteState(const StateFields& f)
{
    StateChunk c;
    c.PutInt32(f.version);
    for (int s = 0; s < kNumSlots; ++s) {
        c.PutInt32(f.types[s]);
        if (f.version >= 900)
            c.PutByte(f.masters[s]);
        if (f.types[s] == kTypeOscWavetable || f.types[s] == kTypeOscROMpler) {
            c.PutString(f.filePath);
            c.PutInt32(f.fileCount);
            for (double w : f.fileWords)
                c.PutDouble(w);
        }
    }
    for (std::int32_t p : f.order)
        c.PutInt32(p);
    for (double v : f.host)
        c.PutDouble(v);
    for (int s = 0; s < kNumSlots; ++s)
        for (int j = 0; j < ExtrasOfType(f.types[s]); ++j)
            c.PutDouble(0.0);
    if (f.version >= 901)
        c.PutDouble(f.legato);
    if (f.version >= 900) {
        c.PutDouble(f.outLeft);
        c.PutDouble(f.outRight);
    }
    c.PutByte(f.tuning ? 1 : 0);
    if (f.tuning) {
        char name[256] = {};
        f.tuningName.copy(name, sizeof(name));
        c.PutBytes(name, 256);
        for (std::int32_t p : f.tuningTable)
            c.PutInt32(p);
    }
    for (std::int32_t cc : f.controllers)
        c.PutInt32(cc);
    c.PutByte(f.learn ? 1 : 0);
    if (f.learn)
        for (std::int32_t p : f.learnMap)
            c.PutInt32(p);
    if (f.version >= 601) {
        c.PutInt32(f.extensionLength);
        c.PutBytes(f.extension.data(), static_cast<int>(f.extension.size()));
    }
    return c;
}

// The host values of the plug-in as they stand.
inline std::vector<double> HostValues(Tarnvale& plug)
{
    std::vector<double> v;
    for (int i = 0; i < kNumHostParams; ++i)
        v.push_back(plug.GetParam(i)->Value());
    return v;
}

inline StateChunk StateOf(Tarnvale& plug)
{
    StateChunk c;
    plug.SerializeState(c);
    return c;
}

inline StateChunk PresetsOf(Tarnvale& plug)
{
    StateChunk c;
    plug.SerializePresets(c);
    return c;
}

inline std::vector<std::uint8_t> Bytes(const StateChunk& c)
{
    return std::vector<std::uint8_t>(c.GetBytes(), c.GetBytes() + c.Size());
}

} // namespace tv::test
