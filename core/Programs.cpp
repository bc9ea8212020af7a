// Program operations: select, initialise, copy and paste, the startup bank.
#include <cstring>
#include <string>

#include "core/Tarnvale.h"
#include "platform/Resources.h"

void Tarnvale::SelectProgram(int idx)
{
    AllNotesOff();
    Synth::SelectProgram(idx);
}

void Tarnvale::InitProgram()
{
    IMutexLock lock(mMutex);
    for (int s = 0; s < kNumSlots; ++s)
        SetModuleType(s, kTypeEmpty, false, false);
    for (int idx : {static_cast<int>(kParamPortaLegato), static_cast<int>(kParamMasterOutLeft),
                    static_cast<int>(kParamMasterOutRight)}) {
        IParameter* p = GetParamEx(idx);
        p->Set(p->GetDefault());
        OnParamChange(idx);
    }
    mPanelRebuild = true;
    Synth::InitProgram();
}

void Synth::CopyProgram()
{
    IMutexLock lock(mMutex);
    mCopySource = GetCurrentPresetIdx();
    mCopyBuffer.Clear();
    SerializeState(mCopyBuffer);
}

void Synth::PasteProgram()
{
    // The copy is read outside the lock (UnserializeState takes it only to
    // make the state live), so the audio thread never waits for the parse.
    StateChunk copied;
    std::string name; // a copy: the name may be rewritten while capturing
    {
        IMutexLock lock(mMutex);
        if (mCopyBuffer.Empty())
            return;
        copied = mCopyBuffer;
        name = (mCopySource >= 0 && mCopySource < NPresets()) ? GetPresetName(mCopySource) : "";
    }
    UnserializeState(copied, 0);
    IMutexLock lock(mMutex);
    ModifyCurrentPreset(name.c_str());
    RedrawParamControls();
    ReportAllParamsToHost();
}

void Synth::LoadStartupBank()
{
    if (!mSettings.StartupBank().empty() && LoadBankFile(mSettings.StartupBank().c_str()))
        return;
    mSettings.ForgetStartupBank();
    const platform::Resource bank = platform::FindResource("PROGINIT", "PROGDATA");
    if (bank.data && bank.size > 0)
        ReadBankImage(bank.data, static_cast<int>(bank.size));
}

bool Synth::ReadBankImage(const unsigned char* bytes, int size)
{
    // Not under the lock: UnserializePresets takes it for the exchange only.
    if (!bytes || size < 160 || std::memcmp(bytes + 8, "FBCh", 4) != 0)
        return false;
    StateChunk chunk;
    chunk.Assign(bytes + 160, size - 160);
    int pos = 0;
    chunk.GetChunkHeaderVersion(&pos);
    pos = UnserializePresets(chunk, pos);
    InformHostOfProgramChange();
    return pos >= 0;
}
