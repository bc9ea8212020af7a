// A stand-in for the MTS-ESP master library: every note at 440 Hz, note 60
// filtered on any channel. Built twice; FAKE_MTS_PARTIAL leaves out the scale name.
#include <cstddef>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
bool g_connected = true;
const char* g_name = "Fake Scale";
int g_registered = 0;
int g_deregistered = 0;
double g_table[128];
} // namespace

EXPORT void MTS_RegisterClient()
{
    ++g_registered;
}
EXPORT void MTS_DeregisterClient()
{
    ++g_deregistered;
}
EXPORT bool MTS_HasMaster()
{
    return g_connected;
}
EXPORT bool MTS_ShouldFilterNote(char note, char /*channel*/)
{
    return note == 60;
}
EXPORT const double* MTS_GetTuningTable()
{
    for (double& f : g_table)
        f = 440.0;
    return g_table;
}
#ifndef FAKE_MTS_PARTIAL
EXPORT const char* MTS_GetScaleName()
{
    return g_name;
}
#endif

// Controls for the tests.
EXPORT void FakeMts_SetMaster(bool connected, const char* name)
{
    g_connected = connected;
    g_name = name;
}
EXPORT int FakeMts_Registered()
{
    return g_registered;
}
EXPORT int FakeMts_Deregistered()
{
    return g_deregistered;
}
