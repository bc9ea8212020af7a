// The program state: round trips through the host's chunks, the older layouts,
// and broken or cut chunks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "core/EngineFixture.h"
#include "core/StateTestUtil.h"
#include "tests/host/TestHost.h"

namespace {

using tv::test::Bytes;
using tv::test::Engine;
using tv::test::HostValues;
using tv::test::StateFields;
using tv::test::StateOf;
using tv::test::WriteState;

constexpr int kOscillator = 1;
constexpr int kLadder = 3;
constexpr int kEnvelope = 37;
constexpr int kSamplePlayer = 52;

std::vector<std::uint8_t> GetChunk(Engine& e, bool program)
{
    void* data = nullptr;
    const vst::intptr n = e.Dispatch(vst::kGetChunk, program ? 1 : 0, 0, &data);
    if (n <= 0 || !data)
        return {};
    return std::vector<std::uint8_t>(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + n);
}

vst::intptr SetChunk(Engine& e, std::vector<std::uint8_t> bytes, bool program)
{
    return e.Dispatch(vst::kSetChunk, program ? 1 : 0, static_cast<vst::intptr>(bytes.size()), bytes.data());
}

void SetOwn(Tarnvale& plug, int idx, double plain)
{
    IParameter* p = plug.GetParamEx(idx);
    plug.SetParamFromEditor(idx, p->ParamNormalized(plain));
}

// An engine with a bit of everything the state holds.
void MakeRichPatch(Tarnvale& plug)
{
    plug.InitProgram();
    plug.SetModuleType(0, kOscillator, false, false);
    plug.SetModuleType(1, kLadder, false, false);
    plug.SetModuleType(2, kEnvelope, true, false);
    plug.SetModuleType(5, kSamplePlayer, false, false);
    plug.Descriptor(5).fileData.path = "samples/piano.wav";
    plug.MoveSlot(0, 4);
    SetOwn(plug, kParamVolume, 0.75);
    SetOwn(plug, kParamVoices, 3);
    SetOwn(plug, 1 * 16 + 1, 0.3); // ladder cutoff
    SetOwn(plug, kParamPortaLegato, 1);
    SetOwn(plug, kParamMasterOutLeft, 3);
    std::strcpy(plug.GetTuning().name, "Test Scale");
    for (int n = 0; n < 128; ++n)
        plug.GetTuning().customTable[n] = n * 127;
    plug.SetMidiSourceController(0, 2);
    plug.SetMidiSourceController(15, 119);
    plug.SetMidiLearnEntry(7, kParamVolume);
    plug.SetMidiLearnEntry(74, 17);
}

bool PanelOrderIsAPermutation(Tarnvale& plug)
{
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
    for (int version : {600, 900, 901, 1204}) {
        SCOPED_TRACE(version);
        const bool hasMaster = version >= 900;
        Engine e;
        Tarnvale& plug = e.Plug();
        plug.InitProgram();
        plug.SetModuleType(0, kOscillator, hasMaster, false);
        StateFields f;
        f.version = version;
        f.types[0] = kOscillator;
        f.masters[0] = hasMaster ? 1 : 0;
        f.host = HostValues(plug);
        f.host[kParamVolume] = 0.25;
        f.legato = 1.0;
        f.outLeft = 3.0;
        f.outRight = 4.0;
        const StateChunk fixture = WriteState(f);

        Engine fresh;
        Tarnvale& q = fresh.Plug();
        ASSERT_EQ(q.UnserializeState(fixture, 0), fixture.Size());
        EXPECT_EQ(q.StateVersion(), version);
        EXPECT_EQ(q.Descriptor(0).type, kOscillator);
        EXPECT_EQ(q.Descriptor(0).master, hasMaster ? 1 : 0);
        EXPECT_EQ(q.GetParam(kParamVolume)->Value(), 0.25);
        EXPECT_EQ(q.GetParamEx(kParamPortaLegato)->Value(), version >= 901 ? 1.0 : 0.0);
        EXPECT_EQ(q.GetParamEx(kParamMasterOutLeft)->Value(), hasMaster ? 3.0 : 1.0);
        EXPECT_EQ(q.GetParamEx(kParamMasterOutRight)->Value(), hasMaster ? 4.0 : 2.0);
        EXPECT_EQ(Bytes(StateOf(q)), Bytes(fixture));

        // Capturing lifts the state to the current layout.
        q.ModifyCurrentPreset();
        const StateChunk lifted = StateOf(q);
        std::int32_t written = 0;
        lifted.GetInt32(&written, 0);
        EXPECT_EQ(written, 1204);
        StateFields g = f;
        g.version = 1204;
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
    source->SetModuleType(0, kOscillator, false, false);
    StateFields f;
    f.version = 600;
    f.types[0] = kOscillator;
    f.host = HostValues(source.Plug());
    const StateChunk old = WriteState(f);

    struct Edit {
        const char* what;
        std::function<void(Tarnvale&)> apply;
        std::function<bool(Tarnvale&)> kept;
        bool lifts;
    };
    const Edit edits[] = {
        {"master flag", [](Tarnvale& p) { p.SetModuleType(0, kOscillator, true, true); },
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
        const StateChunk saved = StateOf(e.Plug());
        std::int32_t version = 0;
        saved.GetInt32(&version, 0);
        EXPECT_EQ(version, edit.lifts ? 1204 : 600);
        Engine reader;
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

    Engine reader;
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
    b->GetPreset(10)->initialized = false;
    b->GetPreset(10)->chunk.reset();
    const auto before = GetChunk(b, false);
    const auto live = GetChunk(b, true);
    const std::vector<std::uint8_t> cut(bank.begin(), bank.begin() + static_cast<long>(at + 100));
    EXPECT_EQ(SetChunk(b, cut, false), 0);
    EXPECT_EQ(GetChunk(b, true), live) << "the live engine changed";
    EXPECT_EQ(GetChunk(b, false), before) << "a program changed";
    EXPECT_FALSE(b->GetPreset(10)->initialized);
}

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
    plug.SetModuleType(5, kSamplePlayer, false, false);
    StateFields base;
    base.types[5] = kSamplePlayer;
    base.filePath = "a.wav";
    base.host = HostValues(plug);
    constexpr int kThrough = 1, kAny = 2;
    // Slot 5's path length: version, five slots of type and master byte, then its own.
    constexpr int kPathLengthAt = 4 + 5 * 5 + 5;

    struct Case {
        const char* what;
        std::function<void(StateFields&)> change;
        std::function<void(StateChunk&)> patch;
        int result; // kThrough, -1, or kAny
        std::function<bool(Tarnvale&)> check;
    };
    const Case cases[] = {
        {"panel order with a repeat", [](StateFields& f) { f.order[3] = 2; }, nullptr, kThrough,
         [](Tarnvale& p) { return p.PanelOrder(3) == 3 && p.PanelOrder(2) == 2; }},
        {"panel order outside 0..17", [](StateFields& f) { f.order[0] = 18; }, nullptr, kThrough,
         [](Tarnvale& p) { return p.PanelOrder(0) == 0; }},
        {"file word count beyond the chunk", [](StateFields& f) { f.fileCount = 0x7FFFFFFF; }, nullptr, -1,
         [](Tarnvale& p) { return p.Descriptor(5).fileData.words.empty(); }},
        {"negative file word count", [](StateFields& f) { f.fileCount = -5; }, nullptr, kThrough,
         [](Tarnvale& p) {
             return p.Descriptor(5).fileData.words.empty() && p.Descriptor(5).fileData.path == "a.wav";
         }},
        {"path length beyond the chunk", nullptr, [](StateChunk& c) { PutInt32At(c, kPathLengthAt, 0x40000000); }, -1,
         [](Tarnvale&) { return true; }},
        {"negative path length", nullptr, [](StateChunk& c) { PutInt32At(c, kPathLengthAt, -1); }, kAny,
         [](Tarnvale&) { return true; }},
        {"type id outside 0..55", [](StateFields& f) { f.types[7] = 99; }, nullptr, kThrough,
         [](Tarnvale& p) { return p.Descriptor(7).type == 0; }},
        {"controllers and learn entries out of range are kept as stored",
         [](StateFields& f) {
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
             f.tuningName = std::string(256, 'A');
         },
         nullptr, kThrough, [](Tarnvale& p) { return std::strlen(p.GetTuning().name) == 255; }},
        {"extension of 5 bytes",
         [](StateFields& f) {
             f.extensionLength = 5;
             f.extension = {1, 2, 3, 4, 5};
         },
         nullptr, kThrough, [](Tarnvale&) { return true; }},
        {"negative extension length", [](StateFields& f) { f.extensionLength = -3; }, nullptr, kThrough,
         [](Tarnvale&) { return true; }},
        {"extension longer than the chunk",
         [](StateFields& f) {
             f.extensionLength = 100;
             f.extension = {1, 2, 3, 4, 5};
         },
         nullptr, -1, [](Tarnvale&) { return true; }},
    };
    Engine reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StateFields f = base;
        if (c.change)
            c.change(f);
        StateChunk bytes = WriteState(f);
        if (c.patch)
            c.patch(bytes);
        const int pos = reader->UnserializeState(bytes, 0);
        if (c.result != kAny) {
            EXPECT_EQ(pos, c.result == kThrough ? bytes.Size() : -1);
        }
        EXPECT_TRUE(ReadValuesAreValid(reader.Plug()));
        EXPECT_TRUE(c.check(reader.Plug()));
    }
}

// Host-visible chunk calls, through the library's own entry point.
class HostChunks : public ::testing::Test {
protected:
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
    host.Dispatch(vst::kSetProgramName, 0, 0, const_cast<char*>("Kept"));
    std::vector<std::uint8_t> program = host.GetChunk(true);
    ASSERT_GT(program.size(), 12u);

    // The trailing name renames the current program; without it the name stays.
    host.SetProgram(3);
    EXPECT_EQ(host.SetChunk(program, true), 1);
    EXPECT_EQ(host.ProgramName(), "Kept");
    std::vector<std::uint8_t> unnamed(program.begin(), program.end() - 8); // int32 length + "Kept"
    host.SetProgram(4);
    const std::string before = host.ProgramName();
    EXPECT_EQ(host.SetChunk(unnamed, true), 1);
    EXPECT_EQ(host.ProgramName(), before);

    // A bank request whose header is older reads one program state.
    std::vector<std::uint8_t> oldHeader = program;
    oldHeader[4] = 0xFF;
    oldHeader[5] = 0xFF;
    oldHeader[6] = 0;
    oldHeader[7] = 0;
    host.SetProgram(5);
    EXPECT_EQ(host.SetChunk(oldHeader, false), 1);
    EXPECT_EQ(host.ProgramName(), "Kept");

    // A cut chunk fails the request.
    std::vector<std::uint8_t> cut(program.begin(), program.begin() + static_cast<long>(program.size() / 2));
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
    const std::vector<std::uint8_t> cut(other.begin(), other.begin() + 200);
    EXPECT_EQ(host.SetChunk(cut, true), 0);
    EXPECT_EQ(host.GetChunk(true), live);
    // A program change stores the live engine into program 3 and comes back
    // to the same.
    host.SetProgram(4);
    host.SetProgram(3);
    EXPECT_EQ(host.GetChunk(true), live);
}

// Controller numbers and learn entries outside their ranges come back as
// they were stored, and do nothing.
TEST_F(HostChunks, OutOfRangeControllersAndLearnEntriesComeBackAsStored)
{
    host.Resume();
    tv::test::StateFields f;
    f.host = std::vector<double>(kNumHostParams, 0.0);
    f.controllers[0] = 120;
    f.controllers[1] = -7;
    f.learn = true;
    f.learnMap[3] = 300;
    f.learnMap[4] = -2;
    StateChunk state;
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

} // namespace
