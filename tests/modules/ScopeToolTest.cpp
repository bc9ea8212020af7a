// Oscilloscope (45): the window from the time setting, the trigger search and
// the columns the scope display reads, the read index wrapping at the end of
// the history, running and paused traces, and the one working instance of a
// voice slot.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/Module.h"
#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/PolyVoice.h"
#include "core/TempoClock.h"
#include "framework/IParameter.h"
#include "modules/ModuleTestHost.h"
#include "modules/tools/ScopeTool.h"
#include "modules/faces/ModuleTypeIds.h"

using tv::test::ModuleTestHost;
using tv::test::RecordingDisplay;

namespace {

constexpr int kColumns = ScopeTrace::kColumns;

ScopeTool& Scope(ModuleTestHost& m)
{
    return static_cast<ScopeTool&>(m.Get());
}

// A master instance (the one that always works) with the panel's display shown.
struct MasterScope {
    explicit MasterScope(double rate = 44100.0) : m(kTypeScopeTool, rate, true), display(m.ShowPanel(1)) {}
    // Records the signal x(n), n = 0..count-1, on input A (and 0 on B).
    void Record(long count, double (*x)(long))
    {
        for (long n = 0; n < count; ++n) {
            a = x(n);
            m.Step();
        }
    }
    const ScopeTrace& Update()
    {
        m.Get().UpdateDisplay();
        return Scope(m).Trace();
    }
    ModuleTestHost m;
    RecordingDisplay& display;
    double& a = m.Connect(ScopeTool::kInputA);
    double& b = m.Connect(ScopeTool::kInputB);
};

// Column j of a signal known to the test: n samples from floor(s + 0.5),
// s = start + j d, scaled so that a full-scale average gives 55.
std::vector<int> ExpectedColumns(const std::vector<double>& x, double start, double d, int n, double gain)
{
    std::vector<int> columns;
    double s = start;
    for (int j = 0; j < kColumns; ++j) {
        const long k = static_cast<long>(std::floor(s + 0.5));
        double sum = 0.0;
        for (long i = k; i < k + n; ++i)
            sum += i < static_cast<long>(x.size()) ? x[static_cast<std::size_t>(i)] : 0.0;
        columns.push_back(static_cast<int>(std::floor(sum * 55.0 / n * gain + 0.5)));
        s += d;
    }
    return columns;
}

std::vector<int> Columns(const std::int32_t* c)
{
    return std::vector<int>(c, c + kColumns);
}

} // namespace

TEST(ScopeTool, WindowFromTheTime)
{
    struct Case {
        double rate, milliseconds;
        int window; // trunc(ms x rate / 1000) within 1..capacity
        int capacity;
    };
    const Case cases[] = {
        {44100.0, 100.0, 4410, 176400},     {44100.0, 2000.0, 88200, 176400},  {44100.0, 0.5, 22, 176400},
        {48000.0, 100.0, 4800, 192000},     {44100.0, 5000.0, 176400, 176400}, {44100.0, 0.01, 1, 176400},
        {192000.0, 2000.0, 384000, 768000},
    };
    for (const Case& c : cases) {
        ModuleTestHost m(kTypeScopeTool, c.rate, true);
        m.SetParam(ScopeTool::kTime, c.milliseconds);
        EXPECT_EQ(Scope(m).WindowLength(), c.window) << c.milliseconds << " ms at " << c.rate;
        EXPECT_EQ(Scope(m).Capacity(), c.capacity) << c.rate;
    }
    // A lower rate later: the window is derived again from the time.
    ModuleTestHost m(kTypeScopeTool, 192000.0, true);
    m.SetParam(ScopeTool::kTime, 2000.0);
    m.Get().SetSampleRate(32000.0);
    EXPECT_EQ(Scope(m).Capacity(), 128000);
    EXPECT_EQ(Scope(m).WindowLength(), 64000);
}

