// The effect variant: copies of the loader and the synthesizer library in
// temporary folders, loaded through the test host.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/Constants.h"
#include "core/Tarnvale.h"
#include "core/EngineFixture.h"
#include "host/TestHost.h"
#include "modules/ModuleRegistry.h"

namespace {

namespace fs = std::filesystem;
using tv::test::TestHost;

constexpr vst::int32 kFxId = vst::FourCC('w', 'm', 'T', 'X');

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string MakeTempFolder(const char* stem)
{
    std::string templ = (fs::temp_directory_path() / (std::string(stem) + "_XXXXXX")).string();
    return ::mkdtemp(templ.data()) ? templ : std::string();
}

// Keeps every plug-in object's settings file out of the user's folders.
class SettingsHome : public ::testing::Environment {
public:
    void SetUp() override
    {
        mFolder = MakeTempFolder("tv_fx_home");
        ASSERT_FALSE(mFolder.empty());
        ::setenv("XDG_DATA_HOME", mFolder.c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(mFolder, ec);
    }

private:
    std::string mFolder;
};

[[maybe_unused]] ::testing::Environment* const kSettingsHome = ::testing::AddGlobalTestEnvironment(new SettingsHome);

// A temporary plug-in folder; removed with everything in it.
class PluginFolder {
public:
    PluginFolder() : mPath(MakeTempFolder("tv_fx")) {}
    ~PluginFolder()
    {
        std::error_code ec;
        fs::remove_all(mPath, ec);
    }
    PluginFolder(const PluginFolder&) = delete;
    PluginFolder& operator=(const PluginFolder&) = delete;

    // Copies file into the folder as name (default: its own name); returns the new path.
    std::string Add(const std::string& file, std::string name = {})
    {
        if (name.empty())
            name = fs::path(file).filename().string();
        const fs::path to = fs::path(mPath) / name;
        fs::copy_file(file, to, fs::copy_options::overwrite_existing);
        return to.string();
    }
    std::string AddLoader() { return Add(Env("TARNVALE_FX_PLUGIN")); }
    std::string AddSynth(std::string name = {}) { return Add(Env("TARNVALE_PLUGIN"), std::move(name)); }
    void AddFolder(const std::string& name) { fs::create_directory(fs::path(mPath) / name); }
    std::string Path(const std::string& name) const { return (fs::path(mPath) / name).string(); }

private:
    std::string mPath;
};

bool IsLoaded(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

std::string LibraryOf(const void* address)
{
    Dl_info info{};
    return dladdr(address, &info) && info.dli_fname ? fs::weakly_canonical(info.dli_fname).string() : "";
}

// The synthesizer's object behind an effect record. The test links the same
// engine library that the plug-in library was linked from, so both copies of
// the class share one layout.
const Tarnvale& SynthObject(vst::Effect* effect)
{
    return *static_cast<const Tarnvale*>(IPlugVST::FromEffect(effect));
}

class FxLoader : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Env("TARNVALE_PLUGIN").empty());
        ASSERT_FALSE(Env("TARNVALE_FX_PLUGIN").empty());
    }
};

TEST_F(FxLoader, PresentsTheSynthesizerAsAnEffect)
{
    PluginFolder folder;
    const std::string loader = folder.AddLoader();
    const std::string synth = fs::weakly_canonical(folder.AddSynth()).string();

    TestHost first, second;
    ASSERT_TRUE(first.Load(loader)) << first.Error();
    ASSERT_TRUE(second.Load(loader)) << second.Error();
    EXPECT_NE(first.GetEffect(), second.GetEffect());
    EXPECT_EQ(first.GetEffect()->dispatcher, second.GetEffect()->dispatcher);

    for (TestHost* host : {&first, &second}) {
        vst::Effect* effect = host->GetEffect();
        EXPECT_EQ(effect->uniqueId, kFxId);
        EXPECT_EQ(host->Flags() & vst::kFlagIsSynth, 0);
        EXPECT_NE(host->Flags() & vst::kFlagProgramChunks, 0);
        EXPECT_EQ(host->Dispatch(vst::kGetPlugCategory), vst::kCategoryEffect);
        EXPECT_EQ(host->EffectName(), "Tarnvale FX");
        EXPECT_EQ(host->LastStringExtent(), 12u);
        EXPECT_EQ(host->Dispatch(vst::kGetEffectName, 0, 0, nullptr), 0);
        // Everything else is the synthesizer's, from the copy in this folder.
        EXPECT_EQ(LibraryOf(reinterpret_cast<const void*>(effect->processReplacing)), synth);
        EXPECT_EQ(host->Vendor(), "Wendmoor");
        EXPECT_EQ(host->Dispatch(vst::kGetVendorVersion), 10204);
        EXPECT_EQ(host->NumParams(), 300);
        EXPECT_EQ(host->NumPrograms(), 64);
        EXPECT_EQ(host->ParamName(kParamVolume), "Volume");
        host->SetProgram(3);
        EXPECT_EQ(host->GetProgram(), 3);
    }
    first.Close();
    EXPECT_EQ(second.EffectName(), "Tarnvale FX");
    EXPECT_EQ(second.Vendor(), "Wendmoor");
}

