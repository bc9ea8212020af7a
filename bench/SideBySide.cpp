// tarnvale-bench section "sidebyside": the built plug-in against amsynth's
// VST on one subtractive patch, both loaded as a host loads them, interleaved
// block by block on one pinned core (48 kHz, 256 frames, float processing).
//
// The patch, per voice:
//   Tarnvale (a program chunk made here)      amsynth (parameters set below)
//   Oscillator 1: Saw                          osc1_waveform   triangle/saw at its saw end
//   Oscillator 2: Pulse, Fine +10/128,         osc2_waveform   square/pulse,
//     width 0.2 + LFO 0.3                        osc2_pulsewidth 0.2, osc2_detune up a little
//   LFO: sine, 2 Hz                            lfo_waveform sine, lfo_freq 2 Hz
//                                                (amsynth has no LFO to pulse
//                                                width: filter_mod_amount 0.1
//                                                keeps its LFO working)
//   Ladder LP 24, cutoff 0.45, resonance 0.3,  filter_type low pass, filter_slope 24 dB,
//     filter envelope depth 0.4                  filter_cutoff 0.45, filter_resonance 0.3,
//                                                filter_env_amount 0.7 (normalised)
//   Filter envelope A 0.05 D 0.4 S 0.3 R 0.3   filter_attack/decay/sustain/release alike
//   Amplitude envelope A 0.01 D 0.3 S 0.8      amp_attack/decay/sustain/release alike
//     R 0.3 into an Amplifier                    (normalised values)
//                                              osc_mix centre, reverb_wet 0,
//                                              distortion_crunch 0, amp_vel_sens 0
//
// Figures: nanoseconds per sample of each instance at 1 to 64 held notes, its
// cost per voice (the idle cost subtracted, over the notes), and the ratio
// Tarnvale / amsynth of whole-instance cost; then Tarnvale's idle cost with no
// note held at Voices 8 and 64. Each figure is the median of several rounds.
// TARNVALE_BENCH_PLUGIN=<library> measures another build of the plug-in.
#include "bench/Bench.h"
#include "bench/Stats.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Tarnvale.h"
#include "modules/faces/AmplifierFace.h"
#include "modules/faces/EnvelopeFace.h"
#include "modules/faces/LFOFace.h"
#include "modules/faces/LadderK35Face.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/OscillatorFace.h"
#include "tools/host/TestHost.h"

#ifndef TV_BENCH_PLUGIN
#define TV_BENCH_PLUGIN ""
#endif

