/*
 * Makes the plug-in object the benches measure, with no settings file and its empty programs
 * filled, then opens it through the dispatcher, sets the sample rate and block size, and switches
 * it on last.
 */
#include "bench/BenchPlug.h"

#include <string>

#include "modules/ModuleRegistry.h"

namespace bench {

std::unique_ptr<Tarnvale> MakePlug(double rate, int blockSize, const Tarnvale::EditorFactory& makeEditor)
{
    auto plug = std::make_unique<Tarnvale>(nullptr, ModuleRegistry(), std::string(), makeEditor); // no settings file
    plug->FillEmptyPresets(kNumPrograms);
    plug->HostHasEffect();
    vst::Effect* e = plug->GetEffect();
    e->dispatcher(e, vst::kOpen, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, vst::kSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    e->dispatcher(e, vst::kSetBlockSize, 0, blockSize, nullptr, 0.0f);
    e->dispatcher(e, vst::kMainsChanged, 0, 1, nullptr, 0.0f);
    return plug;
}

} // namespace bench
