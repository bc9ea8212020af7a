// The library's exported entry points.
#include <mutex>
#include <new>

#include "core/Tarnvale.h"
#include "modules/ModuleRegistry.h"
#include "plugin/EditorFactory.h"

// Exports the symbol under its C name with default visibility.
#define TARNVALE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex& CreationMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

TARNVALE_EXPORT vst::Effect* VSTPluginMain(vst::HostCallback host)
{
    // Creation from several host threads runs one at a time.
    std::lock_guard<std::mutex> lock(CreationMutex());
    Tarnvale* plug = nullptr;
    try {
        plug = new Tarnvale(host, ModuleRegistry(), Settings::DefaultFile(), TarnvaleEditorFactory());
    } catch (...) {
        return nullptr;
    }
    plug->FillEmptyPresets(kNumPrograms);
    vst::Effect* effect = plug->GetEffect();
    // The host is always told of at least one program.
    if (effect->numPrograms < 1)
        effect->numPrograms = 1;
    return effect;
}

// Older hosts look for "main": it hands the callback through unchanged.
TARNVALE_EXPORT vst::Effect* MainEntry(vst::HostCallback host) __asm__("main");
// The asm label above gives this function the symbol name "main".
TARNVALE_EXPORT vst::Effect* MainEntry(vst::HostCallback host)
{
    return VSTPluginMain(host);
}

TARNVALE_EXPORT int isTarnvale()
{
    return 1;
}
