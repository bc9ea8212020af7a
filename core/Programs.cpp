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
    // Built like a loaded program, outside the lock: every slot Empty and a
    // voice slot, every parameter at its default (the host is told of each);
    // the tuning, the MIDI sources and the learn map stay as they are.
    auto patch = std::make_unique<Patch>(*this, Snapshot());
    patch->BuildInit();
    const bool installed = InstallPatch(patch, true);
    patch.reset();
    FreeRetiredModules();
    if (!installed)
        return;
    mPanelRebuild = true;
    ModifyCurrentPreset("Init");
    RedrawParamControls();
    ReportAllParamsToHost();
}

void Synth::CopyProgram()
{
    // Serialised outside the lock; the copy buffer changes under it.
    StateChunk copied;
    CurrentProgram current;
    if (!SerializeCurrentProgram(copied, current))
        return;
    IMutexLock lock(mMutex);
    mCopySource = current.index;
    std::swap(mCopyBuffer, copied);
}

void Synth::PasteProgram()
{
    // The copy is read and built outside the lock (UnserializeState takes it
    // only to install the built patch), so the audio thread never waits for
    // the load.
    StateChunk copied;
    std::string name; // a copy: the name may be rewritten while capturing
    {
        IMutexLock lock(mMutex);
        if (mCopyBuffer.Empty())
            return;
        copied = mCopyBuffer;
        name = (mCopySource >= 0 && mCopySource < NPresets()) ? GetPresetName(mCopySource) : "";
    }
    if (UnserializeState(copied, 0) < 0)
        return;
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
