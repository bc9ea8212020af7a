// The factory bank embedded in the library and the builder that makes it from
// the text patches.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sstream>

#include "tests/core/EngineFixture.h"
#include "core/ProgramFiles.h"
#include "tests/core/StateTestUtil.h"
#include "modules/ModuleRegistry.h"
#include "platform/Resources.h"
#include "tools/bankbuild/BankBuilder.h"
#include "tools/bankbuild/PatchFile.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/LadderK35Face.h"
#include "modules/faces/OscillatorFace.h"

namespace {

namespace fs = std::filesystem;
using programfiles::ReadBigEndian;
using tv::test::Bytes;
using tv::test::Engine;
using ByteVector = std::vector<std::uint8_t>;

// Copies the factory bank embedded as a platform resource, found by the two strings, into a vector
// the test owns.
ByteVector FactoryImage()
{
    const platform::Resource r = platform::FindResource("PROGINIT", "PROGDATA");
    return ByteVector(r.data, r.data + r.size);
}

// Checks the image's fixed header fields, then that its chunk loads into 64 initialised programs
// with distinct designed names.
TEST(FactoryBank, ImageReadsToItsEndAsSixtyFourPrograms)
{
    const ByteVector image = FactoryImage();
    // More than 168 bytes means the 160-byte header plus some chunk data, so every fixed offset
    // read below lies inside the image.
    ASSERT_GT(image.size(), 168u);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "CcnK");
    // The big-endian word at offset 4 must equal the whole image size.
    EXPECT_EQ(ReadBigEndian(&image[4]), image.size());
    EXPECT_EQ(std::string(image.begin() + 8, image.begin() + 12), "FBCh");
    EXPECT_EQ(std::string(image.begin() + 16, image.begin() + 20), "wmTV");
    // Offset 24 holds the program count, which must be 64.
    EXPECT_EQ(ReadBigEndian(&image[24]), 64u);
    // Offset 156 holds the length of the chunk that begins at 160, so the chunk must run exactly
    // to the end of the image.
    EXPECT_EQ(ReadBigEndian(&image[156]), image.size() - 160);

    Engine e;
    Tarnvale& plug = e.Plug();
    StateChunk chunk;
    // Wraps the bytes after the 160-byte header in a StateChunk for the plug-in's own reader.
    chunk.Assign(image.data() + 160, static_cast<int>(image.size()) - 160);
    int pos = 0;
    // GetChunkHeaderVersion reads the chunk's header from the start and advances pos past it.
    EXPECT_EQ(chunk.GetChunkHeaderVersion(&pos), 0x10000);
    // UnserializePresets returns the position where it stopped; a result equal to the size means
    // every byte was consumed and none were left over.
    EXPECT_EQ(plug.UnserializePresets(chunk, pos), chunk.Size());
    for (int i = 0; i < kNumPrograms; ++i) {
        const PresetSlot* p = plug.GetPreset(i);
        EXPECT_TRUE(p->initialized) << i;
        std::int32_t version = 0;
        // The first int32 of each preset's state holds a version, which must be 1204 for every
        // program.
        p->State().GetInt32(&version, 0);
        EXPECT_EQ(version, 1204) << i;
    }
    // Designed programs only: every name its own, none left "Init".
    std::set<std::string> names;
    for (int i = 0; i < kNumPrograms; ++i) {
        EXPECT_STRNE(plug.GetPresetName(i), "Init") << i;
        // insert reports false for a name already seen, and the failure message names the repeated
        // program.
        EXPECT_TRUE(names.insert(plug.GetPresetName(i)).second) << plug.GetPresetName(i) << " twice";
    }

    // A new instance starts with these programs, program 0 current.
    Engine fresh;
    // ReadBankImage takes the whole image, header included, unlike the manual parse above.
    ASSERT_TRUE(fresh->ReadBankImage(image.data(), static_cast<int>(image.size())));
    for (int i = 0; i < kNumPrograms; ++i)
        EXPECT_STREQ(fresh->GetPresetName(i), plug.GetPresetName(i)) << i;
    EXPECT_EQ(fresh->GetCurrentPresetIdx(), 0);
}

