// libFuzzer target for everything that reads program states: the host's
// set-chunk for a program and for the bank (the state reader and the bank
// reader), and the program- and bank-file readers for inputs that start like
// a file.
//
// When TARNVALE_FUZZ_SEEDS names a folder, the start-up writes seed inputs into
// it (the factory bank, a program chunk, states in the layouts 600, 900 and
// 901, a program file and a parameter-form bank); pass that folder as a corpus.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ProgramFiles.h"
#include "core/StateTestUtil.h"
#include "core/Tarnvale.h"
#include "modules/ModuleRegistry.h"
#include "platform/Resources.h"

namespace {

Tarnvale& Plug()
{
    static Tarnvale* plug = [] {
        auto* p = new Tarnvale(nullptr, ModuleRegistry(), std::string());
        p->FillEmptyPresets(kNumPrograms);
        return p;
    }();
    return *plug;
}

void WriteSeed(const std::filesystem::path& dir, const char* name, const std::uint8_t* data, std::size_t size)
{
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteSeed(const std::filesystem::path& dir, const char* name, const StateChunk& c)
{
    WriteSeed(dir, name, c.GetBytes(), static_cast<std::size_t>(c.Size()));
}

void WriteSeeds(const std::filesystem::path& dir)
{
    Tarnvale& plug = Plug();
    const platform::Resource bank = platform::FindResource("PROGINIT", "PROGDATA");
    if (bank.size > 0)
        WriteSeed(dir, "factory.fxb", bank.data, bank.size);

    StateChunk program;
    program.PutChunkHeader();
    plug.SerializeState(program);
    program.PutString("Seed");
    WriteSeed(dir, "program.chunk", program);

    for (int version : {600, 900, 901}) {
        tv::test::StateFields f;
        f.version = version;
        f.types[0] = kTypeOscillator;
        f.types[1] = kTypeOscROMpler;
        f.filePath = "a.wav";
        f.masters[1] = version >= 900 ? 1 : 0;
        f.host = tv::test::HostValues(plug);
        f.tuning = true;
        f.tuningName = "Seed Scale";
        f.learn = true;
        f.learnMap[7] = 291;
        const std::string name = "state" + std::to_string(version);
        WriteSeed(dir, name.c_str(), tv::test::WriteState(f));
    }

    std::vector<std::uint8_t> fxp;
    if (programfiles::BuildProgramImage(plug, fxp))
        WriteSeed(dir, "program.fxp", fxp.data(), fxp.size());

    // A parameter-form bank of two programs.
    std::vector<std::uint8_t> fxb(156, 0);
    auto put = [](std::vector<std::uint8_t>& b, std::size_t at, const char* four) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(four[i]);
    };
    put(fxb, 0, "CcnK");
    put(fxb, 8, "FxBk");
    put(fxb, 16, "wmTV");
    programfiles::WriteBigEndian(&fxb[24], 2);
    for (int p = 0; p < 2; ++p) {
        std::vector<std::uint8_t> prog(56 + 4 * kNumHostParams, 0);
        put(prog, 0, "CcnK");
        put(prog, 8, "FxCk");
        programfiles::WriteBigEndian(&prog[12], 1);
        put(prog, 16, "wmTV");
        programfiles::WriteBigEndian(&prog[24], kNumHostParams);
        put(prog, 28, "Prog");
        fxb.insert(fxb.end(), prog.begin(), prog.end());
    }
    WriteSeed(dir, "params.fxb", fxb.data(), fxb.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* seeds = std::getenv("TARNVALE_FUZZ_SEEDS")) {
        std::error_code ec;
        std::filesystem::create_directories(seeds, ec);
        WriteSeeds(seeds);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Tarnvale& plug = Plug();
    if (size >= 4 && std::memcmp(data, "CcnK", 4) == 0) {
        programfiles::LoadProgramImage(plug, data, size);
        programfiles::LoadBankImage(plug, data, size);
        return 0;
    }
    // Set-chunk for a program reads a state (after a header when there is
    // one) and the name; for the bank only a current header reads differently.
    vst::Effect* e = plug.GetEffect();
    std::vector<std::uint8_t> copy(data, data + size);
    if (copy.empty())
        return 0;
    e->dispatcher(e, vst::kSetChunk, 1, static_cast<vst::intptr>(copy.size()), copy.data(), 0.0f);
    StateChunk chunk;
    chunk.Assign(data, static_cast<int>(size));
    int pos = 0;
    if (chunk.GetChunkHeaderVersion(&pos) > 0xFFFF)
        e->dispatcher(e, vst::kSetChunk, 0, static_cast<vst::intptr>(copy.size()), copy.data(), 0.0f);
    return 0;
}
