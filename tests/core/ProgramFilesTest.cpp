// Program and bank files, and the operations on programs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

#include "tests/core/EngineFixture.h"
#include "core/ProgramFiles.h"
#include "core/Settings.h"
#include "tests/core/StateTestUtil.h"
#include "tools/host/TestHost.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

namespace fs = std::filesystem;
using programfiles::ReadBigEndian;
using programfiles::WriteBigEndian;
using tv::test::Bytes;
using tv::test::Engine;
using tv::test::PresetsOf;
using tv::test::ReadFile;
using tv::test::StateOf;
using tv::test::WriteFile;

using ByteVector = std::vector<std::uint8_t>;

// Reads the big-endian 32-bit word at a byte offset of a file image; no bound is checked, so
// offset + 4 must lie within the vector.
std::uint32_t At(const ByteVector& b, std::size_t offset)
{
    return ReadBigEndian(b.data() + offset);
}

std::string Text4(const ByteVector& b, std::size_t offset)
{
    // Takes exactly four bytes, so the result can be compared with a four-character tag such as
    // "CcnK" even though the bytes carry no terminator.
    return std::string(reinterpret_cast<const char*>(b.data() + offset), 4);
}

void Put4(ByteVector& b, std::size_t offset, const char* four)
{
    // Only four bytes are copied and no terminator is written; a longer string is cut to its first
    // four characters.
    std::memcpy(b.data() + offset, four, 4);
}

void PutFloat(ByteVector& b, std::size_t offset, float f)
{
    // The float's raw bits go through memcpy rather than a pointer cast, then are stored
    // big-endian, which is how the parameter-form files below hold each value.
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    WriteBigEndian(b.data() + offset, u);
}

// A parameter-form program ("FxCk") holding the normalised values of the
// plug-in's host parameters.
ByteVector ParamProgram(Tarnvale& plug, const char* name)
{
    // A 56-byte header of fixed fields and the 28-byte name at offset 28, then one 4-byte float
    // per host parameter starting at offset 56.
    ByteVector b(56 + 4 * kNumHostParams, 0);
    Put4(b, 0, "CcnK");
    // This size word counts the bytes after the first eight. The plug-in's own saved files hold
    // the whole length there, yet the loads below accept this form.
    WriteBigEndian(b.data() + 4, static_cast<std::uint32_t>(b.size() - 8));
    Put4(b, 8, "FxCk");
    // Kind 1 marks a single program; ParamBank writes 2 for a bank.
    WriteBigEndian(b.data() + 12, 1);
    Put4(b, 16, "wmTV");
    WriteBigEndian(b.data() + 20, 10204);
    // The value count claims every host parameter; the short-file case below cuts the values off
    // while this word stays as it is.
    WriteBigEndian(b.data() + 24, kNumHostParams);
    // The name is copied without its terminator and relies on the zero-filled vector, so it must
    // be shorter than 28 bytes or it runs into the values.
    std::memcpy(b.data() + 28, name, std::strlen(name));
    for (int i = 0; i < kNumHostParams; ++i)
        PutFloat(b, 56 + 4 * static_cast<std::size_t>(i), static_cast<float>(plug.GetParam(i)->GetNormalized()));
    return b;
}

// A parameter-form bank ("FxBk") of the programs given.
ByteVector ParamBank(const std::vector<ByteVector>& programs, int current)
{
    // 156 zero bytes make up the bank header, and the programs follow directly at offset 156. The
    // size word at offset 4 stays zero, and the loads below succeed anyway.
    ByteVector b(156, 0);
    Put4(b, 0, "CcnK");
    Put4(b, 8, "FxBk");
    WriteBigEndian(b.data() + 12, 2);
    Put4(b, 16, "wmTV");
    // The program count; the test later overwrites it with 3 and 1000 while only two programs
    // follow.
    WriteBigEndian(b.data() + 24, static_cast<std::uint32_t>(programs.size()));
    // The current program's index at offset 28, where the saved chunk-form bank also keeps it.
    WriteBigEndian(b.data() + 28, static_cast<std::uint32_t>(current));
    for (const ByteVector& p : programs)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Everything a refused file must leave alone.
struct Snapshot {
    ByteVector presets, live;
    // The current index is kept alongside the bytes, so a refused load that only moved the
    // selection still fails the comparison.
    int current;
    explicit Snapshot(Tarnvale& p)
        : presets(Bytes(PresetsOf(p))), live(Bytes(StateOf(p))), current(p.GetCurrentPresetIdx())
    {
    }
    // The defaulted equality compares all three members together.
    bool operator==(const Snapshot&) const = default;
};

class Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable
        // buffer, which std::string::data() gives.
        std::string tmpl = (fs::temp_directory_path() / "tarnvale-files-XXXXXX").string();
        // A null result means no folder was made; the assertion stops SetUp so no test runs
        // without its folder.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code overload keeps TearDown from throwing if removal fails.
        fs::remove_all(dir, ec);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
    fs::path dir;
};

