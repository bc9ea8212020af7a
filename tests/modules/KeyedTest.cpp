// Keyed Gate, Keyed Mod. and Keyed Signal (types 53 to 55): key ranges per
// channel, the sum, the gate form passing values, the signal form per sample,
// and the keys of voice and master slots in the real engine.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/EngineFixture.h"
#include "core/Module.h"
#include "core/Tarnvale.h"
#include "framework/IParameter.h"
#include "modules/ModuleTestHost.h"
#include "modules/TickScript.h"
#include "modules/tools/KeyBase.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;
using tv::test::RunBlocks;

namespace {

using P = KeyBase::Param;

// The extra parameter of channel n as a port value.
int InputPort(int n)
{
    // Negative port values name a channel's extra parameter, so channel n becomes n minus
    // kParamsPerSlot; the descriptor check below expects these as -16 to -9.
    return n - kParamsPerSlot;
}

// Both bounds are inclusive, and a range with low above high, such as {61, 60}, passes no key at
// all.
struct Range {
    int low, high;
};

} // namespace

TEST(Keyed, ChannelsPassInsideTheirKeyRanges)
{
    // Channel n reads 2^n, so the sum names the channels that pass.
    const Range ranges[8] = {{0, 127}, {0, 59}, {60, 127}, {60, 60}, {61, 60}, {36, 48}, {127, 127}, {0, 0}};
    // Channel 7 stays unconnected, so its range {0, 0} must still give 0 at key 0.
    const bool connected[8] = {true, true, true, true, true, true, true, false};
    for (int type : {kTypeKeyMod, kTypeKeySignal, kTypeKeyGate}) {
        for (bool master : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "type " << type << (master ? " master" : " voice"));
            // The third argument chooses whether the host acts as a master slot or a voice slot;
            // both must gate alike.
            ModuleTestHost m(type, 44100.0, master);
            // Each type publishes its channels on its own signal kind, so outputs are read from
            // that kind.
            const int kind = type == kTypeKeyMod ? kSignalMod : type == kTypeKeySignal ? kSignalAudio : kSignalGate;
            for (int n = 0; n < 8; ++n) {
                // The low-key and high-key parameters of the eight channels run on consecutively
                // from kLowKey1 and kHighKey1.
                m.SetParam(P::kLowKey1 + n, ranges[n].low);
                m.SetParam(P::kHighKey1 + n, ranges[n].high);
                if (connected[n])
                    m.Connect(InputPort(n)) = static_cast<double>(1 << n);
            }
            // Keys 59, 60 and 61 straddle the range edges, while 0 and 127 test the ends of the
            // key span.
            for (int key : {0, 36, 48, 59, 60, 61, 100, 127}) {
                m.SetKey(key);
                // Two blocks give the new key time to reach the published outputs before they are
                // read.
                RunBlocks(m, 2);
                double sum = 0.0;
                for (int n = 0; n < 8; ++n) {
                    // For example, at key 60 channels 0, 2 and 3 pass while 1, 4, 5, 6 and 7 do
                    // not, so the sum is 1 + 4 + 8 = 13.
                    const bool passes = connected[n] && ranges[n].low <= key && key <= ranges[n].high;
                    const double expected = passes ? static_cast<double>(1 << n) : 0.0;
                    EXPECT_EQ(m.Output(kind, n), expected) << "key " << key << " channel " << n;
                    sum += expected;
                }
                // The gate form has only eight outputs and no sum.
                if (type != kTypeKeyGate) {
                    EXPECT_EQ(m.Output(kind, KeyBase::kSum), sum) << "key " << key;
                }
            }
        }
    }
}

TEST(Keyed, GatePassesTheValueAndSignalFollowsEverySample)
{
    ModuleTestHost gate(kTypeKeyGate);
    double& count = gate.Connect(InputPort(0));
    // Default ranges cover keys 0 to 127, so the gate passes the count itself rather than just 0
    // or 1.
    for (double v : {1.0, 2.0, 3.0, 0.0}) { // a note-count gate passes its count
        count = v;
        RunBlocks(gate, 2);
        EXPECT_EQ(gate.Output(kSignalGate, 0), v);
    }

    ModuleTestHost signal(kTypeKeySignal);
    double& a = signal.Connect(InputPort(0));
    double& c = signal.Connect(InputPort(2));
    // With C blocked, the sum should carry only A's value; C's 5 must not appear in it.
    signal.SetParam(P::kHighKey1 + 2, 59); // channel C below the key 60
    c = 5.0;
    const std::vector<double> sum =
        signal.Run(100, kSignalAudio, KeyBase::kSum, [&](long i) { a = static_cast<double>(i % 7) - 3.0; });
    for (long i = 1; i < 100; ++i)
        ASSERT_EQ(sum[static_cast<std::size_t>(i)], static_cast<double>((i - 1) % 7) - 3.0) << i;
}