// Every module type sounds in some factory program, but the Sample Player,
// whose sample no factory program can carry.
TEST(FactoryBank, EveryModuleTypeButTheSamplePlayerIsUsed)
{
    const ByteVector image = FactoryImage();
    Engine e;
    ASSERT_TRUE(e->ReadBankImage(image.data(), static_cast<int>(image.size())));
    std::set<int> used;
    for (int i = 0; i < kNumPrograms; ++i) {
        // Each program is installed so that its slot descriptors can be read.
        ASSERT_TRUE(e->ApplyPreset(i)) << i;
        for (int s = 0; s < kNumSlots; ++s)
            used.insert(e->Descriptor(s).type);
    }
    // The name check ties the number 52 to the Sample Player.
    const int samplePlayer = 52;
    EXPECT_STREQ(ModuleRegistry().Name(samplePlayer), "Sample Player");
    // Type 0 is not checked; every other type must appear exactly as the expectation says.
    for (int type = 1; type < kNumModuleTypes; ++type)
        EXPECT_EQ(used.count(type), type == samplePlayer ? 0u : 1u) << ModuleRegistry().Name(type);
}

// Rebuilds the bank from the .patch files in TV_PATCH_DIR and requires the result to match the
// embedded image byte for byte.
TEST(FactoryBank, PatchFilesBuildTheEmbeddedImage)
{
    bankbuild::Diagnostics diag;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(TV_PATCH_DIR))
        if (entry.path().extension() == ".patch")
            files.push_back(entry.path());
    // Sorting the paths gives a fixed build order whatever order the directory listing returns.
    std::sort(files.begin(), files.end());
    std::vector<bankbuild::Patch> patches;
    for (const fs::path& f : files) {
        std::ifstream in(f);
        std::ostringstream text;
        text << in.rdbuf();
        bankbuild::Patch patch;
        // The program number comes from the file name; for example, 07-keys.patch gives 7.
        patch.program = bankbuild::ProgramFromFileName(f.string());
        // A parse failure is recorded, but the patch is still added, so the build below still runs
        // and reports its own errors.
        EXPECT_TRUE(bankbuild::ParsePatch(text.str(), f.string(), patch, diag));
        patches.push_back(patch);
    }
    std::string out = (fs::temp_directory_path() / "tarnvale-factory-XXXXXX").string();
    // mkstemp rewrites the X characters in the string's buffer and creates the file; only the name
    // is needed, so the descriptor is closed at once.
    const int fd = ::mkstemp(out.data());
    ASSERT_GE(fd, 0);
    ::close(fd);
    Engine e;
    const bool built = bankbuild::BuildBankFile(e.Plug(), patches, out, diag);
    std::ifstream in(out, std::ios::binary);
    // The file is read and removed before the ASSERT, so a failed build leaves no temporary file
    // behind.
    const ByteVector bytes((std::istreambuf_iterator<char>(in)), {});
    fs::remove(out);
    ASSERT_TRUE(built);
    // Errors fail the test, while warnings are only printed.
    for (const std::string& msg : diag.errors)
        ADD_FAILURE() << msg;
    for (const std::string& msg : diag.warnings)
        std::printf("warning: %s\n", msg.c_str());
    EXPECT_TRUE(bytes == FactoryImage());
}

