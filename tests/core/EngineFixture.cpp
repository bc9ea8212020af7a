/*
 * Builds in-process plug-in objects for tests and drives them the way a host would. Engine owns
 * one Tarnvale and opens it through its effect dispatcher with a sample rate and block size. It
 * then resets the plug-in to an initialised program and, if asked, switches it on, after which
 * Process, Midi and Dispatch feed it buffers, MIDI messages and opcodes. The free helpers build on
 * Engine: GetChunk and SetChunk carry state chunks, the chunk makers prepare patches, and
 * SetPlain, PrepareVoicePatch, Block and VoiceHolding shape and inspect voices. TempFolder and
 * TempHome keep the files and environment variables the tests touch inside a temporary folder that
 * is removed afterwards.
 */
#include "tests/core/EngineFixture.h"

#include <chrono>
#include <thread>

#include <unistd.h>

#include "modules/ModuleRegistry.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/OscROMplerFace.h"

namespace tv::test {

const std::string& TestSettingsFile()
{
    // Function-local statics are made on the first call and destroyed at process exit, so every
    // plug-in in this process shares one settings file, and its folder is removed at exit.
    static const TempFolder folder;
    static const std::string file = (folder.Path() / "tarnvale.ini").string();
    return file;
}

std::unique_ptr<Tarnvale> NewPlugin(vst::HostCallback host, const std::string& settingsFile,
                                    const Tarnvale::EditorFactory& makeEditor)
{
    // Each plug-in object is given a newly constructed ModuleRegistry.
    return std::make_unique<Tarnvale>(host, ModuleRegistry(), settingsFile, makeEditor);
}

TempFolder::TempFolder()
{
    char tmpl[] = "/tmp/tarnvale-test-XXXXXX";
    // mkdtemp rewrites the six X characters in place and creates the folder, which is why tmpl
    // must be a writable array rather than a string literal.
    const char* dir = mkdtemp(tmpl);
    // If the folder cannot be made, the path falls back to /tmp itself, and the destructor then
    // leaves it alone.
    mPath = dir ? dir : "/tmp";
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps remove_all from throwing out of the destructor.
    std::error_code ec;
    if (mPath != "/tmp")
        std::filesystem::remove_all(mPath, ec);
}

TempHome::TempHome()
{
    // Records whether each variable existed, so the destructor can unset a variable that was
    // absent instead of setting it to an empty value.
    if (const char* h = std::getenv("HOME")) {
        mHadHome = true;
        mOldHome = h;
    }
    if (const char* d = std::getenv("XDG_DATA_HOME")) {
        mHadData = true;
        mOldData = d;
    }
    // The last argument 1 overwrites any value already set.
    setenv("HOME", Path().c_str(), 1);
    setenv("XDG_DATA_HOME", (Path() / ".local/share").c_str(), 1);
}

TempHome::~TempHome()
{
    if (mHadHome)
        setenv("HOME", mOldHome.c_str(), 1);
    else
        unsetenv("HOME");
    if (mHadData)
        setenv("XDG_DATA_HOME", mOldData.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

Engine::Engine(double sampleRate, int blockSize, bool activate, const Tarnvale::EditorFactory& makeEditor)
    : mPlug(NewPlugin(nullptr, TestSettingsFile(), makeEditor))
{
    mPlug->FillEmptyPresets(kNumPrograms);
    mPlug->HostHasEffect();
    Dispatch(vst::kOpen);
    // The sample rate travels in the dispatcher's float argument, while the block size travels in
    // its value argument.
    Dispatch(vst::kSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    Dispatch(vst::kSetBlockSize, 0, blockSize);
    // Tests start from an initialised program, whatever the bank holds.
    mPlug->InitProgram();
    // With activate false, the plug-in stays switched off until a test dispatches kMainsChanged
    // itself.
    if (activate)
        Dispatch(vst::kMainsChanged, 0, 1);
}

vst::intptr Engine::Dispatch(vst::int32 op, vst::int32 idx, vst::intptr value, void* ptr, float opt)
{
    // Every call goes through the effect record's dispatcher, the same entry point a host uses.
    vst::Effect* e = mPlug->GetEffect();
    return e->dispatcher(e, op, idx, value, ptr, opt);
}

int Engine::ProcessUntilProgramChanged(int n)
{
    const long before = mPlug->ProgramChangesDone();
    int calls = 0;
    // Loops until the program-change counter moves past the value read at the start, or for at
    // most 5000 calls; with the 1 ms sleep that is roughly five seconds plus processing time, and
    // 5000 is returned when no change came.
    for (; calls < 5000 && mPlug->ProgramChangesDone() == before; ++calls) {
        Process(n);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return calls;
}

void Engine::Process(int n)
{
    for (int c = 0; c < 2; ++c) {
        // Inputs only grow and keep their earlier contents, so samples a test wrote through In()
        // survive, and any newly added frames are zero.
        if (static_cast<int>(mIn[c].size()) < n)
            mIn[c].resize(static_cast<std::size_t>(n), 0.0);
        // Outputs are reset to exactly n zeroed frames on each call, so Out() shows only this
        // call's result.
        mOut[c].assign(static_cast<std::size_t>(n), 0.0);
    }
    double* in[2] = {mIn[0].data(), mIn[1].data()};
    double* out[2] = {mOut[0].data(), mOut[1].data()};
    vst::Effect* e = mPlug->GetEffect();
    // Two channels are passed to the double-precision process entry.
    e->processDoubleReplacing(e, in, out, n);
}

void Engine::Midi(int offset, int status, int d1, int d2)
{
    MidiMessage m;
    m.offset = offset;
    // The casts keep only the low 8 bits, so 256 becomes 0 and 300 becomes 44.
    m.status = static_cast<std::uint8_t>(status);
    m.data1 = static_cast<std::uint8_t>(d1);
    m.data2 = static_cast<std::uint8_t>(d2);
    mPlug->ProcessMidiMsg(m);
}

std::vector<std::uint8_t> GetChunk(Engine& e, bool program)
{
    void* data = nullptr;
    // Index 1 asks for the current program and 0 for the bank; the return value is the size, and
    // data is pointed at the plug-in's buffer.
    const vst::intptr n = e.Dispatch(vst::kGetChunk, program ? 1 : 0, 0, &data);
    // A non-positive size or a null pointer yields an empty vector.
    if (n <= 0 || !data)
        return {};
    // Copies the n bytes out of the plug-in's buffer into a vector the caller owns.
    return std::vector<std::uint8_t>(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + n);
}

vst::intptr SetChunk(Engine& e, std::vector<std::uint8_t> bytes, bool program)
{
    // bytes is taken by value, so the buffer handed over lives through the whole dispatch and the
    // caller's vector is never modified.
    return e.Dispatch(vst::kSetChunk, program ? 1 : 0, static_cast<vst::intptr>(bytes.size()), bytes.data());
}

const HostLoads& HostLoadChunks()
{
    // Built once on first use; every later call returns the same chunks.
    static const HostLoads loads = [] {
        HostLoads l;
        Engine e;
        // Switches to program 9, whose index goes in the value argument, and takes its program
        // chunk.
        e.Dispatch(vst::kSetProgram, 0, 9);
        l.program = GetChunk(e, true);
        // Copying program 9 and pasting it over program 0 makes the bank chunk hold it as program
        // 0.
        e->CopyProgram();
        e.Dispatch(vst::kSetProgram, 0, 0);
        e->PasteProgram();
        l.bank = GetChunk(e, false);
        // A second engine with every preset marked uninitialised yields a bank of programs never
        // stored.
        Engine none;
        for (int i = 0; i < kNumPrograms; ++i)
            none->GetPreset(i)->initialized = false;
        l.unstored = GetChunk(none, false);
        return l;
    }();
    return loads;
}

std::vector<std::uint8_t> InitProgramChunk()
{
    Engine e;
    e->InitProgram();
    return GetChunk(e, true);
}

std::vector<std::uint8_t> SamplePlayerChunk(const std::string& path)
{
    Engine e;
    e->InitProgram();
    // Slot 0 becomes the ROMpler module, and its sample path is set by writing the descriptor's
    // path field directly.
    e->SetModuleType(0, kTypeOscROMpler, false, false);
    e->Descriptor(0).fileData.path = path;
    const SourceList& voice = e->VoiceSources();
    // Selector parameters hold a source's position in the voice source list, so each source is
    // looked up by its id and signal kind.
    const auto position = [&](std::int32_t id, int kind) { return voice.PositionOfId(id, kind); };
    SetPlain(e, ExtraParamIndex(0, OscROMplerFace::kPlayback), 1); // "Sample Drop"
    SetPlain(e, ExtraParamIndex(0, OscROMplerFace::kTrigger),
             position(SignalSource::FixedId(kGroupTriggers, kSignalGate, 2), kSignalGate)); // "Voice"
    // The left and right voice sums take audio outputs 0 and 1 of slot 0.
    SetPlain(e, kParamVoicesSumLeft, position(SignalSource::ModuleOutputId(0, kSignalAudio, 0), kSignalAudio));
    SetPlain(e, kParamVoicesSumRight, position(SignalSource::ModuleOutputId(0, kSignalAudio, 1), kSignalAudio));
    SetPlain(e, kParamVolume, 1.0);
    return GetChunk(e, true);
}

void SetPlain(Engine& e, int idx, double plain)
{
    // Converts the plain value with the extended parameter's ParamNormalized and sets it through
    // the editor's setter, the same path a knob move takes.
    e->SetParamFromEditor(idx, e->GetParamEx(idx)->ParamNormalized(plain));
}

void PrepareVoicePatch(Engine& e, int voicesEntry)
{
    // Every slot is emptied first, so no module of the current program remains.
    for (int s = 0; s < kNumSlots; ++s)
        e->SetModuleType(s, kTypeEmpty, false, false);
    // The loop bound is inclusive: kParamVoices through kParamCustomTuning are all reset to their
    // default normalized values.
    for (int i = kParamVoices; i <= kParamCustomTuning; ++i)
        e->SetParamFromEditor(i, e->GetParam(i)->GetDefaultNormalized());
    SetPlain(e, kParamPortaLegato, 0);
    e->SetModuleType(0, kTypeOscillator, false, true);
    // Voices is set last, after slot 0 holds an oscillator.
    SetPlain(e, kParamVoices, voicesEntry);
}

void Block(Engine& e, int blocks)
{
    for (int b = 0; b < blocks; ++b)
        e.Process(44);
}

int VoiceHolding(Engine& e, int key)
{
    // Only the first ActiveVoiceCount voices are searched, and the lowest matching index wins.
    for (int v = 0; v < e->ActiveVoiceCount(); ++v)
        if (e->Voice(v).key == key && e->Voice(v).gate)
            return v;
    return -1;
}

} // namespace tv::test
