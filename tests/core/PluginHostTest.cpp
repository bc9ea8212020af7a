// The plug-in as a host sees it, loaded through its entry point.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <span>
#include <string>

#include "tests/core/EngineFixture.h"
#include "platform/Resources.h"
#include "tests/host/Analysis.h"
#include "tools/host/TestHost.h"

namespace {

using tv::test::TestHost;

class PluginHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tarnvale-host-XXXXXX";
        home = mkdtemp(tmpl);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        const char* path = std::getenv("TARNVALE_PLUGIN");
        ASSERT_NE(path, nullptr);
        ASSERT_TRUE(host.Load(path)) << host.Error();
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    // Opens the plug-in on an empty patch: its last program, given the state of
    // an initialised program (the factory bank holds no empty patch).
    void Start(double rate = 44100.0, int block = 512, bool initProgram = true)
    {
        host.Open();
        host.SetSampleRate(rate);
        host.SetBlockSize(block);
        if (initProgram) {
            host.SetProgram(63);
            ASSERT_GT(host.SetChunk(tv::test::InitProgramChunk(), true), 0);
        }
        host.Resume();
    }
    std::string home;
    TestHost host;
};

TEST_F(PluginHost, Identity)
{
    Start();
    vst::Effect* e = host.GetEffect();
    EXPECT_EQ(e->magic, vst::kEffectMagic);
    EXPECT_EQ(e->uniqueId, vst::FourCC('w', 'm', 'T', 'V'));
    EXPECT_EQ(host.Dispatch(vst::kGetVendorVersion), 10204);
    EXPECT_EQ(e->version, 10204); // what hosts show as the version
    EXPECT_EQ(host.NumParams(), 300);
    EXPECT_EQ(host.NumPrograms(), 64);
    EXPECT_EQ(host.NumInputs(), 2);
    EXPECT_EQ(host.NumOutputs(), 2);
    const vst::int32 want =
        vst::kFlagIsSynth | vst::kFlagProgramChunks | vst::kFlagCanReplacing | vst::kFlagCanDoubleReplacing;
    EXPECT_EQ(host.Flags() & want, want);
    EXPECT_EQ(host.Flags() & vst::kFlagHasEditor, vst::kFlagHasEditor);
    const auto rect = host.EditorRect();
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->right - rect->left, 1280);
    EXPECT_EQ(rect->bottom - rect->top, 650);
    EXPECT_EQ(host.Dispatch(vst::kGetPlugCategory), vst::kCategorySynth);
    EXPECT_EQ(host.Dispatch(vst::kGetVstVersion), 2400);
    EXPECT_EQ(host.EffectName(), "Tarnvale");
    EXPECT_EQ(host.Vendor(), "Wendmoor");
    for (int pin = 0; pin < 2; ++pin) {
        auto in = host.InputProperties(pin);
        auto out = host.OutputProperties(pin);
        ASSERT_TRUE(in && out);
        EXPECT_STREQ(in->label, "Tarnvale ");
        EXPECT_STREQ(out->label, "Tarnvale ");
    }
    EXPECT_FALSE(host.InputProperties(2));
    EXPECT_EQ(host.CanDo("receiveVstMidiEvent"), 1);
    EXPECT_EQ(host.CanDo("receiveVstTimeInfo"), 1);
    EXPECT_EQ(host.CanDo("bogus"), 0);
    EXPECT_EQ(host.Dispatch(vst::kCanBeAutomated, 299), 1);
    EXPECT_EQ(host.Dispatch(vst::kCanBeAutomated, 300), 0);
    EXPECT_EQ(host.Dispatch(vst::kSetProcessPrecision, 0, vst::kPrecision64), 1);
}

