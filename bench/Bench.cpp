// tarnvale-bench: the cost of each module type per instance and sample, the
// real-time factor of a 64-voice patch at 48 kHz, and the sections the other
// files of bench/ register.
//
// Usage: tarnvale-bench [seconds] [section...]   (audio seconds rendered per
// measurement, default 4; sections whose name contains one of the words, all
// by default)
#include "bench/Bench.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Module.h"
#include "core/PolyVoice.h"
#include "core/RunBinder.h"
#include "core/Tarnvale.h"
#include "platform/Text.h"
#include "modules/ModuleRegistry.h"
#include "modules/faces/AmplifierFace.h"
#include "modules/faces/EnvelopeFace.h"
#include "modules/faces/LadderK35Face.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using namespace bench;

// A slot whose voice instances are plain modules with outputs of every kind
// and fixed values, so that the measured module reads connected inputs.
constexpr int kFeederSlot = 17;

// One registered section: order sorts the run, name is what the command-line words are matched
// against, and fn prints its figures.
struct Section {
    int order;
    const char* name;
    BenchFn fn;
};

// A function-local static, so registrations made from static initializers in any file find the
// vector already constructed, whatever order the files are initialized in.
std::vector<Section>& Sections()
{
    static std::vector<Section> sections;
    return sections;
}

// A type counts as present only when the registry returns an entry for it and that entry has a
// create function; a null entry also counts as absent.
bool Exists(int type)
{
    const ModuleTypeInfo* t = ModuleRegistry().Type(type);
    return t && t->create;
}

// Rebuilds the feeder slot's descriptor with one output of each kind and gives every voice a plain
// Module as its own instance there, with audio out 0.25 and gate out 1.0, so that inputs selected
// to it read those values.
void AddFeeder(Tarnvale& plug)
{
    ModuleDescriptor& d = plug.Descriptor(kFeederSlot);
    d.ResetDescription();
    d.type = kTypeVoltageProc;
    d.category = 0; // never run
    d.master = 0;
    d.audioOutputs = d.modOutputs = d.gateOutputs = d.syncOutputs = 1;
    d.BuildNames();
    for (int v = 0; v < kNumVoices; ++v) {
        PolyVoice& voice = plug.Voice(v);
        auto m = std::make_unique<Module>(&d, &voice, &plug);
        m->mAudioOut[0] = 0.25;
        m->mGateOut[0] = 1.0;
        voice.SetOwnModule(kFeederSlot, std::move(m));
    }
}

// types holds the placed types' names joined by " + "; realTimeFactor is audio seconds rendered
// per wall second.
struct PatchResult {
    std::string types;
    double realTimeFactor = 0.0;
    double nsPerVoiceSample = 0.0;
};

