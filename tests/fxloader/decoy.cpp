// Libraries that the effect loader must pass over: DECOY_PROBE, when defined,
// is what the probe export answers; the entry point never gives an object.
#include <cstddef>

#define DECOY_EXPORT extern "C" __attribute__((visibility("default")))

#ifdef DECOY_PROBE
DECOY_EXPORT int isTarnvale()
{
    return DECOY_PROBE;
}
#endif

DECOY_EXPORT void* VSTPluginMain(void*)
{
    return nullptr;
}