namespace {

using namespace bench;
using tv::test::MidiMessage;
using tv::test::TestHost;

constexpr const char* kPeerPath = "/usr/lib/vst/amsynth_vst.so";
constexpr double kSideRate = 48000.0;
constexpr int kSideBlock = 256;
constexpr int kRounds = 7;
constexpr int kVoices8 = 3;   // Voices menu index of "8"
constexpr int kVoices64 = 10; // and of "64"

// amsynth's matched settings, normalised host values by parameter name.
struct PeerSetting {
    const char* name;
    float value;
};
const PeerSetting kPeerSettings[] = {
    {"osc1_waveform", 0.5f},      // 2: triangle / saw
    {"osc1_pulsewidth", 1.0f},    // at its saw end
    {"osc2_waveform", 0.25f},     // 1: pulse
    {"osc2_pulsewidth", 0.2f},    //
    {"osc2_detune", 0.52f},       // a few cents up
    {"osc2_range", 0.4f},         // x 1: same octave
    {"osc2_pitch", 0.5f},         // no transposition
    {"osc2_sync", 0.0f},          //
    {"osc_mix", 0.5f},            // equal mix
    {"osc_mix_mode", 0.0f},       // mix, no ring modulation
    {"lfo_waveform", 0.0f},       // sine
    {"lfo_freq", 0.2f},           // about 2 Hz
    {"freq_mod_amount", 0.7937f}, // 2 v^3 - 1 = 0: no vibrato
    {"filter_mod_amount", 0.55f}, // 0.1
    {"amp_mod_amount", 0.5f},     // 0: no tremolo
    {"filter_type", 0.0f},        // low pass
    {"filter_slope", 1.0f},       // 24 dB
    {"filter_cutoff", 0.45f},
    {"filter_resonance", 0.3f},
    {"filter_env_amount", 0.7f}, // +0.4 of its -1..1 range
    {"filter_kbd_track", 1.0f},
    {"filter_attack", 0.05f},
    {"filter_decay", 0.4f},
    {"filter_sustain", 0.3f},
    {"filter_release", 0.3f},
    {"amp_attack", 0.01f},
    {"amp_decay", 0.3f},
    {"amp_sustain", 0.8f},
    {"amp_release", 0.3f},
    {"amp_vel_sens", 0.0f},
    {"filter_vel_sens", 0.0f},
    {"reverb_wet", 0.0f},
    {"distortion_crunch", 0.0f},
    {"portamento_time", 0.0f},
    {"keyboard_mode", 0.0f}, // poly
    {"master_vol", 0.5f},
};

// The patch as a program chunk of the built plug-in, at a Voices menu index.
std::vector<std::uint8_t> PatchChunk(int voicesIndex)
{
    std::unique_ptr<Tarnvale> plug = MakePlug(kSideRate, kSideBlock);
    Tarnvale& p = *plug;
    const std::int32_t trigger = SignalSource::FixedId(kGroupTriggers, kSignalGate, 2);
    const auto out = [](int slot, int kind) { return SignalSource::ModuleOutputId(slot, kind, 0); };
    const auto set = [&](int slot, unsigned index, double value) {
        SetParam(p, slot * kParamsPerSlot + static_cast<int>(index), value);
    };
    enum { kSaw, kPulse, kLfo, kFilterEnv, kFilter, kAmpEnv, kAmp };

    p.SetModuleType(kSaw, kTypeOscillator, false, false);
    set(kSaw, OscillatorFace::kWave, 1); // Saw
    p.SetModuleType(kPulse, kTypeOscillator, false, false);
    set(kPulse, OscillatorFace::kWave, 2); // Pulse
    set(kPulse, OscillatorFace::kFine, 10);
    set(kPulse, OscillatorFace::kWidth, 0.2);
    set(kPulse, OscillatorFace::kWidthModDepth, 0.3);
    p.SetModuleType(kLfo, kTypeLFO, false, false);
    set(kLfo, LFOFace::kRate, 2.0);
    Select(p, kPulse, OscillatorFace::kWidthMod, out(kLfo, kSignalMod), kSignalMod);

    for (int env : {kFilterEnv, kAmpEnv}) {
        p.SetModuleType(env, kTypeEnvelope, false, false);
        Select(p, env, EnvelopeFace::kGateA, trigger, kSignalGate);
    }
    set(kFilterEnv, EnvelopeFace::kAttack, 0.05);
    set(kFilterEnv, EnvelopeFace::kDecay, 0.4);
    set(kFilterEnv, EnvelopeFace::kSustain, 0.3);
    set(kFilterEnv, EnvelopeFace::kRelease, 0.3);
    set(kAmpEnv, EnvelopeFace::kAttack, 0.01);
    set(kAmpEnv, EnvelopeFace::kDecay, 0.3);
    set(kAmpEnv, EnvelopeFace::kSustain, 0.8);
    set(kAmpEnv, EnvelopeFace::kRelease, 0.3);

    p.SetModuleType(kFilter, kTypeLadder, false, false);
    set(kFilter, LadderK35Face::kMode, 1); // LP 24
    set(kFilter, LadderK35Face::kCutoff, 0.45);
    set(kFilter, LadderK35Face::kResonance, 0.3);
    Select(p, kFilter, LadderK35Face::kInput1, out(kSaw, kSignalAudio), kSignalAudio);
    Select(p, kFilter, LadderK35Face::kInput2, out(kPulse, kSignalAudio), kSignalAudio);
    set(kFilter, LadderK35Face::kCutoffDepth1, 0.4);
    Select(p, kFilter, LadderK35Face::kCutoffMod1, out(kFilterEnv, kSignalMod), kSignalMod);

    p.SetModuleType(kAmp, kTypeAmplifier, false, false);
    Select(p, kAmp, AmplifierFace::kInputA, out(kFilter, kSignalAudio), kSignalAudio);
    set(kAmp, AmplifierFace::kLevelDepthA, 1.0);
    Select(p, kAmp, AmplifierFace::kLevelModA, out(kAmpEnv, kSignalMod), kSignalMod);
    for (int position = 0; position < kNumSlots; ++position)
        if (p.PanelOrder(position) == kAmp)
            p.RouteSlotToOutputs(position);
    SetParam(p, kParamVoices, voicesIndex);

    void* data = nullptr;
    vst::Effect* e = p.GetEffect();
    const vst::intptr size = e->dispatcher(e, vst::kGetChunk, 1, 0, &data, 0.0f);
    if (size <= 0 || !data)
        return {};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return {bytes, bytes + size};
}

// The built plug-in, or the library named by TARNVALE_BENCH_PLUGIN (to
// compare two builds).
const char* OurPath()
{
    const char* path = std::getenv("TARNVALE_BENCH_PLUGIN");
    return path && *path ? path : TV_BENCH_PLUGIN;
}

bool Start(TestHost& host, const char* path)
{
    if (!host.Load(path)) {
        std::printf("  cannot load %s: %s\n", path, host.Error().c_str());
        return false;
    }
    host.Open();
    host.SetSampleRate(kSideRate);
    host.SetBlockSize(kSideBlock);
    host.Resume();
    host.StartProcess();
    return true;
}

// Sets amsynth's matched settings; `shown` receives each as amsynth displays it.
bool SetUpPeer(TestHost& peer, std::string* shown = nullptr)
{
    int found = 0;
    for (int i = 0; i < peer.NumParams(); ++i) {
        const std::string name = peer.ParamName(i);
        for (const PeerSetting& s : kPeerSettings)
            if (name == s.name) {
                peer.SetParameter(i, s.value);
                ++found;
                if (shown)
                    *shown += " " + name + "=" + peer.ParamDisplay(i) + peer.ParamLabel(i);
            }
    }
    const int wanted = static_cast<int>(std::size(kPeerSettings));
    if (found != wanted)
        std::printf("  amsynth: %d of %d settings found by name\n", found, wanted);
    return found > 0;
}

void Notes(TestHost& host, int count, bool on)
{
    std::vector<MidiMessage> messages;
    for (int k = 0; k < count; ++k)
        messages.push_back({0,
                            {static_cast<std::uint8_t>(on ? 0x90 : 0x80), static_cast<std::uint8_t>(36 + k),
                             static_cast<std::uint8_t>(on ? 100 : 0)}});
    host.SendMidi(messages);
    host.Process(kSideBlock);
    host.SendMidi({});
}

struct Pair {
    double ours = 0.0; // ns per sample of the whole instance
    double peer = 0.0;
};

// Both instances after their notes started, blocks alternating, the order
// swapped each round; medians over the rounds.
Pair Measure(TestHost& ours, TestHost* peer, double seconds)
{
    const long blocks = std::max(8L, static_cast<long>(seconds * kSideRate / kSideBlock / kRounds));
    for (int i = 0; i < 40; ++i) { // warm up past the attacks
        ours.Process(kSideBlock);
        if (peer)
            peer->Process(kSideBlock);
    }
    std::vector<double> a, b;
    for (int r = 0; r < kRounds; ++r) {
        Clock::duration ta{}, tb{};
        for (long i = 0; i < blocks; ++i) {
            const auto run = [](TestHost& h, Clock::duration& t) {
                const Clock::time_point start = Clock::now();
                h.Process(kSideBlock);
                t += Clock::now() - start;
            };
            if ((r & 1) == 0) {
                run(ours, ta);
                if (peer)
                    run(*peer, tb);
            } else {
                if (peer)
                    run(*peer, tb);
                run(ours, ta);
            }
        }
        const double samples = static_cast<double>(blocks) * kSideBlock;
        a.push_back(std::chrono::duration<double, std::nano>(ta).count() / samples);
        b.push_back(std::chrono::duration<double, std::nano>(tb).count() / samples);
    }
    return {Median(a), Median(b)};
}

void PinToOneCore()
{
    const int cpu = sched_getcpu();
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu < 0 ? 0 : cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) == 0)
        std::printf("  pinned to core %d\n", cpu < 0 ? 0 : cpu);
}

