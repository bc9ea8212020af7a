// VST program and bank files.
#include "core/Synth.h"

bool Synth::SaveProgramFile(const char*)
{
    return false;
}

bool Synth::SaveBankFile(const char*)
{
    return false;
}

bool Synth::LoadProgramFile(const char*)
{
    return false;
}

bool Synth::LoadBankFile(const char*)
{
    return false;
}