// "main" hands the host's callback through, and close reaches the synthesizer.
TEST_F(FxLoader, MainAndCloseArePassedThrough)
{
    PluginFolder folder;
    const std::string loaderPath = folder.AddLoader();
    folder.AddSynth();

    static std::vector<std::pair<vst::Effect*, vst::int32>> calls;
    calls.clear();
    const vst::HostCallback recorder = [](vst::Effect* e, vst::int32 opcode, vst::int32, vst::intptr, void*,
                                          float) -> vst::intptr {
        calls.emplace_back(e, opcode);
        return opcode == vst::kHostVersion ? 2400 : 0;
    };

    void* loader = dlopen(loaderPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(loader, nullptr) << dlerror();
    auto* entry = reinterpret_cast<vst::PluginMainProc>(dlsym(loader, "main"));
    ASSERT_NE(entry, nullptr);
    vst::Effect* effect = entry(recorder);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->uniqueId, kFxId);
    // The process call asks the host for the time through the callback it was created with.
    effect->dispatcher(effect, vst::kSetSampleRate, 0, 0, nullptr, 48000.0f);
    float in[2][64] = {}, out[2][64] = {};
    float* inputs[2] = {in[0], in[1]};
    float* outputs[2] = {out[0], out[1]};
    effect->processReplacing(effect, inputs, outputs, 64);
    EXPECT_NE(std::find(calls.begin(), calls.end(), std::make_pair(effect, vst::int32{vst::kHostGetTime})),
              calls.end());
    EXPECT_EQ(effect->dispatcher(effect, vst::kClose, 0, 0, nullptr, 0.0f), 1);
    dlclose(loader);
}

TEST_F(FxLoader, FolderSearch)
{
    const std::string synthFile = fs::path(Env("TARNVALE_PLUGIN")).filename().string();
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // source, name in the folder
        std::vector<std::string> folders;
        std::string synthName; // empty: no synthesizer library
        bool found;
    };
    const Case cases[] = {
        {"the loader alone", {}, {}, "", false},
        {"decoys and a folder before the synthesizer",
         {{TV_DECOY_NOPROBE, "Decoy1.SO"}, {TV_DECOY_ZERO, "Decoy2.so"}},
         {"A.so"},
         synthFile,
         true},
        {"extension in capitals", {}, {}, "TARNVALE.SO", true},
        {"other extension", {}, {}, synthFile + ".bak", false},
        {"decoys only", {{TV_DECOY_NOPROBE, "Decoy1.so"}, {TV_DECOY_ZERO, "Decoy2.so"}}, {}, "", false},
        {"probe passes but no object", {{TV_DECOY_NOOBJECT, "Decoy.so"}}, {}, synthFile, false},
        {"probe passes but no entry point, before the synthesizer", {{TV_DECOY_NOENTRY, "A.so"}}, {}, synthFile, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PluginFolder folder;
        const std::string loader = folder.AddLoader();
        for (const auto& [source, name] : c.files)
            folder.Add(source, name);
        for (const std::string& name : c.folders)
            folder.AddFolder(name);
        if (!c.synthName.empty())
            folder.AddSynth(c.synthName);

        TestHost host;
        EXPECT_EQ(host.Load(loader), c.found) << host.Error();
        for (const auto& [source, name] : c.files)
            EXPECT_EQ(IsLoaded(folder.Path(name)), std::string(source) == TV_DECOY_NOOBJECT) << name;
        // The synthesizer library stays loaded once it has made an object.
        if (c.found) {
            EXPECT_EQ(host.GetEffect()->uniqueId, kFxId);
            EXPECT_TRUE(IsLoaded(folder.Path(c.synthName)));
        }
    }
}