void PrintSideBySide(const BenchContext& c)
{
    const std::vector<std::uint8_t> chunk64 = PatchChunk(kVoices64);
    const std::vector<std::uint8_t> chunk8 = PatchChunk(kVoices8);
    if (chunk64.empty() || chunk8.empty()) {
        std::printf("  no program chunk\n");
        return;
    }
    PinToOneCore();
    std::printf("  %s Hz, %d frames per call; ns per sample (median of %d rounds)\n", Fixed(kSideRate, 0).c_str(),
                kSideBlock, kRounds);

    double idleOurs = 0.0, idlePeer = 0.0;
    for (int notes : {0, 1, 8, 16, 32, 64}) {
        TestHost ours, peer;
        std::string shown;
        if (!Start(ours, OurPath()) || !Start(peer, kPeerPath) || !SetUpPeer(peer, notes ? nullptr : &shown))
            return;
        if (notes == 0)
            std::printf("  amsynth settings:%s\n"
                        "  notes   Tarnvale  amsynth   per voice: Tarnvale  amsynth   ratio\n",
                        shown.c_str());
        ours.SetChunk(chunk64, true);
        Notes(ours, notes, true);
        Notes(peer, notes, true);
        const Pair m = Measure(ours, &peer, c.seconds);
        if (notes == 0) {
            idleOurs = m.ours;
            idlePeer = m.peer;
        }
        const double perOurs = notes ? (m.ours - idleOurs) / notes : 0.0;
        const double perPeer = notes ? (m.peer - idlePeer) / notes : 0.0;
        std::printf("  %5d %10s %8s %20s %8s %7s\n", notes, Fixed(m.ours, 1).c_str(), Fixed(m.peer, 1).c_str(),
                    notes ? Fixed(perOurs, 2).c_str() : "-", notes ? Fixed(perPeer, 2).c_str() : "-",
                    Fixed(m.ours / m.peer, 2).c_str());
    }

    std::printf("  idle, no note held (ns per sample):");
    for (const auto& [label, chunk] : {std::pair{"Voices 8", &chunk8}, std::pair{"Voices 64", &chunk64}}) {
        TestHost ours;
        if (!Start(ours, OurPath()))
            return;
        ours.SetChunk(*chunk, true);
        std::printf("  %s %s", label, Fixed(Measure(ours, nullptr, c.seconds).ours, 1).c_str());
    }
    std::printf("\n");
}
TV_BENCH_SECTION(25, "sidebyside", PrintSideBySide);

