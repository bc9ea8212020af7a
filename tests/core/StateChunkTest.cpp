// The program state: round trips through the host's chunks, the older layouts,
// and broken or cut chunks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <span>

#include "tests/core/EngineFixture.h"
#include "tests/core/StateTestUtil.h"
#include "tests/dsp/StoredSpectrum.h"
#include "tests/host/Analysis.h"
#include "tools/host/TestHost.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/LadderK35Face.h"

namespace {

using tv::test::Bytes;
using tv::test::Engine;
using tv::test::GetChunk;
using tv::test::HostValues;
using tv::test::SetChunk;
using tv::test::StateFields;
using tv::test::StateOf;
using tv::test::WriteState;

// Sets a parameter from a plain value: the parameter's own mapping turns it into a normalised one,
// and the editor path applies it as a user's edit would, so a plain 3 voices lands on the
// parameter's own scale.
void SetOwn(Tarnvale& plug, int idx, double plain)
{
    IParameter* p = plug.GetParamEx(idx);
    plug.SetParamFromEditor(idx, p->ParamNormalized(plain));
}

// An engine with a bit of everything the state holds.
void MakeRichPatch(Tarnvale& plug)
{
    // Each step fills one part of the state: module types and master flags, a sample path, the
    // panel order, host and own parameters, the tuning, MIDI source controllers and learn entries.
    // Starting from InitProgram keeps everything else at its defaults.
    plug.InitProgram();
    plug.SetModuleType(0, kTypeOscillator, false, false);
    plug.SetModuleType(1, kTypeLadder, false, false);
    plug.SetModuleType(2, kTypeEnvelope, true, false);
    plug.SetModuleType(5, kTypeOscROMpler, false, false);
    plug.Descriptor(5).fileData.path = "samples/piano.wav";
    // Moving slot 0 to position 4 makes PanelOrder(4) read 0, which the round-trip test checks.
    plug.MoveSlot(0, 4);
    SetOwn(plug, kParamVolume, 0.75);
    SetOwn(plug, kParamVoices, 3);
    SetOwn(plug, kParamsPerSlot + LadderK35Face::kCutoff, 0.3); // slot 1
    SetOwn(plug, kParamPortaLegato, 1);
    SetOwn(plug, kParamMasterOutLeft, 3);
    std::strcpy(plug.GetTuning().name, "Test Scale");
    for (int n = 0; n < 128; ++n)
        plug.GetTuning().customTable[n] = n * 127;
    plug.SetMidiSourceController(0, 2);
    plug.SetMidiSourceController(15, 119);
    plug.SetMidiLearnEntry(7, kParamVolume);
    // The round-trip test expects this entry to read back as target 17, the index this sum gives.
    plug.SetMidiLearnEntry(74, kParamsPerSlot + LadderK35Face::kCutoff);
}

bool PanelOrderIsAPermutation(Tarnvale& plug)
{
    // Walks all kNumSlots positions and marks each slot seen; a slot out of range or seen twice
    // fails at once, so true means a permutation.
    bool seen[kNumSlots] = {};
    for (int i = 0; i < kNumSlots; ++i) {
        const int s = plug.PanelOrder(i);
        if (s < 0 || s >= kNumSlots || seen[s])
            return false;
        seen[s] = true;
    }
    return true;
}

bool ReadValuesAreValid(Tarnvale& plug)
{
    // The values a failed or partial read must never leave broken: a valid panel order and a
    // tuning name shorter than 256 characters.
    return PanelOrderIsAPermutation(plug) && std::strlen(plug.GetTuning().name) < 256;
}

TEST(StateChunk, ProgramAndBankChunksRoundTripBetweenInstances)
{
    Engine a;
    MakeRichPatch(a.Plug());
    a->ModifyCurrentPreset("Rich");
    const auto program = GetChunk(a, true);
    const auto bank = GetChunk(a, false);
    ASSERT_FALSE(program.empty());
    ASSERT_FALSE(bank.empty());

    Engine b;
    // The bank goes in first and the program after it, so the program lands on a bank that already
    // matches a's; both must read back byte for byte.
    ASSERT_EQ(SetChunk(b, bank, false), 1);
    EXPECT_EQ(GetChunk(b, false), bank);
    ASSERT_EQ(SetChunk(b, program, true), 1);
    EXPECT_EQ(GetChunk(b, true), program);
    EXPECT_STREQ(b->GetPresetName(b->GetCurrentPresetIdx()), "Rich");
    EXPECT_EQ(b->Descriptor(2).master, 1);
    EXPECT_EQ(b->Descriptor(5).fileData.path, "samples/piano.wav");
    EXPECT_EQ(b->PanelOrder(4), 0);
    EXPECT_EQ(b->MidiLearnTarget(74), 17);
    EXPECT_STREQ(b->GetTuning().name, "Test Scale");
}

TEST(StateChunk, OlderLayoutsReadWithDefaultsAndWriteBackInTheirOwnLayout)
{
    // Versions before 900 hold no master flags or outputs, and those before 901 no legato flag;
    // 1204 is the layout the writer lifts to. Each fixture is written in its own layout and read
    // by a fresh engine.
    for (int version : {600, 900, 901, 1204}) {
        SCOPED_TRACE(version);
        const bool hasMaster = version >= 900;
        Engine e;
        Tarnvale& plug = e.Plug();
        plug.InitProgram();
        plug.SetModuleType(0, kTypeOscillator, hasMaster, false);
        StateFields f;
        f.version = version;
        f.types[0] = kTypeOscillator;
        f.masters[0] = hasMaster ? 1 : 0;
        f.host = HostValues(plug);
        f.host[kParamVolume] = 0.25;
        f.legato = 1.0;
        f.outLeft = 3.0;
        f.outRight = 4.0;
        const StateChunk fixture = WriteState(f);

        Engine fresh;
        Tarnvale& q = fresh.Plug();
        // The read must consume the fixture exactly, returning its size.
        ASSERT_EQ(q.UnserializeState(fixture, 0), fixture.Size());
        EXPECT_EQ(q.StateVersion(), version);
        EXPECT_EQ(q.Descriptor(0).type, kTypeOscillator);
        EXPECT_EQ(q.Descriptor(0).master, hasMaster ? 1 : 0);
        EXPECT_EQ(q.GetParam(kParamVolume)->Value(), 0.25);
        EXPECT_EQ(q.GetParamEx(kParamPortaLegato)->Value(), version >= 901 ? 1.0 : 0.0);
        // Where the layout has no master outputs, the defaults 1 and 2 stay for left and right.
        EXPECT_EQ(q.GetParamEx(kParamMasterOutLeft)->Value(), hasMaster ? 3.0 : 1.0);
        EXPECT_EQ(q.GetParamEx(kParamMasterOutRight)->Value(), hasMaster ? 4.0 : 2.0);
        // Until the state is captured, the engine writes it back in the layout it was read in,
        // byte for byte.
        EXPECT_EQ(Bytes(StateOf(q)), Bytes(fixture));

        // Capturing lifts the state to the current layout.
        q.ModifyCurrentPreset();
        const StateChunk lifted = StateOf(q);
        std::int32_t written = 0;
        lifted.GetInt32(&written, 0);
        EXPECT_EQ(written, 1204);
        StateFields g = f;
        g.version = 1204;
        // The expected lifted state carries the defaults the reader filled in for fields the older
        // layout lacks.
        if (!hasMaster) {
            g.legato = 0.0;
            g.outLeft = 1.0;
            g.outRight = 2.0;
        } else if (version < 901) {
            g.legato = 0.0;
        }
        EXPECT_EQ(Bytes(lifted), Bytes(WriteState(g)));
    }
}

TEST(StateChunk, EditsThatOnlyTheNewLayoutHoldsAreNotLost)
{
    Engine source;
    source->InitProgram();
    source->SetModuleType(0, kTypeOscillator, false, false);
    StateFields f;
    f.version = 600;
    f.types[0] = kTypeOscillator;
    f.host = HostValues(source.Plug());
    // A state in the version-600 layout, the oldest tried, with one oscillator.
    const StateChunk old = WriteState(f);

    struct Edit {
        const char* what;
        std::function<void(Tarnvale&)> apply;
        std::function<bool(Tarnvale&)> kept;
        bool lifts;
    };
    // Each edit touches a field only the newer layout holds, except volume. Volume fits the old
    // layout, so it must leave the version at 600.
    const Edit edits[] = {
        {"master flag", [](Tarnvale& p) { p.SetModuleType(0, kTypeOscillator, true, true); },
         [](Tarnvale& p) { return p.Descriptor(0).master == 1; }, true},
        {"master output", [](Tarnvale& p) { SetOwn(p, kParamMasterOutRight, 4); },
         [](Tarnvale& p) { return p.GetParamEx(kParamMasterOutRight)->Value() == 4.0; }, true},
        {"legato", [](Tarnvale& p) { SetOwn(p, kParamPortaLegato, 1); },
         [](Tarnvale& p) { return p.GetParamEx(kParamPortaLegato)->Value() == 1.0; }, true},
        {"volume", [](Tarnvale& p) { SetOwn(p, kParamVolume, 1.5); },
         [](Tarnvale& p) { return p.GetParam(kParamVolume)->Value() == 1.5; }, false},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        Engine e;
        ASSERT_EQ(e->UnserializeState(old, 0), old.Size());
        edit.apply(e.Plug());
        // Saved without capturing, the version written shows whether the edit lifted the layout.
        const StateChunk saved = StateOf(e.Plug());
        std::int32_t version = 0;
        saved.GetInt32(&version, 0);
        EXPECT_EQ(version, edit.lifts ? 1204 : 600);
        Engine reader;
        // A second engine reads the saved state to prove the edit survived.
        ASSERT_EQ(reader->UnserializeState(saved, 0), saved.Size());
        EXPECT_TRUE(edit.kept(reader.Plug()));
    }
}

TEST(StateChunk, CutChunksFailAndLeaveAConsistentEngine)
{
    Engine e;
    MakeRichPatch(e.Plug());
    const StateChunk full = StateOf(e.Plug());
    const int size = full.Size();

    // One reader takes every cut in turn, so any partial change a failed read left behind would
    // build up and show in the validity check.
    Engine reader;
    // Every prefix shorter than the full state, from zero bytes upward, must fail with -1.
    for (int len = 0; len < size; ++len) {
        StateChunk cut;
        cut.Assign(full.GetBytes(), len);
        ASSERT_EQ(reader->UnserializeState(cut, 0), -1) << len;
        ASSERT_TRUE(ReadValuesAreValid(reader.Plug())) << len;
    }

    // Bytes after a state are left for the caller.
    StateChunk longer = full;
    for (int i = 0; i < 16; ++i)
        longer.PutByte(0xEE);
    // Sixteen 0xEE bytes after the state are not read: the return is the state's own size, and the
    // state written back matches the full one.
    EXPECT_EQ(reader->UnserializeState(longer, 0), size);
    EXPECT_EQ(Bytes(StateOf(reader.Plug())), Bytes(full));
}

TEST(StateChunk, ABankCutInsideAProgramChangesNothing)
{
    Engine a;
    a->ModifyCurrentPreset("From A");
    const auto bank = GetChunk(a, false);
    // Where program 10's state starts: header, then name, flag and state of each program.
    std::size_t at = 8;
    for (int i = 0; i <= 10; ++i)
        at += 4 + std::strlen(a->GetPresetName(i)) + 1 + (i < 10 ? a->GetPreset(i)->State().Size() : 0);

    Engine b;
    b->SelectProgram(4);
    SetPlain(b, kParamVolume, 1.25);
    // b is made to differ from a: another current program, a changed volume, and program 10 marked
    // never initialised with no chunk. A read that reached program 10 and stored anything would
    // therefore show.
    b->GetPreset(10)->initialized = false;
    b->GetPreset(10)->chunk.reset();
    const auto before = GetChunk(b, false);
    const auto live = GetChunk(b, true);
    const std::vector<std::uint8_t> cut(bank.begin(), bank.begin() + static_cast<long>(at + 100));
    // A cut bank returns 0 and must leave both the live engine and every stored program as they
    // were.
    EXPECT_EQ(SetChunk(b, cut, false), 0);
    EXPECT_EQ(GetChunk(b, true), live) << "the live engine changed";
    EXPECT_EQ(GetChunk(b, false), before) << "a program changed";
    EXPECT_FALSE(b->GetPreset(10)->initialized);
}

// Overwrites four bytes at offset with v in the chunk's own integer encoding: v is written into a
// scratch chunk and its bytes copied. The chunk must already hold offset + 4 bytes.
void PutInt32At(StateChunk& c, int offset, std::int32_t v)
{
    StateChunk tmp;
    tmp.PutInt32(v);
    std::memcpy(c.GetBytes() + offset, tmp.GetBytes(), 4);
}

TEST(StateChunk, MalformedFieldsAreRefusedOrReadAsFarAsValid)
{
    Engine e;
    Tarnvale& plug = e.Plug();
    plug.InitProgram();
    plug.SetModuleType(5, kTypeOscROMpler, false, false);
    StateFields base;
    base.types[5] = kTypeOscROMpler;
    base.filePath = "a.wav";
    base.host = HostValues(plug);
    // A case with this result must be read to its last byte, so the expected return is the state's
    // size.
    constexpr int kThrough = 1;
    // Slot 5's path length: version, five slots of type and master byte, then its own.
    constexpr int kPathLengthAt = 4 + 5 * 5 + 5;

    struct Case {
        const char* what;
        std::function<void(StateFields&)> change;
        std::function<void(StateChunk&)> patch;
        int result; // kThrough or -1
        std::function<bool(Tarnvale&)> check;
    };
    // Each case changes the fields before writing or patches the written bytes, and names the
    // expected result and a check on the engine after the read.
    const Case cases[] = {
        {"panel order with a repeat", [](StateFields& f) { f.order[3] = 2; }, nullptr, kThrough,
         [](Tarnvale& p) { return p.PanelOrder(3) == 3 && p.PanelOrder(2) == 2; }},
        {"panel order outside 0..17", [](StateFields& f) { f.order[0] = 18; }, nullptr, kThrough,
         [](Tarnvale& p) { return p.PanelOrder(0) == 0; }},
        {"file word count beyond the chunk", [](StateFields& f) { f.fileCount = 0x7FFFFFFF; }, nullptr, -1,
         [](Tarnvale& p) { return p.Descriptor(5).fileData.words.empty(); }},
        {"negative file word count", [](StateFields& f) { f.fileCount = -5; }, nullptr, -1,
         [](Tarnvale&) { return true; }},
        {"file word count not a whole number of tables",
         [](StateFields& f) {
             // One word past a 2048-word table.
             f.fileCount = 2049;
             f.fileWords.assign(2049, 0.0);
         },
         nullptr, -1, [](Tarnvale&) { return true; }},
        {"a word no wave table reaches",
         [](StateFields& f) {
             f.fileCount = 2048;
             f.fileWords.assign(2048, 0.0);
             // A huge value at index 700 of an otherwise zero table must refuse the whole state.
             f.fileWords[700] = 1e300;
         },
         nullptr, -1, [](Tarnvale&) { return true; }},
        {"a word that is not a number",
         [](StateFields& f) {
             f.fileCount = 2048;
             f.fileWords.assign(2048, 0.0);
             // A NaN word refuses the state as well.
             f.fileWords[3] = std::numeric_limits<double>::quiet_NaN();
         },
         nullptr, -1, [](Tarnvale&) { return true; }},
        {"words of a real table's size",
         [](StateFields& f) {
             f.fileCount = 2048;
             f.fileWords.assign(2048, 0.0);
             // A large but ordinary value at index 1 is taken, and the table keeps its 2048 words.
             f.fileWords[1] = -999.0;
         },
         nullptr, kThrough, [](Tarnvale& p) { return p.Descriptor(5).fileData.words.size() == 2048; }},
        {"path length beyond the chunk", nullptr, [](StateChunk& c) { PutInt32At(c, kPathLengthAt, 0x40000000); }, -1,
         [](Tarnvale&) { return true; }},
        {"negative path length", nullptr, [](StateChunk& c) { PutInt32At(c, kPathLengthAt, -1); }, -1,
         [](Tarnvale&) { return true; }},
        {"type id outside 0..55", [](StateFields& f) { f.types[7] = 99; }, nullptr, -1, [](Tarnvale&) { return true; }},
        {"negative type id", [](StateFields& f) { f.types[0] = -1; }, nullptr, -1, [](Tarnvale&) { return true; }},
        {"master byte 2", [](StateFields& f) { f.masters[3] = 2; }, nullptr, -1, [](Tarnvale&) { return true; }},
        {"controllers and learn entries out of range are kept as stored",
         [](StateFields& f) {
             // Controllers 120 and -7 and learn entries 300 and -2 lie outside their ranges; 64
             // and 299 are further values the check expects kept exactly as written.
             f.controllers[0] = 120;
             f.controllers[1] = -7;
             f.controllers[2] = 64;
             f.learn = true;
             f.learnMap[3] = 300;
             f.learnMap[4] = -2;
             f.learnMap[5] = 299;
         },
         nullptr, kThrough,
         [](Tarnvale& p) {
             const MidiSources& m = p.GetMidiSources();
             return m.controller[0] == 120 && m.controller[1] == -7 && m.controller[2] == 64 &&
                    p.MidiLearnTarget(3) == 300 && p.MidiLearnTarget(4) == -2 && p.MidiLearnTarget(5) == 299;
         }},
        {"tuning name without a zero byte",
         [](StateFields& f) {
             f.tuning = true;
             // A name filling all 256 bytes with no zero is kept as its first 255 characters.
             f.tuningName = std::string(256, 'A');
         },
         nullptr, kThrough, [](Tarnvale& p) { return std::strlen(p.GetTuning().name) == 255; }},
        {"extension of 5 bytes",
         [](StateFields& f) {
             f.extensionLength = 5;
             // Five extension bytes are read, and the state is still consumed to its end.
             f.extension = {1, 2, 3, 4, 5};
         },
         nullptr, kThrough, [](Tarnvale&) { return true; }},
        {"negative extension length", [](StateFields& f) { f.extensionLength = -3; }, nullptr, kThrough,
         [](Tarnvale&) { return true; }},
        {"extension longer than the chunk",
         [](StateFields& f) {
             f.extensionLength = 100;
             // The declared length of 100 reaches past the 5 bytes present, so the read fails.
             f.extension = {1, 2, 3, 4, 5};
         },
         nullptr, -1, [](Tarnvale&) { return true; }},
    };
    // One reader serves every case. A refused state must leave what the reader held unchanged, and
    // an accepted one becomes the starting point for the next case.
    Engine reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StateFields f = base;
        if (c.change)
            c.change(f);
        StateChunk bytes = WriteState(f);
        if (c.patch)
            c.patch(bytes);
        const auto before = Bytes(StateOf(reader.Plug()));
        const int pos = reader->UnserializeState(bytes, 0);
        // A refused read returns -1; any other must return the full size.
        EXPECT_EQ(pos, c.result == kThrough ? bytes.Size() : -1);
        if (pos < 0) {
            EXPECT_EQ(Bytes(StateOf(reader.Plug())), before) << "a refused state changed the engine";
        }
        EXPECT_TRUE(ReadValuesAreValid(reader.Plug()));
        EXPECT_TRUE(c.check(reader.Plug()));
    }
}

