// What reaches the host stays sound: no inf, NaN or denormal sample, also
// when a patch feeds a module its own output or the track's input carries a
// NaN; the host's floating-point mode is kept.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include <xmmintrin.h>

#include "core/EngineFixture.h"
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

} // namespace
