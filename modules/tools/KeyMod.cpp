/*
 * Modulation form of the keyboard split: each control tick publishes, then passes in-range
 * channels to outputs 0 to 7 and their sum to output 8.
 */
#include "modules/tools/KeyMod.h"

#include "core/ModuleDescriptor.h"

KeyMod::KeyMod(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : KeyBase(desc, voice, host, kSignalMod) {}

void KeyMod::ControlTick(bool /*sounding*/)
{
    PublishMod();
    PassChannels(mModPending, true);
}

void DescribeKeyMod(ModuleDescriptor& desc)
{
    DescribeKeyBase(desc, kSignalMod, "ABCDEFGHS",
                    {"Mod A", "Mod B", "Mod C", "Mod D", "Mod E", "Mod F", "Mod G", "Mod H", "Sum"});
}
