/*
 * Gate form of the keyboard split: each control tick publishes, then passes every in-range
 * channel's gate, with no sum output.
 */
#include "modules/tools/KeyGate.h"

#include "core/ModuleDescriptor.h"

KeyGate::KeyGate(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host) : KeyBase(desc, voice, host, kSignalGate)
{
}

void KeyGate::ControlTick(bool /*sounding*/)
{
    PublishGate();
    PassChannels(mGatePending, false);
}

void DescribeKeyGate(ModuleDescriptor& desc)
{
    DescribeKeyBase(desc, kSignalGate, "ABCDEFGH",
                    {"Gate A", "Gate B", "Gate C", "Gate D", "Gate E", "Gate F", "Gate G", "Gate H"});
}