// Parses a patch with each kind of line and checks where every value lands: panel order, slot
// types, values given by text, number or source name, master settings, velocity, controls and MIDI
// sources.
TEST(BankBuilder, ValuesByTextNumberAndSourceName)
{
    const char* text = R"(# a test patch
name = Test Patch
order = 1 0 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17
voice 0 = Oscillator
voice 1 = Filter (Ladder)
master 2 = Envelope
M:0 P:0 = Pulse
M:0 P:4 = -12
M:1 P:4 = Osc-1
M:1 P:8 = Env1       # a master output in a voice selector
Voices = 8
Volume = 1.25
Porta Legato = Legato
Master Out Left = VoiceR
velocity = bright
controls = breath wheel
Midi Source 3 = 2
)";
    bankbuild::Diagnostics diag;
    bankbuild::Patch patch;
    ASSERT_TRUE(bankbuild::ParsePatch(text, "t.patch", patch, diag));
    Engine e;
    Tarnvale& plug = e.Plug();
    ASSERT_TRUE(bankbuild::ApplyPatch(plug, patch, diag)) << (diag.errors.empty() ? "" : diag.errors[0]);
    EXPECT_TRUE(diag.warnings.empty());
    // The order line's first entry, 1, becomes panel 0.
    EXPECT_EQ(plug.PanelOrder(0), 1);
    EXPECT_EQ(plug.Descriptor(0).type, kTypeOscillator);
    EXPECT_EQ(plug.Descriptor(1).type, kTypeLadder);
    // The line master 2 = Envelope marks slot 2 as a master slot.
    EXPECT_EQ(plug.Descriptor(2).master, 1);
    // The wave name Pulse is stored as choice 2.
    EXPECT_EQ(plug.GetParam(OscillatorFace::kWave)->Value(), 2.0);
    EXPECT_EQ(plug.GetParam(OscillatorFace::kCoarse)->Value(), -12.0);
    char shown[IParameter::kDisplayBufferLength];
    // Slot 1's records.
    constexpr int kInput1 = kParamsPerSlot + LadderK35Face::kInput1;
    constexpr int kCutoffMod1 = kParamsPerSlot + LadderK35Face::kCutoffMod1;
    // Source selectors store a list position, and the display text turns it back into the name
    // written in the patch.
    plug.GetParam(kInput1)->ParamDisplayText(plug.GetParam(kInput1)->Value(), false, shown, true);
    EXPECT_STREQ(shown, "Osc-1");
    plug.GetParam(kCutoffMod1)->ParamDisplayText(plug.GetParam(kCutoffMod1)->Value(), false, shown, true);
    EXPECT_STREQ(shown, "Env1");
    // Voices = 8 is stored as list entry 3, and 8 voices become active.
    EXPECT_EQ(plug.GetParam(kParamVoices)->Value(), 3.0);
    EXPECT_EQ(plug.ActiveVoiceCount(), 8);
    EXPECT_EQ(plug.Volume(), 1.25);
    EXPECT_EQ(plug.GetParamEx(kParamPortaLegato)->Value(), 1.0);
    // VoiceR is entry 2 of the Master Out Left list.
    EXPECT_EQ(plug.GetParamEx(kParamMasterOutLeft)->Value(), 2.0);
    EXPECT_EQ(patch.velocity, bankbuild::Patch::Velocity::Bright);
    EXPECT_EQ(patch.controls, bankbuild::Patch::kBreath | bankbuild::Patch::kWheel);
    // Midi Source 3 lands in controller[2], so source numbers count from 1, and an unset source
    // reads -1.
    EXPECT_EQ(plug.GetMidiSources().controller[2], 2);
    EXPECT_EQ(plug.GetMidiSources().controller[0], -1);

    // The empty patch applied afterwards leaves nothing of it.
    bankbuild::Patch empty;
    empty.name = "Init";
    Engine other;
    ASSERT_TRUE(bankbuild::ApplyPatch(plug, empty, diag));
    ASSERT_TRUE(bankbuild::ApplyPatch(other.Plug(), empty, diag));
    EXPECT_EQ(Bytes(tv::test::StateOf(plug)), Bytes(tv::test::StateOf(other.Plug())));
    EXPECT_EQ(plug.PanelOrder(0), 0);
    EXPECT_EQ(plug.Descriptor(2).type, kTypeEmpty);
}