// Libraries without the probe export are never loaded: their start-up code
// does not run inside the host (the file is read, not loaded). A library
// that exports the probe is loaded to ask it.
TEST_F(FxLoader, OnlyLibrariesExportingTheProbeAreLoaded)
{
    PluginFolder folder;
    const std::string loader = folder.AddLoader();
    folder.Add(TV_DECOY_NOPROBE, "Decoy1.so");
    folder.Add(TV_DECOY_ZERO, "Decoy2.so");
    folder.AddSynth("z-synth.so");
    const std::string mark = folder.Path("mark.txt");
    setenv("TV_DECOY_MARK", mark.c_str(), 1);
    TestHost host;
    EXPECT_TRUE(host.Load(loader)) << host.Error();
    unsetenv("TV_DECOY_MARK");
    std::ifstream in(mark);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "loaded\n") << "only the decoy that exports the probe may run its start-up code";
}

// The stored dispatcher never changes: once the folder yields another copy of
// the synthesizer library, that copy's object is refused and the first
// instance keeps working.
TEST_F(FxLoader, AnotherSynthesizerCopyIsRefused)
{
    PluginFolder folder;
    const std::string loader = folder.AddLoader();
    folder.AddSynth("b.so");
    TestHost first;
    ASSERT_TRUE(first.Load(loader)) << first.Error();

    folder.AddSynth("a.so");
    TestHost second;
    EXPECT_FALSE(second.Load(loader));

    EXPECT_EQ(first.EffectName(), "Tarnvale FX");
    EXPECT_EQ(first.Vendor(), "Wendmoor");
}

TEST_F(FxLoader, VersionLabelShowsTheEffectVariantAfterReset)
{
    PluginFolder folder;
    const std::string loader = folder.AddLoader();
    folder.AddSynth();
    struct Case {
        std::string path;
        const char* label;
    };
    for (const Case& c : {Case{Env("TARNVALE_PLUGIN"), "v1.2.4"}, Case{loader, "v1.2.4FX"}}) {
        SCOPED_TRACE(c.path);
        TestHost host;
        ASSERT_TRUE(host.Load(c.path)) << host.Error();
        host.SetSampleRate(48000.0);
        EXPECT_STREQ(SynthObject(host.GetEffect()).VersionLabelText(), c.label);
    }
}

// A patch that routes the external input to the master outputs passes the
// track's audio through at the master volume.
TEST_F(FxLoader, TrackInputReachesTheOutputs)
{
    std::vector<std::uint8_t> chunk;
    {
        Tarnvale plug(nullptr, ModuleRegistry(), tv::test::TestSettingsFile());
        plug.InitProgram(); // an empty patch at default volume, whatever the bank's first program is
        const SourceList& master = plug.MasterSources();
        const std::pair<int, const char*> routes[] = {{kParamMasterOutLeft, "Ext.L"}, {kParamMasterOutRight, "Ext.R"}};
        for (const auto& [param, name] : routes) {
            int position = -1;
            for (int p = 0; const SignalSource* s = master.FindByPosition(p, kSignalAudio); ++p)
                if (std::strcmp(s->shortName, name) == 0)
                    position = p;
            ASSERT_GE(position, 0) << name;
            plug.SetParamFromEditor(param, plug.GetParamEx(param)->ParamNormalized(position));
        }
        vst::Effect* effect = plug.GetEffect();
        void* data = nullptr;
        const vst::intptr size = effect->dispatcher(effect, vst::kGetChunk, 1, 0, &data, 0.0f);
        ASSERT_GT(size, 0);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        chunk.assign(bytes, bytes + size);
    }

    PluginFolder folder;
    const std::string loader = folder.AddLoader();
    folder.AddSynth();
    TestHost host;
    ASSERT_TRUE(host.Load(loader)) << host.Error();
    host.SetSampleRate(48000.0);
    host.SetBlockSize(256);
    EXPECT_NE(host.SetChunk(chunk, true), 0);
    host.Resume();

    constexpr int kFrames = 2000;
    std::vector<float> left(kFrames), right(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        left[i] = static_cast<float>(0.8 * std::sin(0.03 * i));
        right[i] = static_cast<float>(0.6 * std::cos(0.011 * i));
    }
    host.SetInput(0, left);
    host.SetInput(1, right);
    const auto out = host.Render(kFrames);
    ASSERT_EQ(out[0].size(), static_cast<std::size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_FLOAT_EQ(out[0][i], 0.5f * left[i]) << i;
        ASSERT_FLOAT_EQ(out[1][i], 0.5f * right[i]) << i;
    }
}

} // namespace
