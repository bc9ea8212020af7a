// Master parameters and the parameter-change handler.
#include <cmath>

#include "core/DisplayCallbacks.h"
#include "core/Module.h"
#include "core/Tarnvale.h"
#include "platform/Text.h"

namespace {

const int kVoiceCounts[11] = {1, 2, 4, 8, 12, 16, 20, 24, 32, 48, 64};

void FormatOutRelease(double x, char* out)
{
    if (x < 1.0)
        text::FormatFixed(out, IParameter::kDisplayTextLength, x, 2);
    else
        text::CopyString(out, "HOLD", IParameter::kDisplayTextLength);
}

} // namespace

void Tarnvale::InitMasterParams()
{
    static const char* const kVoices[] = {"1", "2", "4", "8", "12", "16", "20", "24", "32", "48", "64"};
    static const char* const kTrigger[] = {"Single", "Multiple"};
    static const char* const kOffOn[] = {"Off", "On"};
    static const char* const kLegato[] = {"On", "Legato"};

    InitHostEnumParam(kParamVoices, "Voices", 0, 11, kVoices);
    GetParam(kParamVoicesSumLeft)->InitEnumParam("Voices Sum Left", 0, 1, nullptr);
    GetParam(kParamVoicesSumRight)->InitEnumParam("Voices Sum Right", 0, 1, nullptr);
    GetParam(kParamVolume)->InitDoubleParam("Volume", 0.5, 0.0, 2.0, 0.01, "", "", 1.0);
    GetParam(kParamVolume)->SetDisplayCallback(DisplayDecibels);
    InitHostEnumParam(kParamOutTrigger, "Out Trigger", 1, 2, kTrigger);
    GetParam(kParamOutAttack)->InitDoubleParam("Out Attack", 0.0, 0.0, 1.0, 0.01, "", "", 1.0);
    GetParam(kParamOutDecay)->InitDoubleParam("Out Decay", 0.0, 0.0, 1.0, 0.01, "", "", 1.0);
    GetParam(kParamOutSustain)->InitDoubleParam("Out Sustain", 1.0, 0.0, 1.0, 0.01, "", "", 1.0);
    GetParam(kParamOutRelease)->InitDoubleParam("Out Release", 0.0, 0.0, 1.0, 0.01, "", "", 1.0);
    GetParam(kParamOutRelease)->SetDisplayCallback(FormatOutRelease);
    GetParam(kParamPBRange)->SetType(IParameter::kTypeInt);
    GetParam(kParamPBRange)->InitDoubleParam("PB Range", 2.0, -24.0, 24.0, 1.0, "", "", 1.0);
    GetParam(kParamPortamento)->InitDoubleParam("Portamnt", 0.0, 0.0, 5.0, 0.001, "", "", 4.0);
    InitHostEnumParam(kParamCustomTuning, "Custom Tun", 0, 2, kOffOn);
    GetParamEx(kParamPortaLegato)->InitEnumParam("Porta Legato", 0, 2, kLegato);
    GetParamEx(kParamMasterOutLeft)->InitEnumParam("Master Out Left", 1, 1, nullptr);
    GetParamEx(kParamMasterOutRight)->InitEnumParam("Master Out Right", 2, 1, nullptr);
}

void Tarnvale::OnParamChange(int i)
{
    IMutexLock lock(mMutex);
    if (mBulkLoad)
        return;
    Synth::OnParamChange(i);
    const double v = GetParamEx(i)->Value();

    if (i > kNumSlotParams - 1) {
        bool voiceStep = false;
        switch (i) {
        case kParamVoices: {
            const double t = std::trunc(v);
            if (!(t >= 0.0 && t <= 10.0))
                return;
            const int n = kVoiceCounts[static_cast<int>(t)];
            if (n == mActiveVoices)
                return;
            AllNotesOff();
            mActiveVoices = n;
            for (int k = -kNumExtraParams; k <= kParamMasterOutRight; ++k)
                OnParamChange(k);
            return;
        }
        case kParamVolume:
            mVolume = v;
            return;
        case kParamPBRange:
            mPBRange = v * 128.0;
            voiceStep = true;
            break;
        case kParamPortamento:
            mGlideTime = v;
            voiceStep = true;
            break;
        case kParamCustomTuning:
            mCustomTuningOn = v >= 0.5;
            return;
        case kParamPortaLegato:
            mLegato = v >= 0.5;
            voiceStep = true;
            break;
        case kParamMasterOutLeft:
        case kParamMasterOutRight: {
            const double* src = ResolveMasterSource(static_cast<int>(v), kSignalAudio);
            (i == kParamMasterOutLeft ? mMasterOutLeft : mMasterOutRight) = src ? src : &mConstZero;
            return;
        }
        default:
            voiceStep = true;
            break;
        }
        if (voiceStep)
            for (int k = 0; k < mActiveVoices; ++k)
                mVoices[k].SetParam(i, v);
        return;
    }

    const bool extra = i < 0;
    const int j = extra ? i + kNumExtraParams : i;
    const int slot = j / kParamsPerSlot;
    const unsigned k = static_cast<unsigned>(j % kParamsPerSlot);
    if (mDescriptors[slot].master) {
        if (extra)
            mMasterModules[slot]->SetExtraInput(k, v);
        else
            mMasterModules[slot]->SetParam(k, v);
        return;
    }
    for (int n = 0; n < mActiveVoices; ++n) {
        Module* m = mVoices[n].OwnModule(slot);
        if (extra)
            m->SetExtraInput(k, v);
        else
            m->SetParam(k, v);
    }
}

void Tarnvale::SetParamFromEditor(int i, double normalized)
{
    IMutexLock lock(mMutex);
    if (i < 0 || i > kParamCustomTuning) {
        GetParamEx(i)->SetParamNormalized(normalized);
        OnParamChange(i);
        return;
    }
    Synth::SetParamFromEditor(i, normalized);
}
