// Held keys, voice choice, mono return, engine glide and the triggers.
#include "core/EditorLink.h"
#include "core/Tarnvale.h"

void Tarnvale::NoteOn(int key, int velocity)
{
    if (MtsShouldFilterNote(key))
        return;
    mHeldKeys.Add(key);
    mLastKey = key;
    mTargetPitch = NoteToPitch(key);

    if (mGlideTime > 0.0 && (!mLegato || mValues.single > 0.0)) {
        mGlideTicksLeft = static_cast<int>(mGlideTime * 1000.0);
        if (mGlideTicksLeft >= 1) {
            mGlideStep = (mTargetPitch - mGlideValue) / (mGlideTime * 1000.0);
        } else {
            mGlideValue = mTargetPitch;
            mGlideStep = 0.0;
        }
    } else {
        mGlideTicksLeft = 0;
        mGlideValue = mTargetPitch;
        mGlideStep = 0.0;
    }

    mValues.notePlus = mTargetPitch / 6144.0;
    mValues.velo = velocity / 127.0;
    mValues.single = 1.0;
    mValues.note = NoteToPitch(key - 48) / 6144.0;
    mValues.multi = mMultiAtLastTick + 1.0;

    PolyVoice* chosen = nullptr;
    for (int v = 0; v < mActiveVoices && !chosen; ++v)
        if (mVoices[v].key == key)
            chosen = &mVoices[v];
    for (int v = 0; v < mActiveVoices && !chosen; ++v)
        if (!mVoices[v].inUse)
            chosen = &mVoices[v];
    if (!chosen) {
        chosen = &mVoices[0];
        for (int v = 1; v < mActiveVoices; ++v)
            if (mVoices[v].noteOnNumber < chosen->noteOnNumber)
                chosen = &mVoices[v];
    }
    ++mNoteOnCounter;
    chosen->NoteOn(key, mNoteOnCounter, velocity / 127.0);
}

void Tarnvale::NoteOff(int key)
{
    mHeldKeys.Remove(key);
    if (mHeldKeys.keysDown < 1) {
        mValues.single = 0.0;
        mValues.multi = 0.0;
    }
    PolyVoice& v0 = mVoices[0];
    if (mActiveVoices == 1 && v0.key == key && v0.inUse && mHeldKeys.count > 0) {
        v0.NoteOn(mHeldKeys.Highest(), v0.noteOnNumber, v0.velo);
        return;
    }
    for (int v = 0; v < mActiveVoices; ++v) {
        PolyVoice& voice = mVoices[v];
        if (!voice.inUse || voice.key != key)
            continue;
        voice.gate = false;
        if (!voice.heldBySustain)
            voice.Release();
        break;
    }
}

void Tarnvale::PolyAftertouch(int key, int value)
{
    PolyVoice* target = nullptr;
    for (int v = 0; v < mActiveVoices && !target; ++v)
        if (mVoices[v].key == key)
            target = &mVoices[v];
    for (int v = 0; v < mActiveVoices && !target; ++v)
        if (!mVoices[v].inUse)
            target = &mVoices[v];
    if (!target) {
        target = &mVoices[0];
        for (int v = 1; v < mActiveVoices; ++v)
            if (mVoices[v].noteOnNumber < target->noteOnNumber)
                target = &mVoices[v];
    }
    target->polyA = value / 127.0;
}

void Tarnvale::SustainPedal(int value)
{
    if (value > 0) {
        for (PolyVoice& v : mVoices)
            v.heldBySustain = true;
        return;
    }
    for (PolyVoice& v : mVoices) {
        v.heldBySustain = false;
        if (!v.gate && v.env.stage != VoiceEnvelope::kOff)
            v.Release();
        else if (!v.gate)
            v.voiceTrigger = 0.0;
    }
}

void Tarnvale::AllNotesOff()
{
    IMutexLock lock(mMutex);
    mHeldKeys.Clear();
    if (mEditor && mEditor->IsOpen())
        mEditor->SetDroneNoKey();
    mValues.single = 0.0;
    mValues.multi = 0.0;
    for (PolyVoice& v : mVoices) {
        v.heldBySustain = false;
        v.gate = false;
        v.voiceTrigger = 0.0;
        v.env.level = 0.0;
        v.env.stage = VoiceEnvelope::kOff;
        v.env.target = VoiceEnvelope::kReleaseTarget;
        v.env.coefficient = 0.0;
    }
}
