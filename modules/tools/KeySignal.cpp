/*
 * Audio form of the keyboard split: every sample it publishes, then passes in-range channels and
 * writes their sum to output 8, so the key is tested per sample.
 */
#include "modules/tools/KeySignal.h"

#include "core/ModuleDescriptor.h"

KeySignal::KeySignal(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host)
    : KeyBase(desc, voice, host, kSignalAudio)
{
}

void KeySignal::ProcessSample()
{
    PublishAudio();
    PassChannels(mAudioPending, true);
}

void DescribeKeySignal(ModuleDescriptor& desc)
{
    DescribeKeyBase(
        desc, kSignalAudio, "ABCDEFGHS",
        {"Signal A", "Signal B", "Signal C", "Signal D", "Signal E", "Signal F", "Signal G", "Signal H", "Sum"});
}