void EditPatch(Tarnvale& plug, double volume)
{
    // Starting from the init program makes the patch depend only on these edits.
    plug.InitProgram();
    plug.SetModuleType(0, kTypeOscillator, false, false);
    plug.SetModuleType(3, kTypeEnvelope, true, false);
    // The volume is given in plain units and converted to the normalised form the editor call
    // takes; the paste test later reads 0.2 back through Volume().
    plug.SetParamFromEditor(kParamVolume, plug.GetParam(kParamVolume)->ParamNormalized(volume));
}

TEST_F(Files, ProgramFileHasTheFileLayoutAndReadsBack)
{
    Engine a;
    EditPatch(a.Plug(), 0.7);
    // 30 characters exceed the 28-byte name field; the field keeps the first 27 and a zero, as
    // checked below.
    a->ModifyCurrentPreset("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"); // 30 characters
    ASSERT_TRUE(a->SaveProgramFile(Path("p.fxp").c_str()));
    const ByteVector f = ReadFile(Path("p.fxp"));
    const ByteVector state = Bytes(StateOf(a.Plug()));
    // 60 bytes of program header, an 8-byte chunk header, then the live state bytes unchanged.
    ASSERT_EQ(f.size(), 60 + 8 + state.size());
    EXPECT_EQ(Text4(f, 0), "CcnK");
    // Unlike ParamProgram, the saved file's size word is the full file length.
    EXPECT_EQ(At(f, 4), f.size());
    EXPECT_EQ(Text4(f, 8), "FPCh");
    EXPECT_EQ(At(f, 12), 1u);
    EXPECT_EQ(Text4(f, 16), "wmTV");
    EXPECT_EQ(At(f, 20), 10204u);
    EXPECT_EQ(At(f, 24), 300u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 28), 28),
              std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0") + '\0');
    // The word at 56 counts from offset 60, so it includes the 8-byte chunk header as well as the
    // state.
    EXPECT_EQ(At(f, 56), f.size() - 60);
    // The eight bytes before the state are compared literally.
    const ByteVector header = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00};
    EXPECT_EQ(ByteVector(f.begin() + 60, f.begin() + 68), header);
    EXPECT_EQ(ByteVector(f.begin() + 68, f.end()), state);

    Engine b;
    // Program 4 is selected first to show that a program file lands in the current slot.
    b->SelectProgram(4);
    ASSERT_TRUE(b->LoadProgramFile(Path("p.fxp").c_str()));
    EXPECT_EQ(b->GetCurrentPresetIdx(), 4);
    EXPECT_STREQ(b->GetPresetName(4), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0");
    EXPECT_EQ(Bytes(StateOf(b.Plug())), state);
    EXPECT_EQ(Bytes(b->GetPreset(4)->State()), state);
}