// Host-visible chunk calls, through the library's own entry point.
class HostChunks : public ::testing::Test {
protected:
    // Loads the built library from the path in the environment and opens it at 44.1 kHz with
    // 256-frame blocks; tests that render or process call Resume themselves.
    void SetUp() override
    {
        const char* path = std::getenv("TARNVALE_PLUGIN");
        ASSERT_NE(path, nullptr);
        ASSERT_TRUE(host.Load(path)) << host.Error();
        host.Open();
        host.SetSampleRate(44100);
        host.SetBlockSize(256);
    }
    tv::test::TestHost host;
};

TEST_F(HostChunks, ProgramChunkNameAndOldBankHeaders)
{
    host.SetProgram(2);
    // Program 2 is named before its chunk is taken, so the chunk carries that name at its end.
    host.Dispatch(vst::kSetProgramName, 0, 0, const_cast<char*>("Kept"));
    std::vector<std::uint8_t> program = host.GetChunk(true);
    ASSERT_GT(program.size(), 12u);

    // The trailing name renames the current program; without it the name stays.
    host.SetProgram(3);
    EXPECT_EQ(host.SetChunk(program, true), 1);
    EXPECT_EQ(host.ProgramName(), "Kept");
    // Dropping the last 8 bytes, the length and the four letters of Kept, leaves a chunk with no
    // name, which must leave program 4's name alone.
    std::vector<std::uint8_t> unnamed(program.begin(), program.end() - 8); // int32 length + "Kept"
    host.SetProgram(4);
    const std::string before = host.ProgramName();
    EXPECT_EQ(host.SetChunk(unnamed, true), 1);
    EXPECT_EQ(host.ProgramName(), before);

    // A bank request whose header is older reads one program state.
    std::vector<std::uint8_t> oldHeader = program;
    // With header bytes 4 to 7 rewritten, a bank request reads the chunk as a single program
    // state, so program 5 takes the state and the name Kept.
    oldHeader[4] = 0xFF;
    oldHeader[5] = 0xFF;
    oldHeader[6] = 0;
    oldHeader[7] = 0;
    host.SetProgram(5);
    EXPECT_EQ(host.SetChunk(oldHeader, false), 1);
    EXPECT_EQ(host.ProgramName(), "Kept");

    // A cut chunk fails the request.
    std::vector<std::uint8_t> cut(program.begin(), program.begin() + static_cast<long>(program.size() / 2));
    // Half a program chunk and a third of a bank both return 0.
    EXPECT_EQ(host.SetChunk(cut, true), 0);
    std::vector<std::uint8_t> bank = host.GetChunk(false);
    bank.resize(bank.size() / 3);
    EXPECT_EQ(host.SetChunk(bank, false), 0);
}