// The built plug-in alone on the patch, each case in a function of its own
// for an instruction count:
//   valgrind --tool=callgrind tarnvale-bench 1 patchprofile
//   callgrind_annotate --inclusive=yes callgrind.out.<pid> | grep PatchProfile
[[gnu::noinline]] double PatchProfileRender(TestHost& host, long blocks)
{
    const Clock::time_point start = Clock::now();
    for (long i = 0; i < blocks; ++i)
        host.Process(kSideBlock);
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
           (static_cast<double>(blocks) * kSideBlock);
}
[[gnu::noinline]] double PatchProfile64Notes(TestHost& h, long b)
{
    return PatchProfileRender(h, b);
}
[[gnu::noinline]] double PatchProfileIdleVoices64(TestHost& h, long b)
{
    return PatchProfileRender(h, b);
}
[[gnu::noinline]] double PatchProfileIdleVoices8(TestHost& h, long b)
{
    return PatchProfileRender(h, b);
}

void PrintPatchProfile(const BenchContext& c)
{
    const long blocks = std::max(1L, static_cast<long>(c.seconds * kSideRate / kSideBlock));
    struct Case {
        const char* label;
        int voicesIndex;
        int notes;
        double (*render)(TestHost&, long);
    };
    const Case cases[] = {{"64 notes", kVoices64, 64, PatchProfile64Notes},
                          {"idle, Voices 64", kVoices64, 0, PatchProfileIdleVoices64},
                          {"idle, Voices 8", kVoices8, 0, PatchProfileIdleVoices8}};
    std::printf("  %ld blocks of %d frames per case; ns per sample, one run\n", blocks, kSideBlock);
    for (const Case& k : cases) {
        TestHost ours;
        const std::vector<std::uint8_t> chunk = PatchChunk(k.voicesIndex);
        if (chunk.empty() || !Start(ours, OurPath()))
            return;
        ours.SetChunk(chunk, true);
        Notes(ours, k.notes, true);
        for (int i = 0; i < 40; ++i) // past the attacks
            ours.Process(kSideBlock);
        std::printf("  %-16s %8s\n", k.label, Fixed(k.render(ours, blocks), 1).c_str());
    }
}
TV_BENCH_SECTION(26, "patchprofile", PrintPatchProfile);

} // namespace
