/*
 * Tests the MTS-ESP client in Tuning against a fake master library that returns 440 Hz for every
 * note and filters note 60. The test opens the same library by path a second time to change the
 * master's connection and scale name and to read its register and deregister counters. dlopen of
 * one path yields one loaded instance, so both handles see the same globals.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "tuning/Tuning.h"

namespace {

// The test's own handle on the fake master library, to steer it.
struct FakeMaster {
    // Opened at construction with RTLD_LOCAL; it stays null if the library cannot be loaded, which
    // the test checks before any call.
    void* lib = dlopen(TV_FAKE_MTS, RTLD_NOW | RTLD_LOCAL);
    ~FakeMaster()
    {
        // Restores the fake's starting state, connected and named "Fake Scale", so a change made
        // by one test does not reach another that finds the library still loaded.
        Set(true, "Fake Scale");
        if (lib)
            dlclose(lib);
    }
    void Set(bool connected, const char* name)
    {
        // The symbol is looked up on each call and cast to the exported signature; lib must be
        // open.
        reinterpret_cast<void (*)(bool, const char*)>(dlsym(lib, "FakeMts_SetMaster"))(connected, name);
    }
    int Count(const char* fn) { return reinterpret_cast<int (*)()>(dlsym(lib, fn))(); }
};

TEST(MtsEspClient, MasterTunesFiltersAndNames)
{
    FakeMaster fake;
    ASSERT_NE(fake.lib, nullptr) << dlerror();
    // Counters are read first because earlier clients in the process may already have registered;
    // only the increase is checked.
    const int registered = fake.Count("FakeMts_Registered");
    const int deregistered = fake.Count("FakeMts_Deregistered");
    {
        Tuning tuning(TV_FAKE_MTS);
        EXPECT_EQ(fake.Count("FakeMts_Registered"), registered + 1);
        ASSERT_TRUE(tuning.Mts().HasMaster());
        for (int note : {0, 60, 127})
            EXPECT_EQ(tuning.NoteToPitch(note), 69 * 128) << "note " << note;
        EXPECT_TRUE(tuning.MtsShouldFilterNote(60));
        // A note number 128 higher is still filtered like note 60.
        EXPECT_TRUE(tuning.MtsShouldFilterNote(60 + 128));
        EXPECT_FALSE(tuning.MtsShouldFilterNote(61));
        EXPECT_EQ(tuning.DisplayName(), "Fake Scale");
        fake.Set(true, nullptr);
        // A null scale name from the master shows as "12-TET".
        EXPECT_EQ(tuning.DisplayName(), "12-TET");

        // The master goes away: equal temperament and the tuning's own name.
        fake.Set(false, "Fake Scale");
        EXPECT_EQ(tuning.NoteToPitch(61), 61 * 128);
        EXPECT_FALSE(tuning.MtsShouldFilterNote(60));
        EXPECT_EQ(tuning.DisplayName(), "Equal (Standard)");
    }
    // Leaving the scope destroys the Tuning, which must deregister exactly once.
    EXPECT_EQ(fake.Count("FakeMts_Deregistered"), deregistered + 1);
}

TEST(MtsEspClient, MissingLibraryOrSymbolMeansNoMaster)
{
    // A missing file and a library lacking MTS_GetScaleName behave alike: not loaded, no master,
    // and equal temperament.
    for (const char* path : {"/nonexistent/libMTS.so", TV_FAKE_MTS_PARTIAL}) {
        Tuning tuning(path);
        EXPECT_FALSE(tuning.Mts().IsLoaded()) << path;
        EXPECT_FALSE(tuning.Mts().HasMaster()) << path;
        EXPECT_EQ(tuning.NoteToPitch(60), 60 * 128) << path;
        EXPECT_FALSE(tuning.MtsShouldFilterNote(60)) << path;
        EXPECT_EQ(tuning.DisplayName(), "Equal (Standard)") << path;
        EXPECT_EQ(tuning.Mts().ScaleName(), "12-TET") << path;
        EXPECT_DOUBLE_EQ(tuning.Mts().NoteToFrequency(69), 440.0) << path;
    }
}

} // namespace
