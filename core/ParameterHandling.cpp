// Master parameters and the parameter-change handler.
#include <algorithm>
#include <cmath>

#include "core/DisplayCallbacks.h"
#include "core/Module.h"
#include "core/Patch.h"
#include "core/Tarnvale.h"
#include "platform/Text.h"

namespace {

// Indexed by the Voices parameter's position 0..10 and must match the kVoices labels in
// SetUpMasterParams.
const int kVoiceCounts[11] = {1, 2, 4, 8, 12, 16, 20, 24, 32, 48, 64};

void FormatOutRelease(double x, char* out)
{
    // Values below 1 show two decimals; the top value, 1.0, reads HOLD.
    if (x < 1.0)
        text::FormatFixed(out, IParameter::kDisplayTextLength, x, 2);
    else
        text::CopyString(out, "HOLD", IParameter::kDisplayTextLength);
}

} // namespace

void Patch::SetUpMasterParams()
{
    static const char* const kVoices[] = {"1", "2", "4", "8", "12", "16", "20", "24", "32", "48", "64"};
    static const char* const kTrigger[] = {"Single", "Multiple"};
    static const char* const kOffOn[] = {"Off", "On"};
    static const char* const kLegato[] = {"On", "Legato"};

    Param(kParamVoices)->InitHostEnumParam("Voices", 0, 11, kVoices);
    Param(kParamVoicesSumLeft)->InitEnumParam("Voices Sum Left", 0, 1, nullptr);
    Param(kParamVoicesSumRight)->InitEnumParam("Voices Sum Right", 0, 1, nullptr);
    Param(kParamVolume)->InitDoubleParam("Volume", 0.5, 0.0, 2.0, 0.01, "", "", 1.0);
    Param(kParamVolume)->SetDisplayCallback(DisplayDecibels);
    Param(kParamOutTrigger)->InitHostEnumParam("Out Trigger", 1, 2, kTrigger);
    Param(kParamOutAttack)->InitDoubleParam("Out Attack", 0.0, 0.0, 1.0, 0.01, "", "", 1.0);
    Param(kParamOutDecay)->InitDoubleParam("Out Decay", 0.0, 0.0, 1.0, 0.01, "", "", 1.0);
    Param(kParamOutSustain)->InitDoubleParam("Out Sustain", 1.0, 0.0, 1.0, 0.01, "", "", 1.0);
    Param(kParamOutRelease)->InitDoubleParam("Out Release", 0.0, 0.0, 1.0, 0.01, "", "", 1.0);
    Param(kParamOutRelease)->SetDisplayCallback(FormatOutRelease);
    Param(kParamPBRange)->SetType(IParameter::kTypeInt);
    Param(kParamPBRange)->InitDoubleParam("PB Range", 2.0, -24.0, 24.0, 1.0, "", "", 1.0);
    Param(kParamPortamento)->InitDoubleParam("Portamnt", 0.0, 0.0, 5.0, 0.001, "", "", 4.0);
    Param(kParamCustomTuning)->InitHostEnumParam("Custom Tun", 0, 2, kOffOn);
    Param(kParamPortaLegato)->InitEnumParam("Porta Legato", 0, 2, kLegato);
    Param(kParamMasterOutLeft)->InitEnumParam("Master Out Left", 1, 1, nullptr);
    Param(kParamMasterOutRight)->InitEnumParam("Master Out Right", 2, 1, nullptr);
}

void Tarnvale::InitMasterParams()
{
    IMutexLock lock(mMutex);
    mPatch->SetUpMasterParams();
}

void Tarnvale::OnParamChange(int i)
{
    IMutexLock lock(mMutex);
    // During a bulk load, changes are neither passed to Synth nor applied to the patch.
    if (mBulkLoad)
        return;
    Synth::OnParamChange(i);
    if (i == kParamVoices)
        ChangeVoiceCount();
    else
        mPatch->ParamChanged(i);
}

int Tarnvale::VoiceCountSetting()
{
    const double t = std::trunc(GetParamEx(kParamVoices)->Value());
    // Position 4.0 gives 12 voices. A position outside 0..10 gives 0, which ChangeVoiceCount
    // treats as no change.
    return (t >= 0.0 && t <= 10.0) ? kVoiceCounts[static_cast<int>(t)] : 0;
}