// Oscillator -> Ladder -> Amplifier, its level modulated by an Envelope on
// the Voice trigger, with whichever of these types exist; 64 notes held.
PatchResult PatchCost(double seconds)
{
    PatchResult r;
    std::unique_ptr<Tarnvale> plug = MakePlug();
    Tarnvale& p = *plug;
    const std::int32_t voiceTrigger = SignalSource::FixedId(kGroupTriggers, kSignalGate, 2);

    // The last stage that makes audio, so each later stage and the output routing read whatever
    // chain exists: 0 for the Oscillator alone, 1 after the Ladder, 3 after the Amplifier.
    int audioSlot = 0;
    p.SetModuleType(0, kTypeOscillator, false, false);
    r.types = ModuleRegistry().Name(kTypeOscillator);
    if (Exists(kTypeLadder)) {
        p.SetModuleType(1, kTypeLadder, false, false);
        Select(p, 1, LadderK35Face::kInput1, SignalSource::ModuleOutputId(audioSlot, kSignalAudio, 0), kSignalAudio);
        audioSlot = 1;
        r.types += std::string(" + ") + ModuleRegistry().Name(kTypeLadder);
    }
    if (Exists(kTypeEnvelope)) {
        p.SetModuleType(2, kTypeEnvelope, false, false);
        Select(p, 2, EnvelopeFace::kGateA, voiceTrigger, kSignalGate);
        r.types += std::string(" + ") + ModuleRegistry().Name(kTypeEnvelope);
    }
    if (Exists(kTypeAmplifier)) {
        p.SetModuleType(3, kTypeAmplifier, false, false);
        Select(p, 3, AmplifierFace::kInputA, SignalSource::ModuleOutputId(audioSlot, kSignalAudio, 0), kSignalAudio);
        // The level is modulated only when the Envelope exists; its depth parameter is addressed
        // as slot 3's block of kParamsPerSlot plus the face's offset.
        if (Exists(kTypeEnvelope)) {
            SetParam(p, 3 * kParamsPerSlot + AmplifierFace::kLevelDepthA, 1.0);
            Select(p, 3, AmplifierFace::kLevelModA, SignalSource::ModuleOutputId(2, kSignalMod, 0), kSignalMod);
        }
        audioSlot = 3;
        r.types += std::string(" + ") + ModuleRegistry().Name(kTypeAmplifier);
    }
    // Outputs are routed by panel position, so the position that shows audioSlot is looked up
    // rather than the slot itself.
    for (int position = 0; position < kNumSlots; ++position)
        if (p.PanelOrder(position) == audioSlot)
            p.RouteSlotToOutputs(position);
    SetParam(p, kParamVoices, 10.0); // 64 voices
    // One held key per voice, keys 36 to 99 at velocity 100, so all 64 voices sound.
    for (int key = 36; key < 36 + kNumVoices; ++key)
        p.NoteOn(key, 100);

    ProcessCall process(p.GetEffect(), kBlockSize);
    // With 4 seconds: 4 × 48000 = 192000 samples / 512 = 375 timed calls, after 375 / 10 + 1 = 38
    // untimed warm-up calls.
    const long calls = static_cast<long>(seconds * kRate) / kBlockSize;
    for (long i = 0; i < calls / 10 + 1; ++i)
        process();
    const Clock::time_point start = Clock::now();
    for (long i = 0; i < calls; ++i)
        process();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double audio = static_cast<double>(calls) * kBlockSize / kRate;
    r.realTimeFactor = audio / wall;
    // The wall time is spread over every sample of every voice: calls × 512 frames × 64 voices.
    r.nsPerVoiceSample = wall * 1e9 / (static_cast<double>(calls) * kBlockSize * kNumVoices);
    return r;
}

// Starts at type 1 and skips any type that Exists rejects; the four-voice run is measured only
// when the single run returned a positive cost, since InstanceCost returns 0 for a type that
// cannot bind runs.
void PrintTypeCosts(const BenchContext& c)
{
    std::printf("Cost per instance and sample at %s Hz, inputs connected; voice slot one sample at a time and,\n"
                "for types with a run version, in runs (each voice alone, and four voices side by side)\n",
                Fixed(kRate, 0).c_str());
    std::printf(
        "  id  type                 voice slot (64)  in runs (64)  in fours (64)  master slot (1)   ns/sample\n");
    for (int type = 1; type < kNumModuleTypes; ++type) {
        if (!Exists(type))
            continue;
        const double voice = InstanceCost(type, c.seconds, false);
        const double runs = InstanceCost(type, c.seconds, false, nullptr, 1);
        const double fours = runs > 0.0 ? InstanceCost(type, c.seconds, false, nullptr, 4) : 0.0;
        const double master = InstanceCost(type, c.seconds, true);
        // A zero run cost prints as "-" in the run columns.
        const auto runCost = [](double ns, int width) { return Pad(ns > 0.0 ? Fixed(ns, 2) : "-", width, true); };
        std::printf("  %s  %s%s%s%s%s\n", Pad(std::to_string(type), 2, true).c_str(),
                    Pad(ModuleRegistry().Name(type), 20).c_str(), Pad(Fixed(voice, 2), 16, true).c_str(),
                    runCost(runs, 14).c_str(), runCost(fours, 15).c_str(), Pad(Fixed(master, 2), 17, true).c_str());
    }
}
TV_BENCH_SECTION(10, "types", PrintTypeCosts);