// A program chunk cut short is refused and changes nothing: neither the live
// engine nor the program it would have been stored into.
TEST_F(HostChunks, ARefusedProgramChunkChangesNothing)
{
    host.Resume();
    host.SetProgram(1);
    const std::vector<std::uint8_t> other = host.GetChunk(true);
    host.SetProgram(3);
    const std::vector<std::uint8_t> live = host.GetChunk(true);
    ASSERT_GT(other.size(), 200u);
    // The first 200 bytes of program 1's chunk, which must be refused.
    const std::vector<std::uint8_t> cut(other.begin(), other.begin() + 200);
    EXPECT_EQ(host.SetChunk(cut, true), 0);
    EXPECT_EQ(host.GetChunk(true), live);
    // A program change stores the live engine into program 3 and comes back
    // to the same.
    host.SetProgram(4);
    // Switching to 4 stores the live engine into program 3 and switching back loads it, so the
    // refused chunk must not have reached program 3 either.
    host.SetProgram(3);
    EXPECT_EQ(host.GetChunk(true), live);
}

// Controller numbers and learn entries outside their ranges come back as
// they were stored, and do nothing.
TEST_F(HostChunks, OutOfRangeControllersAndLearnEntriesComeBackAsStored)
{
    host.Resume();
    tv::test::StateFields f;
    // All host parameters are 0; controllers 0 and 1 and learn entries 3 and 4 are set outside
    // their ranges.
    f.host = std::vector<double>(kNumHostParams, 0.0);
    f.controllers[0] = 120;
    f.controllers[1] = -7;
    f.learn = true;
    f.learnMap[3] = 300;
    f.learnMap[4] = -2;
    StateChunk state;
    // A chunk header and the state, with no name after it.
    state.PutChunkHeader();
    state.PutChunk(tv::test::WriteState(f));
    const std::vector<std::uint8_t> bytes(state.GetBytes(), state.GetBytes() + state.Size());
    ASSERT_EQ(host.SetChunk(bytes, true), 1);
    std::vector<std::uint8_t> back = host.GetChunk(true);
    back.resize(bytes.size()); // without the trailing name
    EXPECT_EQ(back, bytes);
    // Inert: controller 3 changes no parameter, CC 120 is all notes off only.
    const std::vector<float> before = {host.GetParameter(0), host.GetParameter(291)};
    host.SendMidi({{0, {0xB0, 3, 99}}, {1, {0xB0, 4, 99}}});
    host.Process(256);
    EXPECT_EQ(host.GetParameter(0), before[0]);
    EXPECT_EQ(host.GetParameter(291), before[1]);
}