// Source names as the lists give them: the LFO's bipolar output has no letter,
// and a name may end in '#' (a comment needs a blank before it).
TEST(BankBuilder, SourceNamesWithoutALetterOrEndingInAHash)
{
    // A '#' preceded by a blank starts a comment, while LFO1# keeps its hash because no blank
    // comes before it.
    const char* text = "name = T\nvoice 0 = Oscillator\nvoice 3 = Dual LFO\nvoice 4 = LFO\n"
                       "M:0 P:3 = LFO1#   # width from the Dual LFO\nM:0 P:7 = LFO2\n";
    bankbuild::Diagnostics diag;
    bankbuild::Patch patch;
    ASSERT_TRUE(bankbuild::ParsePatch(text, "t.patch", patch, diag));
    Engine e;
    ASSERT_TRUE(bankbuild::ApplyPatch(e.Plug(), patch, diag)) << (diag.errors.empty() ? "" : diag.errors[0]);
    char shown[IParameter::kDisplayBufferLength];
    // Both selectors must show back exactly the names written in the patch.
    for (const auto& [index, name] : {std::pair{static_cast<int>(OscillatorFace::kWidthMod), "LFO1#"},
                                      std::pair{static_cast<int>(OscillatorFace::kPitchMod1), "LFO2"}}) {
        IParameter* p = e->GetParam(index);
        p->ParamDisplayText(p->Value(), false, shown, true);
        EXPECT_STREQ(shown, name);
    }
}

TEST(BankBuilder, WaveTablesFromTheResourcesFolder)
{
    const char* text = "name = T\nvoice 2 = Wavetable Osc.\nM:2 file = wavetables/tv-morph.wav\nVoices = 4\n";
    bankbuild::Diagnostics diag;
    bankbuild::Patch patch;
    // The patch is named as a file in TV_PATCH_DIR, and its file line names a table under the
    // resources folder.
    ASSERT_TRUE(bankbuild::ParsePatch(text, std::string(TV_PATCH_DIR) + "/30-t.patch", patch, diag));
    Engine e;
    ASSERT_TRUE(bankbuild::ApplyPatch(e.Plug(), patch, diag)) << (diag.errors.empty() ? "" : diag.errors[0]);
    const SlotFileData& f = e->Descriptor(2).fileData;
    // The path is stored as written in the patch.
    EXPECT_EQ(f.path, "wavetables/tv-morph.wav"); // no path of the building machine
    // The imported table holds 8 * 2048 words, and no load is left pending.
    EXPECT_EQ(f.wordCount, 8 * 2048);
    EXPECT_FALSE(f.loadPending);
}

