// Libraries that the effect loader must pass over: DECOY_PROBE, when defined,
// is what the probe export answers; the entry point, absent with
// DECOY_NO_ENTRY, never gives an object.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "framework/vst/VstAbi.h"

#define DECOY_EXPORT extern "C" __attribute__((visibility("default")))

#ifdef DECOY_PROBE
DECOY_EXPORT int isTarnvale()
{
    return DECOY_PROBE;
}
#endif

#ifndef DECOY_NO_ENTRY
DECOY_EXPORT vst::Effect* VSTPluginMain(vst::HostCallback)
{
    return nullptr;
}
#endif

// Start-up code: leaves a mark where TV_DECOY_MARK says, so a test sees
// whether the library was ever loaded.
__attribute__((constructor)) static void MarkLoaded()
{
    if (const char* mark = std::getenv("TV_DECOY_MARK"))
        if (std::FILE* f = std::fopen(mark, "a")) {
            std::fputs("loaded\n", f);
            std::fclose(f);
        }
}
