// Every type that says its idle ticks can wait (as the registry's types
// answer it), against itself given every idle tick, as a sleeping voice
// treats it: two instances with the same settings (drawn from each record's
// range) and inputs (gates on the voice's trigger, NaN, infinities and huge
// values among the others) play, then fall silent. From the first idle tick
// after which one says its ticks can wait it gets none, only their count,
// and takes them at once (CatchUpIdleTicks) when woken: by a setting changed
// halfway through the silence, or by a note (the voice trigger rises first).
// Both then play on and must publish the same, bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <random>
#include <vector>

#include "core/Module.h"
#include "modules/ModuleRegistry.h"
#include "tests/modules/CatalogueDraws.h"
#include "tests/modules/ModuleTestHost.h"

namespace {

using tv::test::ModuleTestHost;

constexpr int kKinds[] = {kSignalAudio, kSignalMod, kSignalGate, kSignalSync};

// An instance given every idle tick, and one that sleeps while it says it
// may.
class Sleeper {
public:
    Sleeper(int type, std::uint32_t seed, bool maySleep)
        : mAwake(type, 48000.0), mAsleep(type, 48000.0), mRandom(seed), mMaySleep(maySleep)
    {
        const ModuleDescriptor& d = mAwake.Descriptor();
        for (auto [param, selector] : tv::test::Parameters(d)) {
            const int kind = tv::test::OutputKindOf(d, param);
            // Half the settings at their defaults and half the inputs
            // unconnected, so that many seeds may sleep.
            const unsigned r = mRandom() % 12;
            if (!selector) {
                if (r < 6)
                    Set(param, tv::test::PickSetting(mAwake.RecordAt(param), param, seed, mRandom));
            } else if (kind == kSignalGate && r < 4) {
                mAwake.ConnectTrigger(param);
                mAsleep.ConnectTrigger(param);
            } else if (kind != kSignalNone && r < 3) {
                mFeeds.push_back({&mAwake.Connect(param), &mAsleep.Connect(param), kind == kSignalGate});
            }
        }
    }

    // A setting of both; the sleeping one wakes first, as a voice does.
    void Set(int param, double value)
    {
        Wake();
        mAwake.SetAt(param, value);
        mAsleep.SetAt(param, value);
    }

    void SetTrigger(double value) { mAwake.VoiceTrigger() = mAsleep.VoiceTrigger() = value; }

    // Sounding samples with inputs changing; false at the first difference.
    bool Play(long samples)
    {
        Wake();
        mAwake.SetSounding(true);
        mAsleep.SetSounding(true);
        for (long n = 0; n < samples; ++n) {
            for (Feed& f : mFeeds)
                if (mRandom() % 16 == 0)
                    *f.awake = *f.asleep =
                        f.gate ? static_cast<double>(mRandom() % 3) : tv::test::PickInput(mRandom, -2.0, 2.0);
            mAwake.Step();
            mAsleep.Step();
            if (!Same())
                return false;
        }
        return true;
    }

    // Silent control blocks (no sample processed, as for a voice not in use).
    void Silence(int blocks)
    {
        mAwake.SetSounding(false);
        mAsleep.SetSounding(false);
        for (int b = 0; b < blocks; ++b) {
            mAwake.Get().ControlTick(false);
            if (mAsleepNow) {
                ++mHeld;
                continue;
            }
            mAsleep.Get().ControlTick(false);
            mAsleepNow = mMaySleep && mAsleep.Get().IdleTicksCanWait();
            mSlept = mSlept || mAsleepNow;
        }
    }

    bool Slept() const { return mSlept; }

private:
    struct Feed {
        double* awake;
        double* asleep;
        bool gate;
    };

    void Wake()
    {
        if (mHeld > 0)
            mAsleep.Get().CatchUpIdleTicks(mHeld);
        mHeld = 0;
        mAsleepNow = false;
    }

    bool Same()
    {
        for (int kind : kKinds)
            if (!tv::test::SameBits(*mAwake.Get().Published(kind), *mAsleep.Get().Published(kind)))
                return false;
        return true;
    }

    ModuleTestHost mAwake;
    ModuleTestHost mAsleep;
    std::mt19937 mRandom;
    std::vector<Feed> mFeeds;
    std::int64_t mHeld = 0;
    bool mMaySleep;
    bool mAsleepNow = false;
    bool mSlept = false;
};

// A note, its release, a silence (with a setting changed halfway on some
// seeds), the next note; whether both instances published alike throughout.
bool PlayScript(Sleeper& s, int type, std::uint32_t seed)
{
    std::mt19937 random(seed);
    s.SetTrigger(1.0);
    bool alike = s.Play(3000);
    s.SetTrigger(0.0);
    alike = alike && s.Play(500);
    s.Silence(static_cast<int>(50 + random() % 3000));
    if (seed % 3 == 0) {
        ModuleTestHost probe(type);
        const int param = static_cast<int>(random() % static_cast<unsigned>(probe.Descriptor().paramsUsed));
        if (tv::test::OutputKindOf(probe.Descriptor(), param) == kSignalNone)
            s.Set(param, tv::test::PickSetting(probe.Record(param), param, seed, random));
        s.Silence(static_cast<int>(1 + random() % 2000));
    }
    s.SetTrigger(2.0);
    return s.Play(2000) && alike;
}

TEST(IdleTicks, WokenInstancesPlayAsIfEveryIdleTickHadRun)
{
    const std::vector<int> types =
        tv::test::TypesWhose([](Module& m) { return !m.EmptyControlTick() && m.IdleTicksCanWait(); });
    std::cout << "idle-tick types: " << tv::test::TypeNames(types) << "\n";
    ASSERT_FALSE(types.empty());
    for (int type : types) {
        int slept = 0, compared = 0;
        constexpr std::uint32_t kSeeds = 64;
        for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
            SCOPED_TRACE(testing::Message() << ModuleRegistry().Name(type) << " seed " << seed);
            // Settings in which two instances given every tick differ draw
            // from a sequence all instances share: not compared.
            Sleeper awake(type, seed, false);
            if (!PlayScript(awake, type, seed))
                continue;
            ++compared;
            Sleeper s(type, seed, true);
            EXPECT_TRUE(PlayScript(s, type, seed)) << (s.Slept() ? "slept" : "never slept");
            slept += s.Slept();
        }
        // Most seeds compared, and some slept (the comparison means
        // something).
        std::cout << ModuleRegistry().Name(type) << ": " << compared << " seeds compared, " << slept << " slept\n";
        EXPECT_GE(compared, static_cast<int>(kSeeds / 2)) << ModuleRegistry().Name(type);
        EXPECT_GE(slept, static_cast<int>(kSeeds / 8)) << ModuleRegistry().Name(type);
    }
}

} // namespace