// Each bad text must fail with a first error that starts with the file name and the offending line
// and contains the expected phrase.
TEST(BankBuilder, MistakesAreReportedWithTheirLine)
{
    struct Case {
        const char* text;
        const char* message; // expected in the first error, after "t.patch:<line>: "
        int line;
    };
    // These texts already fail in ParsePatch: a missing or repeated name, a bad order, slot
    // numbers out of range, a malformed line and unknown words.
    const Case parseCases[] = {
        {"voice 0 = Oscillator\n", "no name", 1},
        {"name = A\nname = B\n", "second name", 2},
        {"name = A\norder = 0 1 2\n", "order must list", 2},
        {"name = A\norder = 0 0 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n", "order must list", 2},
        {"name = A\nvoice 18 = Mixer\n", "outside 0 to 17", 2},
        {"name = A\nvoice 1 = Mixer\nmaster 1 = LFO\n", "given twice", 3},
        {"name = A\nVolume 0.5\n", "expected \"key = value\"", 2},
        {"name = A\nspan = wide\n", "span must be", 2},
        {"name = A\nvelocity = hard\n", "velocity must be", 2},
        {"name = A\ncontrols = wheel knee\n", "no control \"knee\"", 2},
    };
    for (const Case& c : parseCases) {
        SCOPED_TRACE(c.text);
        bankbuild::Diagnostics diag;
        bankbuild::Patch patch;
        EXPECT_FALSE(bankbuild::ParsePatch(c.text, "t.patch", patch, diag));
        ASSERT_FALSE(diag.errors.empty());
        // rfind from position 0 can only match at the start, so this checks the prefix.
        EXPECT_EQ(diag.errors[0].rfind("t.patch:" + std::to_string(c.line) + ": ", 0), 0u) << diag.errors[0];
        EXPECT_NE(diag.errors[0].find(c.message), std::string::npos) << diag.errors[0];
    }

    // These texts parse cleanly but fail in ApplyPatch: unknown types or parameters, values out of
    // range or unknown, files outside resources/, and bad MIDI sources.
    const Case applyCases[] = {
        {"name = A\nvoice 0 = Oscilator\n", "no module type", 2},
        {"name = A\nLoudness = 1\n", "no parameter \"Loudness\"", 2},
        {"name = A\nM:0 P:1 = 0.5\n", "slot 0 is Empty", 2},
        {"name = A\nvoice 0 = Mixer\nM:0 P:15 = 0.5\n", "is not one", 3},
        {"name = A\nvoice 0 = Oscillator\nM:0 P:0 = Square\n", "is no value", 3},
        {"name = A\nvoice 0 = Oscillator\nM:0 P:4 = 25\n", "outside", 3},
        {"name = A\nvoice 0 = Oscillator\nM:0 P:4 = nan\n", "is no value", 3},
        {"name = A\nVolume = inf\n", "is no value", 2},
        {"name = A\nvoice 0 = Oscillator\nM:0 P:7 = Osc-9\n", "is no value", 3},
        {"name = A\nVoices Sum Left = VoiceL\n", "is no value", 2},
        {"name = A\nM:0 P:16 = 1\n", "no parameter M:0 P:16", 2},
        {"name = A\nvoice 0 = Oscillator\nM:0 file = wavetables/tv-morph.wav\n", "holds no \"Wavetable Osc.\"", 3},
        {"name = A\nvoice 0 = Wavetable Osc.\nM:0 file = ../patches/00-basic-saw.patch\n", "under resources/", 3},
        {"name = A\nvoice 0 = Wavetable Osc.\nM:0 file = /etc/passwd.wav\n", "under resources/", 3},
        {"name = A\nvoice 0 = Wavetable Osc.\nM:0 file = wavetables/none.wav\n", "cannot be imported", 3},
        {"name = A\nM:18 file = wavetables/tv-morph.wav\n", "no slot M:18 file", 2},
        {"name = A\nMidi Source 17 = 2\n", "no MIDI source 17", 2},
        {"name = A\nMidi Source 0 = 2\n", "no MIDI source 0", 2},
        {"name = A\nMidi Source 1 = 120\n", "controller 0 to 119", 2},
        {"name = A\nMidi Source 1 = breath\n", "controller 0 to 119", 2},
    };
    // One engine is reused for every apply case.
    Engine e;
    for (const Case& c : applyCases) {
        SCOPED_TRACE(c.text);
        bankbuild::Diagnostics diag;
        bankbuild::Patch patch;
        ASSERT_TRUE(bankbuild::ParsePatch(c.text, "t.patch", patch, diag));
        EXPECT_FALSE(bankbuild::ApplyPatch(e.Plug(), patch, diag));
        ASSERT_FALSE(diag.errors.empty());
        EXPECT_EQ(diag.errors[0].rfind("t.patch:" + std::to_string(c.line) + ": ", 0), 0u) << diag.errors[0];
        EXPECT_NE(diag.errors[0].find(c.message), std::string::npos) << diag.errors[0];
    }

    // Program numbers need a two-digit prefix: 07 gives 7, and a single digit gives -1.
    EXPECT_EQ(bankbuild::ProgramFromFileName("a/b/07-keys.patch"), 7);
    EXPECT_EQ(bankbuild::ProgramFromFileName("7-keys.patch"), -1);
}

} // namespace