void Tarnvale::ChangeVoiceCount()
{
    const int n = VoiceCountSetting();
    if (n == 0 || n == mActiveVoices)
        return;
    // Notes end before the count changes. Then every parameter, from the lowest extra index
    // through the last master output, is sent again, so the voices that have just become active
    // get current values.
    AllNotesOff();
    mActiveVoices = n;
    const OwnChanges resend(*this); // learn heard "Voices", not what it re-sends
    for (int k = -kNumExtraParams; k <= kParamMasterOutRight; ++k)
        OnParamChange(k);
}

void Tarnvale::SetVoiceParam(int i, double v)
{
    for (int k = 0; k < mActiveVoices; ++k)
        mVoices[k].SetParam(i, v);
}

void Patch::ParamChanged(int i)
{
    const double v = Param(i)->Value();

    // Indexes above the slot blocks are master settings. Cases that return stay on the patch or
    // the plug-in object; cases that break also go to the voices.
    if (i > kNumSlotParams - 1) {
        switch (i) {
        case kParamVoices:
            return; // the plug-in object's: it decides which voices are active
        case kParamVolume:
            volume = v;
            return;
        case kParamPBRange:
            // The range is stored as semitones times 128, so the default of 2 becomes 256.
            pbRange = v * 128.0;
            break;
        case kParamPortamento:
            glideTime = v;
            break;
        case kParamCustomTuning:
            customTuningOn = v >= 0.5;
            return;
        case kParamPortaLegato:
            legato = v >= 0.5;
            break;
        case kParamMasterOutLeft:
        case kParamMasterOutRight: {
            const double* src = ResolveMasterSource(static_cast<int>(v), kSignalAudio);
            (i == kParamMasterOutLeft ? masterOutLeft : masterOutRight) = src ? src : &mPlug.mConstZero;
            return;
        }
        default:
            break;
        }
        // The voices' own settings: set on the active voices when live, and
        // when the patch is installed.
        if (!mBuilding)
            mPlug.SetVoiceParam(i, v);
        return;
    }

    // Extra indexes are shifted up by kNumExtraParams so that both index spaces split the same
    // way: with 16 per slot, block index 37 gives slot 2, k 5.
    const bool extra = i < 0;
    const int j = extra ? i + kNumExtraParams : i;
    const int slot = j / kParamsPerSlot;
    const unsigned k = static_cast<unsigned>(j % kParamsPerSlot);
    // A master slot has a single shared instance, so the value goes there and no voice is woken or
    // replanned.
    if (descriptors[slot].master) {
        if (extra)
            masters[slot]->SetExtraInput(k, v);
        else
            masters[slot]->SetParam(k, v);
        return;
    }
    // Most settings leave the voices' runs as planned (a sweep of a cutoff
    // plans nothing); a source selector or a setting the runs depend on
    // plans them again.
    const std::vector<int>& selectors = descriptors[slot].allPortParams;
    // k is a block index, and allPortParams also holds the negative values of extra parameters, so
    // only block selectors can match here.
    const bool selector = std::find(selectors.begin(), selectors.end(), static_cast<int>(k)) != selectors.end();
    const int voices = VoicesReached();
    for (int n = 0; n < voices; ++n) {
        Module* m = voiceModules[n][slot].get();
        // While the patch is being built, voices are neither woken nor replanned, but every
        // reached voice's module still receives the value.
        if (!mBuilding) {
            mPlug.Voice(n).Wake();
            if (!extra && (selector || m->RunsDependOn(k)))
                mPlug.Voice(n).ReplanRuns();
        }
        if (extra)
            m->SetExtraInput(k, v);
        else
            m->SetParam(k, v);
    }
}

void Tarnvale::SetParamFromEditor(int i, double normalized)
{
    IMutexLock lock(mMutex);
    // Extra indexes and indexes above kParamCustomTuning are set and handled here directly; the
    // rest go through Synth's handler.
    if (i < 0 || i > kParamCustomTuning) {
        GetParamEx(i)->SetParamNormalized(normalized);
        OnParamChange(i);
        return;
    }
    Synth::SetParamFromEditor(i, normalized);
}