void PrintPatchCost(const BenchContext& c)
{
    const PatchResult r = PatchCost(c.seconds);
    // Nanoseconds per sample × 48000 samples a second gives one voice's nanoseconds of work per
    // second; × 1e-9 turns that into a share of one core, × 100 into percent. For example, 100 ns
    // gives 0.48 %.
    const double share = r.nsPerVoiceSample * kRate * 1e-9 * 100.0;
    std::printf("64-voice patch at %s Hz: %s\n", Fixed(kRate, 0).c_str(), r.types.c_str());
    std::printf("  real-time factor   %s x\n", Fixed(r.realTimeFactor, 1).c_str());
    std::printf("  cost per voice     %s ns per sample (%s %% of one core)\n", Fixed(r.nsPerVoiceSample, 1).c_str(),
                Fixed(share, 3).c_str());
}
TV_BENCH_SECTION(20, "patch", PrintPatchCost);

} // namespace

// Called from the static initializers that TV_BENCH_SECTION expands to; the true it returns is
// only there to initialize the macro's static bool.
bool RegisterBenchSection(int order, const char* name, BenchFn fn)
{
    Sections().push_back({order, name, fn});
    return true;
}

namespace bench {

// Setting the value alone does not make the plug react; OnParamChange runs its change handling for
// that index.
void SetParam(Tarnvale& plug, int index, double plain)
{
    plug.GetParamEx(index)->Set(plain);
    plug.OnParamChange(index);
}

// The selector parameter takes the source's position in the voice source list as its value; when
// PositionOfId gives 0 or less, the selector is left as it was.
void Select(Tarnvale& plug, int slot, int selector, std::int32_t sourceId, int kind)
{
    const int position = plug.VoiceSources().PositionOfId(sourceId, kind);
    if (position > 0)
        SetParam(plug, plug.Descriptor(slot).PortParamIndex(selector), position);
}

double InstanceCost(int type, double seconds, bool master, void (*setUp)(Tarnvale&, int slot), int runs)
{
    std::unique_ptr<Tarnvale> plug = MakePlug();
    AddFeeder(*plug);
    plug->SetModuleType(0, type, false, false);
    SetParam(*plug, kParamVoices, 10.0); // 64 voices take every parameter change

    const ModuleDescriptor& d = plug->Descriptor(0);
    // Every input of slot 0 is pointed at the feeder's first output of the same kind, and inputs
    // that take audio or mod read its audio output.
    for (int kind : {kSignalAudio, kSignalMod, kSignalGate, kSignalAudioOrMod, kSignalSync}) {
        const int outKind = kind == kSignalAudioOrMod ? kSignalAudio : kind;
        for (int selector : d.GetPortParams(kind))
            Select(*plug, 0, selector, SignalSource::ModuleOutputId(kFeederSlot, outKind, 0), kind);
    }
    if (setUp)
        setUp(*plug, 0);

    std::vector<Module*> modules;
    if (master) {
        // The master instance with the same settings and inputs read as 0.
        plug->SetModuleType(0, type, true, false);
        if (setUp)
            setUp(*plug, 0);
        // In the master case only the single master instance is timed.
        modules.push_back(plug->MasterModule(0));
    } else {
        // Each voice instance gets a different key, its pitch stepping by 128 per key.
        for (int v = 0; v < kNumVoices; ++v) {
            PolyVoice& voice = plug->Voice(v);
            voice.key = 36 + v;
            voice.pitch = (36 + v) * 128;
            modules.push_back(voice.OwnModule(0));
        }
    }
    // The feeder's values hold through a run.
    for (Module* m : modules)
        if (runs) {
            Module* order[] = {m};
            RunBinder binder(order);
            binder.Begin(0);
            if (master || !m->BindRun(binder))
                return 0.0;
        }
    const int L = plug->ControlBlockLength();
    // Voice cases divide by 8 because each block runs 64 instances. With 4 seconds and, say, a
    // 64-sample control block: 192000 / 64 / 8 + 1 = 376 blocks.
    const long blocks = static_cast<long>(seconds * kRate) / L / static_cast<long>(master ? 1 : 8) + 1;
    const auto run = [&](long count) {
        for (long b = 0; b < count; ++b) {
            // Every module's control tick runs once per control block, before that block's audio.
            for (Module* m : modules)
                m->ControlTick(true);
            // Groups of four consecutive voice instances, in chunks of at most kMaxRun samples; j
            // + 3 < size drops any incomplete last group (64 makes 16 full ones), and continue
            // skips the single-instance path.
            if (runs == 4) {
                for (std::size_t j = 0; j + 3 < modules.size(); j += 4)
                    for (int k = 0; k < L; k += Module::kMaxRun)
                        modules[j]->ProcessRunQuad(*modules[j + 1], *modules[j + 2], *modules[j + 3],
                                                   std::min(L - k, Module::kMaxRun));
                continue;
            }
            for (Module* m : modules)
                if (runs)
                    for (int k = 0; k < L; k += Module::kMaxRun)
                        m->ProcessRun(std::min(L - k, Module::kMaxRun));
                else
                    for (int k = 0; k < L; ++k)
                        m->ProcessSample();
        }
    };
    run(blocks / 10 + 1); // warm-up
    const Clock::time_point start = Clock::now();
    run(blocks);
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    // Only the timed blocks count; the warm-up is excluded, and the cost is per instance and per
    // sample.
    return ns / (static_cast<double>(blocks) * L * static_cast<double>(modules.size()));
}

// Four zeroed buffers of frames samples: the first two are the inputs, the last two the outputs,
// and the pointer arrays are built once so each call reuses them.
ProcessCall::ProcessCall(vst::Effect* effect, int frames) : mEffect(effect), mFrames(frames)
{
    for (std::vector<double>& b : mBuffers)
        b.assign(static_cast<std::size_t>(frames), 0.0);
    for (int c = 0; c < 2; ++c) {
        mIn[c] = mBuffers[c].data();
        mOut[c] = mBuffers[2 + c].data();
    }
}

std::string Fixed(double v, int decimals)
{
    return text::Fixed(v, decimals);
}

// With left set, spaces go in front, so the text is right-aligned; text already at or past the
// width is returned as it is.
std::string Pad(std::string s, std::size_t width, bool left)
{
    while (s.size() < width)
        s = left ? " " + s : s + " ";
    return s;
}

} // namespace bench