TEST_F(PluginHost, ParameterNamesAndDisplayTexts)
{
    Start();
    struct Case {
        int index;
        const char* name;
        const char* display;
    };
    const Case cases[] = {
        {0, "M:0 P:0", "0.000"},      {55, "M:3 P:7", "0.000"},     {287, "M:17 P:15", "0.000"},
        {288, "Voices", "1"},         {291, "Volume", "-6.0"},      {292, "Out Trigger", "Multiple"},
        {295, "Out Sustain", "1.00"}, {296, "Out Release", "0.00"}, {297, "PB Range", "2"},
        {298, "Portamnt", "0.000"},   {299, "Custom Tun", "Off"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host.ParamName(c.index), c.name) << c.index;
        EXPECT_EQ(host.ParamDisplay(c.index), c.display) << c.index;
        EXPECT_EQ(host.ParamLabel(c.index), "") << c.index;
    }
    // Display texts follow the value and use "." whatever the locale.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    host.SetParameter(291, 0.0f);
    EXPECT_EQ(host.ParamDisplay(291), "-oo");
    host.SetParameter(291, 1.0f);
    EXPECT_EQ(host.ParamDisplay(291), "6.0");
    host.SetParameter(296, 0.999f);
    EXPECT_EQ(host.ParamDisplay(296), "1.00");
    host.SetParameter(296, 1.0f);
    EXPECT_EQ(host.ParamDisplay(296), "HOLD");
    host.SetParameter(7, 0.25f);
    EXPECT_EQ(host.ParamDisplay(7), "0.250");
    EXPECT_FLOAT_EQ(host.GetParameter(7), 0.25f);
    // Values from outside are clamped; NaN becomes 0.
    host.SetParameter(8, 7.0f);
    EXPECT_FLOAT_EQ(host.GetParameter(8), 1.0f);
    host.SetParameter(8, std::nanf(""));
    EXPECT_FLOAT_EQ(host.GetParameter(8), 0.0f);
    EXPECT_FLOAT_EQ(host.GetParameter(300), 0.0f);
    if (german)
        std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(PluginHost, ProgramsComeFromTheEmbeddedBank)
{
    Start(44100.0, 512, false);
    if (platform::FindResource("PROGINIT", "PROGDATA").size == 0) {
        // Without a bank the first program is captured as a user preset and
        // the rest are filled as "Empty".
        EXPECT_EQ(host.ProgramNameIndexed(0), "user preset 1");
        for (int i = 1; i < 64; ++i)
            EXPECT_EQ(host.ProgramNameIndexed(i), "Empty") << i;
    } else {
        // The factory bank initialises all 64 with designed programs: none is
        // left "Empty" or "Init".
        for (int i = 0; i < 64; ++i) {
            EXPECT_NE(host.ProgramNameIndexed(i), "Empty") << i;
            EXPECT_NE(host.ProgramNameIndexed(i), "Init") << i;
            EXPECT_NE(host.ProgramNameIndexed(i), "") << i;
        }
    }
    EXPECT_EQ(host.ProgramNameIndexed(64), "");
    EXPECT_EQ(host.GetProgram(), 0);
    EXPECT_EQ(host.ProgramName(), host.ProgramNameIndexed(0));
}

TEST_F(PluginHost, StringsAreCappedForTheHost)
{
    Start();
    host.Dispatch(vst::kSetProgramName, 0, 0, const_cast<char*>("A very long program name of more than 24"));
    const std::string name = host.ProgramName();
    EXPECT_EQ(name, std::string("A very long program name of more than 24").substr(0, 23));
    EXPECT_LE(host.LastStringExtent(), static_cast<std::size_t>(vst::kMaxProgramNameLength));
    EXPECT_EQ(host.Dispatch(vst::kGetEffectName, 0, 0, nullptr), 0);
}

TEST_F(PluginHost, NoHostNotificationsBeforeTheEffectIsHandedOver)
{
    // Loading constructs the object and applies program 0: nothing may reach
    // the host before VSTPluginMain returns.
    EXPECT_TRUE(host.Automations().empty());
    EXPECT_EQ(host.CallCount(vst::kHostAutomate), 0);
    EXPECT_EQ(host.CallCount(vst::kHostUpdateDisplay), 0);
    host.Open();
    // A display update held back during construction is delivered once.
    EXPECT_LE(host.UpdateDisplayCount(), 1);
}

TEST_F(PluginHost, RendersSilenceAndFiniteOutputInBothPrecisions)
{
    Start();
    host.SendMidi({{10, {0x90, 60, 100}}});
    host.Process(512);
    for (int ch = 0; ch < 2; ++ch)
        for (float v : host.Output(ch))
            ASSERT_EQ(v, 0.0f);
    host.ProcessDouble(300);
    for (int ch = 0; ch < 2; ++ch)
        for (double v : host.OutputDouble(ch))
            ASSERT_EQ(v, 0.0);
}

TEST_F(PluginHost, ProcessBeforeResetOrBelowOneKilohertzIsSilent)
{
    host.Process(256); // no sample rate or block size set yet
    for (float v : host.Output(0))
        ASSERT_EQ(v, 0.0f);
    host.Open();
    host.SetSampleRate(500.0);
    host.SetBlockSize(64);
    host.Resume();
    host.SendMidi({{0, {0x90, 60, 100}}});
    host.Process(64);
    for (float v : host.Output(1))
        ASSERT_TRUE(std::isfinite(v) && v == 0.0f);
}

// A rate no host plays (or none at all) is refused: the last good one stays.
TEST_F(PluginHost, AnAbsurdSampleRateIsRefused)
{
    host.Open();
    host.SetSampleRate(48000.0);
    host.SetBlockSize(256);
    for (double sr : {1e12, std::numeric_limits<double>::infinity(), std::nan(""), -48000.0})
        host.SetSampleRate(sr);
    host.SetProgram(0); // a saw at the key's pitch
    host.Resume();
    host.SendMidi({{0, {0x90, 69, 100}}});
    const auto out = host.Render(48000);
    const std::span<const float> steady(out[0].data() + 24000, 16384);
    EXPECT_NEAR(tv::test::Cents(tv::test::EstimateFundamental(steady, 48000.0), 440.0), 0.0, 5.0);
}

// Hosts send the block size again on every resume: at the size set last it
// changes nothing, the sound going on as in an instance that never got it
// (it was a reset, which stopped the notes).
TEST_F(PluginHost, TheBlockSizeSetAgainChangesNothing)
{
    TestHost other;
    ASSERT_TRUE(other.Load(std::getenv("TARNVALE_PLUGIN")));
    for (TestHost* h : {&host, &other}) {
        h->Open();
        h->SetSampleRate(48000.0);
        h->SetBlockSize(256);
        h->SetProgram(0); // a saw
        h->Resume();
        h->SendMidi({{0, {0x90, 57, 100}}});
        h->Render(4800);
    }
    host.SetBlockSize(256);
    const auto again = host.Render(4800);
    const auto never = other.Render(4800);
    EXPECT_EQ(again[0], never[0]);
    EXPECT_GT(tv::test::Rms(again[0]), 0.01);
}

TEST_F(PluginHost, ChunksRoundTripBetweenInstances)
{
    Start();
    host.SetParameter(291, 0.75f);
    const auto program = host.GetChunk(true);
    const auto bank = host.GetChunk(false);
    ASSERT_GT(program.size(), 8u);
    ASSERT_GT(bank.size(), program.size());

    TestHost other;
    ASSERT_TRUE(other.Load(std::getenv("TARNVALE_PLUGIN")));
    other.Open();
    other.SetSampleRate(44100);
    other.SetBlockSize(512);
    EXPECT_EQ(other.SetChunk(bank, false), 1);
    EXPECT_EQ(other.GetChunk(false), bank);
    EXPECT_EQ(other.SetChunk(program, true), 1);
    EXPECT_EQ(other.GetChunk(true), program);
    EXPECT_FLOAT_EQ(other.GetParameter(291), 0.75f);
}

TEST(PluginEntry, MainHandsTheCallbackThroughAndProbeAnswers)
{
    void* lib = dlopen(std::getenv("TARNVALE_PLUGIN"), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto probe = reinterpret_cast<int (*)()>(dlsym(lib, "isTarnvale"));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe(), 1);
    auto mainEntry = reinterpret_cast<vst::PluginMainProc>(dlsym(lib, "main"));
    ASSERT_NE(mainEntry, nullptr);
    static int calls = 0;
    vst::HostCallback cb = [](vst::Effect*, vst::int32 op, vst::int32, vst::intptr, void*, float) -> vst::intptr {
        ++calls;
        return op == vst::kHostVersion ? 2400 : 0;
    };
    vst::Effect* e = mainEntry(cb);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->magic, vst::kEffectMagic);
    // The callback reached the plug-in unchanged: a process call asks it for
    // the time information.
    e->dispatcher(e, vst::kOpen, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, vst::kSetSampleRate, 0, 0, nullptr, 48000.0f);
    const int before = calls;
    float l[64] = {}, r[64] = {};
    float* io[2] = {l, r};
    e->processReplacing(e, io, io, 64);
    EXPECT_GT(calls, before);
    e->setParameter(e, 291, 0.3f);
    EXPECT_NEAR(e->getParameter(e, 291), 0.3f, 1e-6);
    e->dispatcher(e, vst::kClose, 0, 0, nullptr, 0.0f);
    dlclose(lib);
}

} // namespace
