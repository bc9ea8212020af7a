// What reaches the host stays sound: no inf, NaN or denormal sample, also
// when a patch feeds a module its own output or the track's input carries a
// NaN; the host's floating-point mode is kept. Through the built library,
// both process calls hand the host only bounded samples, from a runaway loop
// and from random patches alike.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include <xmmintrin.h>

#include "core/EngineFixture.h"
#include "core/StateTestUtil.h"
#include "host/TestHost.h"
#include "core/Module.h"
#include "modules/faces/ModuleTypeIds.h"
#include "modules/faces/LadderK35Face.h"
#include "modules/faces/MixerFace.h"

namespace {

using tv::test::Engine;
using tv::test::SetPlain;

// Points a selector at a source of the master or voice list, by short name.
void Select(Engine& e, int paramIdx, bool master, const char* name)
{
    const SourceList& list = master ? e->MasterSources() : e->VoiceSources();
    for (int kind : {kSignalAudio, kSignalMod, kSignalGate}) {
        for (int pos = 0; pos < list.CountOfKind(kind); ++pos) {
            const SignalSource* s = list.FindByPosition(pos, kind);
            if (s && std::strcmp(s->shortName, name) == 0 && s->kind == kind) {
                SetPlain(e, paramIdx, pos);
                return;
            }
        }
    }
    ADD_FAILURE() << "no source " << name;
}

// Runs n samples with `in` on both inputs; true when every output sample is
// finite and not denormal.
bool RunClean(Engine& e, const std::vector<double>& in, double* lastAbs = nullptr)
{
    bool clean = true;
    for (std::size_t done = 0; done < in.size(); done += 256) {
        const int n = static_cast<int>(std::min<std::size_t>(256, in.size() - done));
        for (int c = 0; c < 2; ++c)
            e.In(c).assign(in.begin() + static_cast<long>(done), in.begin() + static_cast<long>(done) + n);
        e.Process(n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i) {
                const double y = e.Out(c)[static_cast<std::size_t>(i)];
                clean = clean && std::isfinite(y) && !(y != 0.0 && std::fabs(y) < DBL_MIN);
            }
    }
    if (lastAbs)
        *lastAbs = std::fabs(e.Out(0)[0]);
    return clean;
}

TEST(AudioSafety, ThePublishRuleKeepsFiniteValuesAndZeroesTheRest)
{
    using L = std::numeric_limits<double>;
    for (double v : {0.0, -0.0, 1.5, -3.0, L::max(), -L::max(), L::min(), L::denorm_min()})
        EXPECT_EQ(Module::Finite(v), v) << v;
    for (double v : {L::infinity(), -L::infinity(), L::quiet_NaN(), -L::quiet_NaN()})
        EXPECT_EQ(Module::Finite(v), 0.0) << v;
}

TEST(AudioSafety, AModuleFedItsOwnOutputNeverSendsInfOrNaN)
{
    struct Case {
        const char* what;
        int type;
        int ownInput;     // the selector fed its own output
        const char* self; // its own output's short name
        int otherInput;   // the selector fed by the track
    };
    // Mixer channel 1 at full level into its own left output at gain 2; a
    // ladder at full drive and resonance fed its own output.
    const Case cases[] = {
        {"mixer", kTypeMixer, MixerFace::kInput, "Mix1L", MixerFace::kInput + MixerFace::kChannelStride},
        {"ladder", kTypeLadder, LadderK35Face::kInput2, "Flt-1", LadderK35Face::kInput1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e(44100.0, 256);
        e->SetModuleType(0, c.type, true, true);
        const int p0 = 0;
        Select(e, p0 + c.ownInput, true, c.self);
        Select(e, p0 + c.otherInput, true, "Ext.L");
        if (c.type == kTypeMixer) {
            SetPlain(e, p0 + MixerFace::kLevel, 1.0);
            SetPlain(e, p0 + MixerFace::kPan, 0.0); // fully left
            SetPlain(e, p0 + MixerFace::kOutputLevel, 2.0);
        } else {
            SetPlain(e, p0 + LadderK35Face::kResonance, 1.0);
            SetPlain(e, p0 + LadderK35Face::kLevel2, 1.0);
            SetPlain(e, p0 + LadderK35Face::kDrive, 16.0);
        }
        e->RouteSlotToOutputs(0);
        std::vector<double> in(44100, 0.5);
        EXPECT_TRUE(RunClean(e, in));
        // The module's own published values are finite too: the loop is not
        // kept non-finite.
        for (int o = 0; o < e->Descriptor(0).audioOutputs; ++o)
            EXPECT_TRUE(std::isfinite(*e->MasterModule(0)->PublishedValue(kSignalAudio, o)));
    }
}

TEST(AudioSafety, ANaNOnTheTrackInputIsGoneAfterItsSample)
{
    Engine e(44100.0, 256);
    e->SetModuleType(0, kTypeLadder, true, true); // a master ladder on the track
    Select(e, LadderK35Face::kInput1, true, "Ext.L");
    SetPlain(e, LadderK35Face::kCutoff, 0.6);
    e->RouteSlotToOutputs(0);
    std::vector<double> in(8192);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = 0.3 * std::sin(0.05 * static_cast<double>(i));
    in[1000] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(RunClean(e, in));
    double level = 0.0;
    for (int k = 0; k < 256; ++k) // the filter still passes the tone
        level = std::max(level, std::fabs(e.Out(0)[static_cast<std::size_t>(k)]));
    EXPECT_GT(level, 0.01);
}

TEST(AudioSafety, DecaysFlushToZeroAndTheHostsModeIsKept)
{
    Engine e(44100.0, 256);
    tv::test::PrepareVoicePatch(e, 0);
    SetPlain(e, kParamOutDecay, 0.0);
    SetPlain(e, kParamOutSustain, 0.0); // a held note decays towards 0 for good
    e.Midi(0, 0x90, 60, 100);
    const unsigned before = _mm_getcsr();
    std::vector<double> in(44100 * 16, 0.0);
    EXPECT_TRUE(RunClean(e, in)) << "a denormal or non-finite sample reached the host";
    EXPECT_EQ(_mm_getcsr(), before) << "the process call left its floating-point mode behind";
}

// The host's side: the built library, a program handed over as a chunk.
constexpr double kBound = 64.0;
constexpr int kAmplifier = 5;

std::vector<std::uint8_t> ProgramChunk(Tarnvale& plug)
{
    StateChunk c;
    c.PutChunkHeader();
    plug.SerializeState(c);
    return tv::test::Bytes(c);
}

class HostOutput : public ::testing::Test {
protected:
    void Load(tv::test::TestHost& host)
    {
        const char* path = std::getenv("TARNVALE_PLUGIN");
        ASSERT_NE(path, nullptr);
        ASSERT_TRUE(host.Load(path)) << host.Error();
        host.Open();
        host.SetSampleRate(44100);
        host.SetBlockSize(512);
        host.Resume();
    }
    // Both process calls for n frames; false at the first sample that is
    // not finite or beyond the bound.
    static bool Bounded(tv::test::TestHost& host, int n, double* peak = nullptr)
    {
        bool ok = true;
        host.Process(n);
        host.ProcessDouble(n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i) {
                const double f = host.Output(c)[static_cast<std::size_t>(i)];
                const double d = host.OutputDouble(c)[static_cast<std::size_t>(i)];
                ok = ok && std::isfinite(f) && std::isfinite(d) && std::fabs(f) <= kBound && std::fabs(d) <= kBound;
                if (peak)
                    *peak = std::max({*peak, std::fabs(f), std::fabs(d)});
            }
        return ok;
    }
    tv::test::TempHome home;
};

// A master amplifier feeding its own left output back at level 2, panned
// left, with the track's input on its second channel.
void MakeGainLoop(Engine& e, double loopLevel)
{
    e->InitProgram();
    e->SetModuleType(0, kAmplifier, true, true);
    Select(e, 1, true, "Amp1L");
    Select(e, 3, true, "Ext.L");
    SetPlain(e, 0, loopLevel);
    SetPlain(e, 4, 0.0); // pan of the looped input: left
    e->RouteSlotToOutputs(0);
}

TEST_F(HostOutput, AGainTwoLoopIsBoundedAndRecoversWhenItsGainFalls)
{
    Engine maker;
    MakeGainLoop(maker, 2.0);
    tv::test::TestHost host;
    Load(host);
    ASSERT_EQ(host.SetChunk(ProgramChunk(maker.Plug()), true), 1);
    host.SetInput(0, std::vector<float>(44100 * 4, 0.25f));
    for (int block = 0; block < 40; ++block)
        ASSERT_TRUE(Bounded(host, 512)) << "block " << block;

    // The loop's gain brought down to 0.5 (normalised 0.25 of 0..2): it
    // settles where such a loop settles. The input, 0.25 at pan 0.5, adds
    // 0.125 a sample: 0.125 / (1 - 0.5), times Volume 0.5.
    host.SetParameter(0, 0.25f);
    for (int block = 0; block < 20; ++block)
        ASSERT_TRUE(Bounded(host, 512)) << "block " << block;
    for (float x : host.Output(0))
        ASSERT_NEAR(x, 0.125, 1e-6);
}

TEST_F(HostOutput, RandomPatchesHandTheHostOnlyBoundedSamples)
{
    tv::test::TestHost host;
    Load(host);
    host.SetInput(0, std::vector<float>(44100 * 600, 0.5f));
    host.SetInput(1, std::vector<float>(44100 * 600, -0.5f));
    Engine maker;
    std::uint32_t seed = 2024;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    double peak = 0.0;
    for (int program = 0; program < 300; ++program) {
        SCOPED_TRACE(program);
        maker->InitProgram();
        for (int s = 0; s < kNumSlots; ++s)
            maker->SetModuleType(s, static_cast<int>(next() * kNumModuleTypes), next() < 0.4, true);
        for (int i = -kNumExtraParams; i <= kParamMasterOutRight; ++i) {
            if (i == kParamVoices || i == kParamSpare)
                continue;
            maker->SetParamFromEditor(i, next());
        }
        maker->SetParamFromEditor(kParamVoices, next() * 0.3); // up to 8 voices
        ASSERT_EQ(host.SetChunk(ProgramChunk(maker.Plug()), true), 1);
        host.SendMidi({{0, {0x90, 48, 100}}, {7, {0x90, 67, 90}}, {300, {0x90, 76, 127}}});
        ASSERT_TRUE(Bounded(host, 1024, &peak));
        host.SendMidi({{0, {0xB0, 123, 0}}});
        ASSERT_TRUE(Bounded(host, 512, &peak));
    }
    EXPECT_GT(peak, 0.01) << "the random patches never sounded";
}

} // namespace