TEST(Keyed, VoiceSlotsUseTheirNoteAndMasterSlotsTheLastKey)
{
    // Slot 1: a Keyed Mod. in the voices; slot 2: one in the master slot.
    // Channel A (keys 0..59) and B (60..127) both read "On" (1).
    tv::test::Engine e;
    tv::test::PrepareVoicePatch(e, 2); // four voices
    e->SetModuleType(1, kTypeKeyMod, false, false);
    e->SetModuleType(2, kTypeKeyMod, true, false);
    for (int slot : {1, 2}) {
        const SourceList& list = slot == 2 ? e->MasterSources() : e->VoiceSources();
        int on = -1;
        // This looks up the position of the source named "On" among the slot's mod sources; that
        // position is the value that feeds a channel from it.
        for (int pos = 0; pos < list.CountOfKind(kSignalMod); ++pos)
            if (std::strcmp(list.FindByPosition(pos, kSignalMod)->shortName, "On") == 0)
                on = pos;
        // The source must be found, and it must not sit at position 0, the value that displays as
        // "off".
        ASSERT_GT(on, 0);
        tv::test::SetPlain(e, ExtraParamIndex(slot, 0), on);
        tv::test::SetPlain(e, ExtraParamIndex(slot, 1), on);
        // Slot parameters sit at slot times kParamsPerSlot plus the parameter, so these lines make
        // channel A cover 0..59 and channel B cover 60..127.
        tv::test::SetPlain(e, slot * kParamsPerSlot + P::kHighKey1, 59);
        tv::test::SetPlain(e, slot * kParamsPerSlot + P::kLowKey1 + 1, 60);
    }
    // When no voice holds the key, the expectation fails and -1 is returned so that the checks
    // below fail too.
    const auto voiceOut = [&](int key, int channel) {
        const int v = tv::test::VoiceHolding(e, key);
        EXPECT_GE(v, 0) << key;
        return v < 0 ? -1.0 : *e->Voice(v).OwnModule(1)->PublishedValue(kSignalMod, channel);
    };
    const auto masterOut = [&](int channel) { return *e->MasterModule(2)->PublishedValue(kSignalMod, channel); };

    struct Row {
        int noteOn; // the key struck before the blocks run
        double masterA, masterB;
    };
    // The master slot follows the last key struck: 48 and 59 fall in A, 72 and 60 fall in B, and
    // 59/60 test the boundary.
    const Row rows[] = {{48, 1, 0}, {72, 0, 1}, {59, 1, 0}, {60, 0, 1}};
    std::vector<int> held;
    // No note is released, and four notes fit the four voices, so every earlier key keeps its
    // voice.
    for (const Row& r : rows) {
        e->NoteOn(r.noteOn, 100);
        held.push_back(r.noteOn);
        tv::test::Block(e, 3);
        // Every voice passes only the channel whose range holds its own note.
        for (int key : held) {
            EXPECT_EQ(voiceOut(key, 0), key <= 59 ? 1.0 : 0.0) << "voice with key " << key;
            EXPECT_EQ(voiceOut(key, 1), key >= 60 ? 1.0 : 0.0) << "voice with key " << key;
            // Exactly one of the two ranges holds any key, so the sum is always 1.
            EXPECT_EQ(voiceOut(key, KeyBase::kSum), 1.0);
        }
        EXPECT_EQ(masterOut(0), r.masterA) << "after key " << r.noteOn;
        EXPECT_EQ(masterOut(1), r.masterB) << "after key " << r.noteOn;
    }
}

TEST(Keyed, PortsAndParameters)
{
    struct Case {
        int type, kind;
        const char* letters;
        int outputs;
        bool audioClass;
        const char* lastName;
    };
    const Case cases[] = {
        {kTypeKeyGate, kSignalGate, "ABCDEFGH", 8, false, "Gate H"},
        {kTypeKeyMod, kSignalMod, "ABCDEFGHS", 9, false, "Sum"},
        {kTypeKeySignal, kSignalAudio, "ABCDEFGHS", 9, true, "Sum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ModuleTestHost m(c.type);
        const ModuleDescriptor& d = m.Descriptor();
        EXPECT_EQ(d.GetInputCount(c.kind), 8);
        EXPECT_EQ(d.GetOutputCount(c.kind), c.outputs);
        EXPECT_STREQ(d.GetOutputLetters(c.kind), c.letters);
        EXPECT_STREQ(d.GetOutputNames(c.kind).back(), c.lastName);
        EXPECT_EQ(d.audioClass, c.audioClass);
        EXPECT_EQ(d.paramsUsed, 16);
        EXPECT_EQ(d.extraParamsUsed, 8);
        // The eight input ports are the extra parameters -16 to -9, as InputPort gives them.
        EXPECT_EQ(d.GetPortParams(c.kind), (std::vector<int>{-16, -15, -14, -13, -12, -11, -10, -9}));
        // These defaults make an untouched channel pass every key.
        EXPECT_EQ(m.Record(P::kLowKey1 + 3).GetDefault(), 0.0);
        EXPECT_EQ(m.Record(P::kHighKey1 + 3).GetDefault(), 127.0);
        EXPECT_EQ(m.Record(P::kHighKey1).GetType(), IParameter::kTypeInt);
        const IParameter& extra = *m.Param(ExtraParamIndex(ModuleTestHost::kSlot, 7));
        EXPECT_EQ(extra.GetType(), IParameter::kTypeEnum);
        EXPECT_STREQ(extra.DisplayTextForValue(0), "off");
    }
}
