// What reaches the host stays sound: no inf, NaN or denormal sample, also
// when a patch feeds a module its own output or the track's input carries a
// NaN; the host's floating-point mode is kept.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include <xmmintrin.h>

#include "tests/core/EngineFixture.h"

namespace {

using tv::test::Engine;
using tv::test::SetPlain;

constexpr int kMixer = 6, kLadder = 3;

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
    const Case cases[] = {{"mixer", kMixer, 1, "Mix1L", 4}, {"ladder", kLadder, 6, "Flt-1", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e(44100.0, 256);
        e->SetModuleType(0, c.type, true, true);
        const int p0 = 0;
        Select(e, p0 + c.ownInput, true, c.self);
        Select(e, p0 + c.otherInput, true, "Ext.L");
        if (c.type == kMixer) {
            SetPlain(e, p0 + 0, 1.0);  // level 1
            SetPlain(e, p0 + 2, 0.0);  // pan fully left
            SetPlain(e, p0 + 12, 2.0); // output level
        } else {
            SetPlain(e, p0 + 2, 1.0);   // resonance
            SetPlain(e, p0 + 5, 1.0);   // level 2
            SetPlain(e, p0 + 11, 16.0); // drive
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
    e->SetModuleType(0, kLadder, true, true); // a master ladder on the track
    Select(e, 4, true, "Ext.L");
    SetPlain(e, 1, 0.6);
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