TEST(ScopeTool, ConstantInputsAndGains)
{
    MasterScope s;
    s.m.SetParam(ScopeTool::kGainB, 2.0);
    s.b = -0.25;
    s.Record(5000, [](long) { return 0.5; });
    const ScopeTrace& t = s.Update();
    EXPECT_TRUE(t.running);
    EXPECT_FALSE(t.xy);
    // Without a crossing the window starts two samples late (see the wrap
    // test), so the last column reaches past the newest sample.
    for (int j = 0; j < kColumns - 1; ++j) {
        ASSERT_EQ(t.columnsA[j], 28) << "floor(27.5 + 0.5), column " << j;
        ASSERT_EQ(t.columnsB[j], -27) << "floor(-27.5 + 0.5), column " << j;
    }
    s.m.SetParam(ScopeTool::kMode, 1.0);
    EXPECT_TRUE(s.Update().xy);
    EXPECT_EQ(s.display.dirty[0], 2) << "a redraw is asked for at every update";
}

// 100 ms at 44.1 kHz: window 4410, column step d = 40.09, n = 41 samples per column.
TEST(ScopeTool, ColumnsOfATriggeredWindow)
{
    struct Case {
        const char* what;
        double level;
        bool falling;
        double gain;
    };
    const Case cases[] = {
        {"rising at 0", 0.0, false, 1.0},
        {"falling at 0", 0.0, true, 1.0},
        {"rising at 0.5, gain 2: the raw value meets the level", 0.5, false, 2.0},
        {"falling at -0.3", -0.3, true, 0.5},
    };
    // A tone of a period of 100 samples and some phase.
    const auto tone = [](long n) { return std::sin(2.0 * std::numbers::pi * static_cast<double>(n) / 100.0 + 0.3); };
    const long recorded = 10000;
    std::vector<double> x;
    for (long n = 0; n < recorded; ++n)
        x.push_back(tone(n));
    for (const Case& c : cases) {
        MasterScope s;
        s.m.SetParam(ScopeTool::kTriggerLevel, c.level);
        s.m.SetParam(ScopeTool::kTriggerSlope, c.falling ? 1.0 : 0.0);
        s.m.SetParam(ScopeTool::kGainA, c.gain);
        s.Record(recorded,
                 [](long n) { return std::sin(2.0 * std::numbers::pi * static_cast<double>(n) / 100.0 + 0.3); });
        // The last crossing that starts a whole window before the newest sample.
        long start = recorded - 4410;
        while (
            !(c.falling
                  ? x[static_cast<std::size_t>(start - 1)] > c.level && c.level > x[static_cast<std::size_t>(start)]
                  : x[static_cast<std::size_t>(start - 1)] < c.level && c.level < x[static_cast<std::size_t>(start)]))
            --start;
        const ScopeTrace& t = s.Update();
        const std::vector<int> expected = ExpectedColumns(x, static_cast<double>(start), 4410.0 / 110.0, 41, c.gain);
        EXPECT_EQ(Columns(t.columnsA), expected) << c.what;
        EXPECT_NE(Columns(t.columnsA), ExpectedColumns(x, start + 3.0, 4410.0 / 110.0, 41, c.gain)) << c.what;
        EXPECT_EQ(Columns(t.columnsB), std::vector<int>(kColumns, 0)) << c.what;
    }
}

// Without a crossing the search ends one past the start, and the window
// begins one further: with the start at the capacity - 2 that is the
// capacity itself, which wraps to 0.
TEST(ScopeTool, ReadIndexWrapsAtTheCapacity)
{
    MasterScope s;
    const long recorded = 4408;                   // the window starts at 4408 - 4410 + capacity = capacity - 2
    s.Record(recorded, [](long) { return 0.5; }); // never crosses 0
    const ScopeTrace& t = s.Update();
    std::vector<double> x(static_cast<std::size_t>(recorded), 0.5);
    EXPECT_EQ(Columns(t.columnsA), ExpectedColumns(x, 0.0, 4410.0 / 110.0, 41, 1.0));
    EXPECT_EQ(t.columnsA[0], 28);
    EXPECT_EQ(t.columnsA[109], 25) << "38 of its 41 samples recorded";
}