// A program chunk as a host keeps it: chunk header, state, and the name when given.
std::vector<std::uint8_t> ProgramChunk(const StateChunk& state, const std::vector<std::uint8_t>& tail = {})
{
    // Builds the chunk header and state in a StateChunk, then appends tail as raw bytes, so a tail
    // can be any bytes at all.
    StateChunk c;
    c.PutChunkHeader();
    c.PutBytes(state.GetBytes(), state.Size());
    std::vector<std::uint8_t> bytes = Bytes(c);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

std::vector<std::uint8_t> NameBytes(const std::string& name)
{
    // A name encoded as the chunk writes names, for use as a program chunk's tail.
    StateChunk c;
    c.PutString(name);
    return Bytes(c);
}

TEST_F(HostChunks, ProgramChunksThatCannotBeRightChangeNothing)
{
    host.SetProgram(6);
    const auto bank = host.GetChunk(false);
    const auto program = host.GetChunk(true);
    const std::string name = host.ProgramName();
    // True when the bank, the program chunk and the program name all match what they were at the
    // start.
    const auto unchanged = [&] {
        return host.GetChunk(false) == bank && host.GetChunk(true) == program && host.ProgramName() == name;
    };

    // Random bytes, bare and behind a chunk header.
    std::uint32_t seed = 12345;
    // A fixed-seed linear congruential generator, so the noise is the same on every run; each step
    // yields the top byte of the state.
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(seed >> 24);
    };
    for (int round = 0; round < 20; ++round) {
        std::vector<std::uint8_t> noise(3000);
        for (std::uint8_t& b : noise)
            b = next();
        // Odd rounds overwrite the first eight bytes with a chunk header, so both bare noise and
        // noise behind a header are tried.
        if (round % 2) {
            const std::uint8_t header[] = {0x74, 0x66, 0x66, 0x70, 0, 0, 1, 0};
            std::copy(std::begin(header), std::end(header), noise.begin());
        }
        ASSERT_EQ(host.SetChunk(noise, true), 0) << round;
        ASSERT_TRUE(unchanged()) << round;
    }

    // A sound state followed by bytes that are not a name.
    Engine e;
    e->InitProgram();
    e->SetModuleType(0, kTypeLadder, false, true);
    const StateChunk state = StateOf(e.Plug());
    // A proper name followed by one extra zero byte.
    std::vector<std::uint8_t> nameAndMore = NameBytes("Named");
    nameAndMore.push_back(0);
    const std::vector<std::uint8_t> tails[] = {
        nameAndMore,        // a name, then a byte more
        {1, 2, 3},          // too short for a length
        {20, 0, 0, 0, 'a'}, // a length that reaches past the end
    };
    for (const auto& tail : tails) {
        EXPECT_EQ(host.SetChunk(ProgramChunk(state, tail), true), 0) << tail.size();
        EXPECT_TRUE(unchanged()) << tail.size();
    }
    // The same state with its name, or with nothing after it, is taken.
    EXPECT_EQ(host.SetChunk(ProgramChunk(state, NameBytes("Named")), true), 1);
    EXPECT_EQ(host.ProgramName(), "Named");
    EXPECT_EQ(host.SetChunk(ProgramChunk(state), true), 1);
    EXPECT_EQ(host.ProgramName(), "Named");
}