int main(int argc, char** argv)
{
    BenchContext context;
    int first = 1;
    // The first argument is read as seconds only if it parses as a number; otherwise it is taken
    // as a section word and matching starts at argv[1].
    if (argc > 1 && text::ParseDouble(argv[1], &context.seconds)) {
        // The bound is written negated, so a NaN also fails it and exits with 2.
        if (!(context.seconds > 0.0 && context.seconds < 3600.0)) {
            std::fprintf(stderr, "usage: tarnvale-bench [seconds] [section...]\n");
            return 2;
        }
        first = 2;
    }
    std::vector<Section> sections = Sections();
    // Sorting a copy with stable_sort means sections of equal order keep the order they were
    // registered in.
    std::stable_sort(sections.begin(), sections.end(),
                     [](const Section& a, const Section& b) { return a.order < b.order; });
    for (const Section& s : sections) {
        // With no words every section runs; otherwise a section runs when any word is a substring
        // of its name, with case counting.
        bool wanted = first >= argc;
        for (int i = first; i < argc; ++i)
            wanted = wanted || std::strstr(s.name, argv[i]) != nullptr;
        if (!wanted)
            continue;
        std::printf("== %s\n", s.name);
        s.fn(context);
        std::printf("\n");
        // Flushing after each section makes its figures appear as soon as it finishes, before the
        // next measurement starts.
        std::fflush(stdout);
    }
    return 0;
}