TEST(ScopeTool, PausedWithoutInputsAndOnlyWithOnePanelDisplay)
{
    ModuleTestHost m(kTypeScopeTool, 44100.0, true);
    RecordingDisplay& display = m.ShowPanel(2); // not the scope's panel
    for (int n = 0; n < 100; ++n)
        m.Step();
    m.Get().UpdateDisplay();
    EXPECT_EQ(display.dirty[0], 0) << "nothing without exactly one display control";

    RecordingDisplay& one = m.ShowPanel(1);
    m.Get().UpdateDisplay();
    EXPECT_FALSE(Scope(m).Trace().running) << "no input connected";
    EXPECT_EQ(one.dirty[0], 1);
}

TEST(ScopeTool, DisplayScopeTime)
{
    const std::pair<double, const char*> cases[] = {{0.5, "0.50"},   {9.99, "9.99"}, {10.0, "10.0"},
                                                    {99.94, "99.9"}, {100.0, "100"}, {2000.0, "2000"}};
    for (const auto& [ms, text] : cases) {
        char buffer[IParameter::kDisplayTextLength];
        DisplayScopeTime(ms, buffer);
        EXPECT_STREQ(buffer, text) << ms;
    }
}

namespace {

// Two voices of a voice slot and the slot's panel, for what only a real voice
// index shows: the instance of voice 0 works, the others do nothing.
class VoiceSlot : public ModuleHost {
public:
    VoiceSlot() : clock(44100.0)
    {
        DescribeScopeTool(desc);
        voices[0].index = 0;
        voices[1].index = 1;
        for (int v = 0; v < 2; ++v) {
            scopes[v] = std::make_unique<ScopeTool>(&desc, &voices[v], this);
            scopes[v]->SetSampleRate(44100.0);
            scopes[v]->SetParam(ScopeTool::kGainA, 1.0);
            scopes[v]->SetParam(ScopeTool::kTime, 100.0);
            scopes[v]->SetParam(ScopeTool::kInputA, 1.0);
        }
        display.Resize(1);
    }
    const double* ResolveSource(PolyVoice*, int position, int) override { return position == 1 ? &input : nullptr; }
    int NoteToPitch(int note) override { return note * 128; }
    IParameter* Param(int) override { return &record; }
    int ControlBlockLength() const override { return 44; }
    const TempoClock& Clock() const override { return clock; }
    std::string WavFolder() const override { return {}; }
    void MakeRelativeWavPath(std::string&) const override {}
    int VoiceIndex(const PolyVoice* voice) const override { return voice ? voice->index : 0; }
    bool VoiceInUse(const PolyVoice* voice) const override { return voice && voice->inUse; }
    SlotDisplay* Display(int) override { return &display; }

    ModuleDescriptor desc;
    PolyVoice voices[2];
    std::unique_ptr<ScopeTool> scopes[2];
    RecordingDisplay display;
    IParameter record;
    TempoClock clock;
    double input = 0.0;
};

} // namespace

TEST(ScopeTool, OnlyVoiceZeroAndItsPause)
{
    VoiceSlot slot;
    ScopeTool& zero = *slot.scopes[0];
    ScopeTool& one = *slot.scopes[1];
    EXPECT_EQ(zero.Capacity(), 176400);
    EXPECT_EQ(one.Capacity(), 0) << "voice 1 allocates no history";
    one.UpdateDisplay();
    EXPECT_EQ(slot.display.dirty[0], 0) << "voice 1 is never displayed";

    // Voice 0 not in use: paused; the traces are computed once (a redraw is
    // pending from construction) and then stay.
    slot.input = 0.5;
    for (int n = 0; n < 5000; ++n)
        zero.ProcessSample();
    zero.UpdateDisplay();
    EXPECT_FALSE(zero.Trace().running);
    EXPECT_EQ(zero.Trace().columnsA[50], 28);
    slot.input = 0.25;
    for (int n = 0; n < 5000; ++n)
        zero.ProcessSample();
    zero.UpdateDisplay();
    EXPECT_EQ(zero.Trace().columnsA[50], 28) << "frozen while paused";
    EXPECT_EQ(slot.display.dirty[0], 2);

    slot.voices[0].inUse = true;
    zero.UpdateDisplay();
    EXPECT_TRUE(zero.Trace().running);
    EXPECT_EQ(zero.Trace().columnsA[50], 14) << "running again: the new traces";
}