// Hosts of one vendor hand a bank where a program was asked for: under their
// vendor string a program chunk that cannot be read is read again as a bank.
// That read is held to the rules of every other: only a bank that reads whole,
// to the chunk's last byte, is taken; a refused chunk changes nothing (a
// program's bytes and what follows them may pass for a short bank of
// uninitialised programs).
TEST(HostChunksOfTheBankQuirk, OnlyAWholeBankIsTakenAndARefusedChunkChangesNothing)
{
    tv::test::TestHost host;
    // The vendor string is set before the library is loaded; under it, a program chunk that cannot
    // be read is tried again as a bank.
    host.SetVendorString("Native Instruments");
    const char* path = std::getenv("TARNVALE_PLUGIN");
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(host.Load(path)) << host.Error();
    host.Open();
    host.SetSampleRate(44100);
    host.SetBlockSize(256);
    host.SetProgram(6);
    const auto bank = host.GetChunk(false);
    const auto program = host.GetChunk(true);
    // Collects every program's name, so any program touched by a partial bank read would show.
    const auto names = [&host] {
        std::vector<std::string> n;
        for (int i = 0; i < host.NumPrograms(); ++i)
            n.push_back(host.ProgramNameIndexed(i));
        return n;
    };
    const std::vector<std::string> before = names();
    const auto unchanged = [&] {
        return host.GetChunk(false) == bank && host.GetChunk(true) == program && names() == before;
    };
    // Returns a copy of bytes with tail appended.
    const auto with = [](std::vector<std::uint8_t> bytes, const std::vector<std::uint8_t>& tail) {
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    // Another instance's bank.
    tv::test::Engine other;
    // Program 0 of another engine is renamed, so taking its bank shows in program 0's name.
    other->GetPreset(0)->SetName("From Elsewhere");
    const std::vector<std::uint8_t> otherBank = GetChunk(other, false);
    ASSERT_FALSE(otherBank.empty());
    std::uint32_t seed = 39;
    // A second fixed-seed generator; seed >> 8 gives 24-bit values for lengths and fills.
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };

    // Program chunks with junk after them, and banks that do not end where
    // their last program does, asked for as a program and as a bank.
    struct Case {
        std::string what;
        std::vector<std::uint8_t> bytes;
        bool program;
    };
    // None of these reads whole to the chunk's last byte, so every one must return 0.
    std::vector<Case> cases = {
        {"4 zero bytes", with(program, std::vector<std::uint8_t>(4, 0)), true},
        {"3000 zero bytes", with(program, std::vector<std::uint8_t>(3000, 0)), true},
        {"the program twice", with(program, program), true},
        {"a bank behind the program", with(program, otherBank), true},
        {"a bank and a byte", with(otherBank, {0}), true},
        {"a bank and a byte, as a bank", with(otherBank, {0}), false},
        {"no header, 100 zero bytes", with({program.begin() + 8, program.end()}, std::vector<std::uint8_t>(100, 0)),
         true},
    };
    for (int round = 0; round < 120; ++round) {
        // Each random tail is 1 to 4000 bytes of zeros, 0xFF or random bytes, as fill is 0, 1 or
        // 2.
        std::vector<std::uint8_t> tail(1 + next() % 4000);
        const std::uint32_t fill = next() % 3;
        for (std::uint8_t& b : tail)
            b = fill == 0 ? 0 : fill == 1 ? 0xFF : static_cast<std::uint8_t>(next());
        cases.push_back({"random tail " + std::to_string(round), with(program, tail), true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The assert stops at the first case that changes anything, so every later case starts
        // from the same engine.
        EXPECT_EQ(host.SetChunk(c.bytes, c.program), 0);
        ASSERT_TRUE(unchanged());
    }

    // A whole bank handed for a program is taken as the bank.
    EXPECT_EQ(host.SetChunk(otherBank, true), 1);
    EXPECT_EQ(host.ProgramNameIndexed(0), "From Elsewhere");
}

TEST_F(HostChunks, WaveTableWordsPlayAsStoredAndAbsurdOnesAreRefused)
{
    // One table: a cosine of amplitude 0.5 at harmonic 3 and a sine of
    // amplitude 0.2 at harmonic 1, written straight into the stored layout.
    constexpr int kWavetable = 26;
    std::vector<double> words(2048, 0.0);
    // Words come in pairs per bin, the cosine at the even index and the sine at the odd one, each
    // worth half the amplitude. So 0.25 gives the cosine amplitude 0.5, and the sine word -0.1
    // gives amplitude 0.2.
    words[2 * tv::test::BinPositions()[3]] = 0.25;
    words[2 * tv::test::BinPositions()[1] + 1] = -0.1;
    // Builds a program state around the given words in a separate engine, with slot 0 a master
    // wave table.
    const auto stateWith = [](const std::vector<double>& w) {
        Engine e;
        e->InitProgram();
        e->SetModuleType(0, kWavetable, true, true);
        SlotFileData& f = e->Descriptor(0).fileData;
        f.words = w;
        f.wordCount = static_cast<int>(w.size());
        SetPlain(e, 0, 0.0); // the load parameter recounts the tables
        // Routing slot 0 to the outputs makes the table heard through the host.
        e->RouteSlotToOutputs(0);
        return StateOf(e.Plug());
    };
    ASSERT_EQ(host.SetChunk(ProgramChunk(stateWith(words), NameBytes("Table")), true), 1);

    host.Resume();
    host.SendMidi({{0, {0x90, 45, 100}}}); // 110 Hz
    const auto out = host.Render(22050);
    // The first 4410 frames, 0.1 s, are skipped, so the level is measured on the steady tone.
    const std::span<const float> left(out[0].data() + 4410, out[0].size() - 4410);
    // 110 Hz at 44.1 kHz keeps h = ceil(2^26 / increment) = 201 harmonics,
    // each softened by 1 - k^2 / h^2; Volume is 0.5.
    const double increment = std::trunc(110.0 * 134217728.0 / 44100.0);
    const double h = std::ceil(67108864.0 / increment);
    const auto level = [&](double hz) { return tv::test::GoertzelMagnitude(left, 44100.0, hz); };
    EXPECT_NEAR(level(330.0), 0.5 * (1.0 - 9.0 / (h * h)) * 0.5, 0.005);
    EXPECT_NEAR(level(110.0), 0.2 * (1.0 - 1.0 / (h * h)) * 0.5, 0.005);
    // No word was set for harmonic 2, so 220 Hz must stay near silence.
    EXPECT_LT(level(220.0), 0.005);
    host.SendMidi({{0, {0x80, 45, 0}}});
    host.Render(4410);

    const auto bank = host.GetChunk(false);
    // The same table with index 700 set to 1e300 must be refused, leaving the bank and the name
    // Table as they were.
    words[700] = 1e300;
    EXPECT_EQ(host.SetChunk(ProgramChunk(stateWith(words), NameBytes("Loud")), true), 0);
    EXPECT_EQ(host.GetChunk(false), bank);
    EXPECT_EQ(host.ProgramName(), "Table");
}

} // namespace