TEST_F(Files, BankFileHasTheFileLayoutAndKeepsTheCurrentProgram)
{
    Engine a;
    // Program 5 is current when saving, so the bank's current-program word must read 5.
    a->SelectProgram(5);
    EditPatch(a.Plug(), 1.25);
    a->ModifyCurrentPreset("Five");
    ASSERT_TRUE(a->SaveBankFile(Path("b.fxb").c_str()));
    ByteVector f = ReadFile(Path("b.fxb"));
    const ByteVector presets = Bytes(PresetsOf(a.Plug()));
    ASSERT_EQ(f.size(), 160 + 8 + presets.size());
    EXPECT_EQ(Text4(f, 0), "CcnK");
    EXPECT_EQ(At(f, 4), f.size());
    EXPECT_EQ(Text4(f, 8), "FBCh");
    EXPECT_EQ(At(f, 12), 2u);
    EXPECT_EQ(Text4(f, 16), "wmTV");
    EXPECT_EQ(At(f, 20), 10204u);
    // Offset 24 holds the program count, as ParamBank writes it.
    EXPECT_EQ(At(f, 24), 64u);
    EXPECT_EQ(At(f, 28), 5u);
    // Bytes 32 to 155 are reserved and must all be zero.
    EXPECT_EQ(ByteVector(f.begin() + 32, f.begin() + 156), ByteVector(124, 0));
    // Like the program file, the chunk length at 156 counts from offset 160 and includes the
    // 8-byte chunk header.
    EXPECT_EQ(At(f, 156), f.size() - 160);
    EXPECT_EQ(ByteVector(f.begin() + 168, f.end()), presets);

    Engine b;
    b->SelectProgram(9);
    ASSERT_TRUE(b->LoadBankFile(Path("b.fxb").c_str()));
    // Loading a bank keeps the loader's own current program, 9, not the 5 stored in the file.
    EXPECT_EQ(b->GetCurrentPresetIdx(), 9);
    EXPECT_EQ(Bytes(PresetsOf(b.Plug())), presets);
    EXPECT_STREQ(b->GetPresetName(5), "Five");

    // A chunk without its header is read from offset 160 all the same.
    f.erase(f.begin() + 160, f.begin() + 168);
    // The size words at 4 and 156 are left as they were and now overstate the data, yet the load
    // below still succeeds.
    WriteFile(Path("bare.fxb"), f);
    Engine c;
    ASSERT_TRUE(c->LoadBankFile(Path("bare.fxb").c_str()));
    EXPECT_EQ(Bytes(PresetsOf(c.Plug())), presets);
}

TEST_F(Files, ParameterFormsAreRead)
{
    Engine e;
    Tarnvale& plug = e.Plug();
    // Init first, so the parameters this file does not alter sit at their defaults.
    plug.InitProgram();

    ByteVector program = ParamProgram(plug, "Params");
    // Normalised 0.25 reads back as a volume of 0.5; the bank case below turns 0.75 into 1.5.
    PutFloat(program, 56 + 4 * kParamVolume, 0.25f);
    // A NaN value reads back as 0.0, and the out-of-range 5.0 on the next line reads back as 1.0.
    PutFloat(program, 56 + 4 * kParamOutAttack, std::numeric_limits<float>::quiet_NaN());
    PutFloat(program, 56 + 4 * kParamOutDecay, 5.0f);
    WriteFile(Path("p.fxp"), program);
    ASSERT_TRUE(plug.LoadProgramFile(Path("p.fxp").c_str()));
    EXPECT_EQ(plug.GetParam(kParamVolume)->Value(), 0.5);
    EXPECT_EQ(plug.Volume(), 0.5);
    EXPECT_EQ(plug.GetParam(kParamOutAttack)->Value(), 0.0);
    EXPECT_EQ(plug.GetParam(kParamOutDecay)->Value(), 1.0);
    // The file's name field becomes the current program's name.
    EXPECT_STREQ(plug.GetPresetName(plug.GetCurrentPresetIdx()), "Params");

    // A file that ends early sets the values it has.
    ByteVector shortProgram = ParamProgram(plug, "Short");
    PutFloat(shortProgram, 56, 1.0f);
    // Parameter 0 is set to 1.0 and only the first ten values are kept, while the header still
    // claims every parameter.
    shortProgram.resize(56 + 4 * 10);
    WriteFile(Path("short.fxp"), shortProgram);
    ASSERT_TRUE(plug.LoadProgramFile(Path("short.fxp").c_str()));
    EXPECT_EQ(plug.GetParam(0)->Value(), 1.0);
    EXPECT_EQ(plug.GetParam(kParamVolume)->Value(), 0.5);

    // Banks: the count says 3 but the file holds 2 programs, then 1000 programs.
    ByteVector first = ParamProgram(plug, "First");
    PutFloat(first, 56 + 4 * kParamVolume, 0.75f);
    ByteVector bank = ParamBank({first, ParamProgram(plug, "Second")}, 1);
    // Whether the count overstates the programs a little or by far, the two present programs load
    // and the current index comes from the word at 28.
    for (std::uint32_t count : {3u, 1000u}) {
        SCOPED_TRACE(count);
        WriteBigEndian(bank.data() + 24, count);
        WriteFile(Path("b.fxb"), bank);
        ASSERT_TRUE(plug.LoadBankFile(Path("b.fxb").c_str()));
        EXPECT_STREQ(plug.GetPresetName(0), "First");
        EXPECT_STREQ(plug.GetPresetName(1), "Second");
        EXPECT_EQ(plug.GetCurrentPresetIdx(), 1);
        plug.SelectProgram(0);
        // Selecting program 0 applies "First", whose normalised 0.75 reads back as a volume of
        // 1.5.
        EXPECT_EQ(plug.GetParam(kParamVolume)->Value(), 1.5);
    }

    // A program failing its header check refuses the whole file: the earlier
    // programs are not changed either.
    plug.SelectProgram(0);
    // The rename is a marker that proves the refused bank leaves program 0 as it was.
    plug.ModifyCurrentPreset("Zero");
    // Offset 156 + first.size() is where the second program begins; 8 bytes on lies its kind tag,
    // which becomes "XxCk".
    Put4(bank, 156 + first.size() + 8, "XxCk");
    WriteFile(Path("bad.fxb"), bank);
    EXPECT_FALSE(plug.LoadBankFile(Path("bad.fxb").c_str()));
    EXPECT_STREQ(plug.GetPresetName(0), "Zero");
}

// A question about program 0, then a change. An answer about the live
// program is refused after any change of program or load; one about the
// stored program (Save Program) only after a load, which replaces what it
// would save. Edits are neither.
TEST_F(Files, AnswersSeeEveryChangeOfProgramAndEveryLoad)
{
    const tv::test::HostLoads& chunks = tv::test::HostLoadChunks();
    {
        Engine maker;
        maker->SelectProgram(9);
        ASSERT_TRUE(maker->SaveProgramFile(Path("p.fxp").c_str()));
        WriteFile(Path("params.fxp"), ParamProgram(maker.Plug(), "Params"));
        WriteFile(Path("params.fxb"), ParamBank({ParamProgram(maker.Plug(), "Params")}, 0));
        ASSERT_TRUE(maker->SaveBankFile(Path("b.fxb").c_str()));
    }
    // The expectations below require that an edit keeps both answers, a change of program refuses
    // only the live one, and a load refuses both.
    enum Kind { kEdit, kChange, kLoad };
    struct Change {
        const char* what;
        Kind kind;
        std::function<void(Engine&)> apply;
    };
    const auto file = [this](const char* name, bool bank) {
        // The path is captured by value, so each action owns its copy of the file name.
        return [path = Path(name), bank](Engine& e) {
            ASSERT_TRUE(bank ? e->LoadBankFile(path.c_str()) : e->LoadProgramFile(path.c_str()));
        };
    };
    const auto host = [](const std::vector<std::uint8_t>& chunk, bool program) {
        // The chunk is captured by reference and must stay alive in the object held by chunks for
        // the whole loop; 1 means the chunk was accepted.
        return [&chunk, program](Engine& e) { ASSERT_EQ(tv::test::SetChunk(e, chunk, program), 1); };
    };
    const Change changes[] = {
        {"an edit and a rename", kEdit,
         [](Engine& e) {
             e->SetParamFromEditor(kParamVolume, 0.9);
             e->ModifyCurrentPreset("Renamed");
         }},
        {"effSetProgram", kChange, [](Engine& e) { e.Dispatch(vst::kSetProgram, 0, 3); }},
        {"MIDI program change", kChange,
         [](Engine& e) {
             e.Midi(0, 0xC0, 3, 0);
             // A MIDI program change takes effect during processing, so the engine runs until the
             // change happens before the index is checked.
             e.ProcessUntilProgramChanged(64);
             ASSERT_EQ(e->GetCurrentPresetIdx(), 3);
         }},
        {"effSetChunk, bank", kLoad, host(chunks.bank, false)},
        {"effSetChunk, bank of programs never stored", kLoad, host(chunks.unstored, false)},
        {"effSetChunk, program", kLoad, host(chunks.program, true)},
        {"Load Program, chunk form", kLoad, file("p.fxp", false)},
        {"Load Program, parameter form", kLoad, file("params.fxp", false)},
        {"Load Bank, chunk form", kLoad, file("b.fxb", true)},
        {"Load Bank, parameter form", kLoad, file("params.fxb", true)},
        {"Paste Program", kLoad,
         [](Engine& e) {
             // Copying and pasting onto the same program still counts as a load.
             e->CopyProgram();
             e->PasteProgram();
         }},
        {"Init Program", kLoad, [](Engine& e) { e->InitProgram(); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Engine e;
        ProgramStamp asked;
        {
            // The stamp is taken while holding the engine's mutex.
            IMutexLock lock(e->Mutex());
            asked = e->LiveProgram();
        }
        c.apply(e);
        // OnProgram runs the action only while the stamp still holds, and its result says whether
        // it ran; this action targets the live program.
        const bool live = e->OnProgram(asked, [&] { e->SetMidiSourceController(0, 20); });
        bool saved = false;
        const bool stored =
            e->OnProgram(asked, [&] { saved = e->SaveProgramFile(Path("saved.fxp").c_str(), asked.program); });
        EXPECT_EQ(live, c.kind == kEdit);
        EXPECT_EQ(stored, c.kind != kLoad);
        EXPECT_EQ(saved, stored);
    }
}

TEST_F(Files, ForeignOrBrokenFilesAreRefusedAndChangeNothing)
{
    Engine e;
    Tarnvale& plug = e.Plug();
    plug.SelectProgram(2);
    EditPatch(plug, 0.3);
    plug.ModifyCurrentPreset("Mine");
    ASSERT_TRUE(plug.SaveProgramFile(Path("p.fxp").c_str()));
    ASSERT_TRUE(plug.SaveBankFile(Path("b.fxb").c_str()));
    const ByteVector program = ReadFile(Path("p.fxp"));
    const ByteVector bank = ReadFile(Path("b.fxb"));
    // A directory where a file is expected, used below as a path both loaders must refuse.
    fs::create_directory(dir / "folder");

    struct Case {
        const char* what;
        bool isBank;
        std::function<void(ByteVector&)> change;
    };
    const Case cases[] = {
        {"program: chunk magic", false, [](ByteVector& b) { Put4(b, 0, "CcnX"); }},
        {"program: plug-in id", false, [](ByteVector& b) { Put4(b, 16, "wmTW"); }},
        {"program: kind", false, [](ByteVector& b) { Put4(b, 8, "FBCh"); }},
        {"program: format version", false, [](ByteVector& b) { WriteBigEndian(b.data() + 12, 2); }},
        {"program: header cut", false, [](ByteVector& b) { b.resize(40); }},
        {"program: empty file", false, [](ByteVector& b) { b.clear(); }},
        {"bank: chunk magic", true, [](ByteVector& b) { Put4(b, 0, "KncC"); }},
        {"bank: plug-in id", true, [](ByteVector& b) { Put4(b, 16, "XXXX"); }},
        {"bank: kind", true, [](ByteVector& b) { Put4(b, 8, "FPCh"); }},
        {"bank: header cut", true, [](ByteVector& b) { b.resize(150); }},
    };
    // Taken once for all cases: any case that changed the state would also fail the comparisons of
    // every later case.
    const Snapshot before(plug);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteVector bytes = c.isBank ? bank : program;
        c.change(bytes);
        WriteFile(Path("x"), bytes);
        EXPECT_FALSE(c.isBank ? plug.LoadBankFile(Path("x").c_str()) : plug.LoadProgramFile(Path("x").c_str()));
        EXPECT_TRUE(Snapshot(plug) == before);
    }
    for (const std::string& path : {std::string(), Path("missing.fxb"), Path("folder")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(plug.LoadBankFile(path.c_str()));
        EXPECT_FALSE(plug.LoadProgramFile(path.c_str()));
        EXPECT_TRUE(Snapshot(plug) == before);
    }
}

TEST_F(Files, SavingReportsFailureAndReplacesFilesWhole)
{
    Engine e;
    Tarnvale& plug = e.Plug();
    WriteFile(Path("plain"), {1, 2, 3});
    // An empty path, the folder itself (Path("") ends in a separator), a missing parent folder,
    // and a path through a regular file.
    for (const std::string& path : {std::string(), Path(""), Path("no/such/folder/p.fxp"), Path("plain/p.fxp")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(plug.SaveProgramFile(path.c_str()));
        EXPECT_FALSE(plug.SaveBankFile(path.c_str()));
    }

    // An existing file is replaced with its permissions kept; no temporary file stays.
    WriteFile(Path("old.fxb"), {9, 9, 9});
    // 0640 gives the owner read and write and the group read, compared below.
    ASSERT_EQ(::chmod(Path("old.fxb").c_str(), 0640), 0);
    ASSERT_TRUE(plug.SaveBankFile(Path("old.fxb").c_str()));
    EXPECT_EQ(Text4(ReadFile(Path("old.fxb")), 8), "FBCh");
    // Masking with perms::all keeps only the permission bits.
    EXPECT_EQ(fs::status(Path("old.fxb")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir))
        ++entries;
    // Any other entry would be a leftover from the save.
    EXPECT_EQ(entries, 2); // "plain" and "old.fxb"
}

TEST_F(Files, StartupBankReplacesTheFactoryBankUnlessItCannotBeRead)
{
    // The factory plug-in is made before a startup bank is set, so its names are the ones to fall
    // back to.
    const auto factory = tv::test::NewPlugin();
    Engine a;
    a->SelectProgram(3);
    a->ModifyCurrentPreset("From Startup");
    ASSERT_TRUE(a->SaveBankFile(Path("start.fxb").c_str()));
    Settings settings;
    settings.Init(tv::test::TestSettingsFile());
    // Plug-ins created after this read the startup bank from the settings file.
    ASSERT_TRUE(settings.SetStartupBank(Path("start.fxb")));

    auto plug = tv::test::NewPlugin();
    EXPECT_STREQ(plug->GetPresetName(3), "From Startup");
    EXPECT_EQ(plug->GetSettings().StartupBank(), Path("start.fxb"));

    // A file holding only the tag cannot be read, so the next instance keeps its factory programs
    // and clears the path only in its own settings.
    WriteFile(Path("start.fxb"), {'C', 'c', 'n', 'K'});
    plug = tv::test::NewPlugin();
    for (int i = 0; i < kNumPrograms; ++i)
        EXPECT_STREQ(plug->GetPresetName(i), factory->GetPresetName(i)) << i;
    EXPECT_TRUE(plug->GetSettings().StartupBank().empty());
    Settings reread;
    reread.Init(tv::test::TestSettingsFile());
    EXPECT_EQ(reread.StartupBank(), Path("start.fxb")); // forgotten for that instance only
    // Clears the startup bank again in the settings file and checks that the clearing succeeds.
    EXPECT_TRUE(settings.ClearStartupBank());
}

TEST(Programs, ApplyingAnUninitialisedProgramNamesItAfterTheUserPresets)
{
    Engine e;
    Tarnvale& plug = e.Plug();
    plug.GetPreset(10)->SetName("my user preset");
    plug.GetPreset(11)->SetName("user preset 7");
    // Slot 20 is marked never stored; the two names above set up what the new name is numbered
    // after.
    plug.GetPreset(20)->initialized = false;
    const ByteVector live = Bytes(StateOf(plug));
    ASSERT_TRUE(plug.ApplyPreset(20));
    EXPECT_STREQ(plug.GetPresetName(20), "user preset 3");
    EXPECT_TRUE(plug.GetPreset(20)->initialized);
    // Applying the never-stored slot stores the current live state into it rather than loading
    // anything.
    EXPECT_EQ(Bytes(plug.GetPreset(20)->State()), live);
    EXPECT_EQ(plug.GetCurrentPresetIdx(), 20);
}

TEST(Programs, SelectingAwayAndBackKeepsTheEdits)
{
    Engine e;
    Tarnvale& plug = e.Plug();
    plug.SelectProgram(1);
    plug.SetParamFromEditor(kParamVolume, 0.9);
    plug.SetModuleType(17, kTypeEnvelope, true, true);
    plug.SelectProgram(2);
    // Program 2 lacks the envelope, which shows the switch really changed the live program.
    EXPECT_NE(plug.Descriptor(17).type, kTypeEnvelope);
    plug.SelectProgram(1);
    EXPECT_DOUBLE_EQ(plug.GetParam(kParamVolume)->GetNormalized(), 0.9);
    EXPECT_EQ(plug.Descriptor(17).type, kTypeEnvelope);
    EXPECT_EQ(plug.Descriptor(17).master, 1);
}

TEST(Programs, InitProgramEmptiesEverySlotAndRestoresTheDefaults)
{
    Engine e;
    Tarnvale& plug = e.Plug();
    EditPatch(plug, 1.5);
    plug.SetParamFromEditor(kParamPortaLegato, 1.0);
    // These two parameters are reached through GetParamEx rather than the host-parameter loop, so
    // they are checked separately below.
    plug.SetParamFromEditor(kParamMasterOutLeft, 1.0);
    plug.InitProgram();
    for (int s = 0; s < kNumSlots; ++s) {
        EXPECT_EQ(plug.Descriptor(s).type, kTypeEmpty) << s;
        EXPECT_EQ(plug.Descriptor(s).master, 0) << s;
    }
    for (int i = 0; i < kNumHostParams; ++i)
        EXPECT_NEAR(plug.GetParam(i)->Value(), plug.GetParam(i)->GetDefault(), 1e-12) << i;
    EXPECT_STREQ(plug.GetPresetName(plug.GetCurrentPresetIdx()), "Init");
    EXPECT_EQ(plug.GetParamEx(kParamPortaLegato)->Value(), 0.0);
    EXPECT_EQ(plug.GetParamEx(kParamMasterOutLeft)->Value(), 1.0);
    EXPECT_EQ(plug.GetParamEx(kParamMasterOutRight)->Value(), 2.0);
    EXPECT_EQ(plug.Volume(), 0.5);
}

TEST(Programs, PasteTakesTheCopySourcesCurrentName)
{
    Engine e;
    Tarnvale& plug = e.Plug();
    const Snapshot untouched(plug);
    // Pasting before any copy leaves everything unchanged.
    plug.PasteProgram(); // nothing copied yet
    EXPECT_TRUE(Snapshot(plug) == untouched);

    plug.SelectProgram(3);
    EditPatch(plug, 0.2);
    plug.CopyProgram();
    const ByteVector copied = Bytes(StateOf(plug));
    // The rename comes after the copy; the paste takes the source's name at paste time but the
    // state captured at copy time.
    plug.ModifyCurrentPreset("Renamed Three");
    plug.SelectProgram(7);
    plug.PasteProgram();
    EXPECT_EQ(plug.GetCurrentPresetIdx(), 7);
    EXPECT_STREQ(plug.GetPresetName(7), "Renamed Three");
    EXPECT_EQ(Bytes(plug.GetPreset(7)->State()), copied);
    EXPECT_EQ(plug.Volume(), 0.2);
}

TEST(Programs, HostProgramCallsCaptureTheProgramBeforeLeavingIt)
{
    tv::test::TestHost host;
    // TARNVALE_PLUGIN must name the built library; without it the test fails rather than skips.
    const char* path = std::getenv("TARNVALE_PLUGIN");
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(host.Load(path)) << host.Error();
    host.Open();
    host.SetProgram(1);
    host.SetParameter(kParamVolume, 0.9f);
    host.SetProgram(2);
    host.Dispatch(vst::kSetProgramName, 0, 0, const_cast<char*>("Two"));
    host.SetProgram(1);
    // Through the host interface, the edit on program 1 survives the switch to 2, and the name
    // given to 2 survives the switch back.
    EXPECT_FLOAT_EQ(host.GetParameter(kParamVolume), 0.9f);
    EXPECT_EQ(host.GetProgram(), 1);
    EXPECT_EQ(host.ProgramNameIndexed(2), "Two");
}

} // namespace
