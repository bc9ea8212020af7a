// Held keys, voice choice, mono return, engine glide and the triggers.
#include "core/EditorLink.h"
#include "core/Tarnvale.h"

void Tarnvale::NoteOn(int key, int velocity)
{
    if (MtsShouldFilterNote(key))
        return;
    mHeldKeys.Add(key);
    mLastKey = key;
    const Patch& live = *mPatch;
    // Glide runs only when glideTime is positive and either legato is off or a key was already
    // down. single is read here before it is set to 1 below.
    mGlide.Start(NoteToPitch(key), live.glideTime, live.glideTime > 0.0 && (!live.legato || mValues.single > 0.0));

    mValues.notePlus = mGlide.target / 6144.0;
    mValues.velo = velocity / 127.0;
    mValues.single = 1.0;
    mValues.note = NoteToPitch(key - 48) / 6144.0;
    // multi counts up from the value taken at the last control tick.
    mValues.multi = mMultiAtLastTick + 1.0;

    // The counter rises before the voice is chosen, so each new note carries a larger noteOnNumber
    // and voice stealing can find the oldest note.
    ++mNoteOnCounter;
    ChooseVoice(key).NoteOn(key, mNoteOnCounter, velocity / 127.0);
}

void Tarnvale::NoteOff(int key)
{
    mHeldKeys.Remove(key);
    if (mHeldKeys.keysDown < 1) {
        mValues.single = 0.0;
        mValues.multi = 0.0;
    }
    PolyVoice& v0 = mVoices[0];
    // Mono return: with one active voice, releasing the sounding key while others are held moves
    // voice 0 to the highest held key. The voice keeps its noteOnNumber and velocity.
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

// Priority: a voice already on this key, then the first free voice, then the voice with the
// smallest noteOnNumber. With numbers 7, 3 and 9, the second voice is taken.
PolyVoice& Tarnvale::ChooseVoice(int key)
{
    for (int v = 0; v < mActiveVoices; ++v)
        if (mVoices[v].key == key)
            return mVoices[v];
    for (int v = 0; v < mActiveVoices; ++v)
        if (!mVoices[v].inUse)
            return mVoices[v];
    PolyVoice* oldest = &mVoices[0];
    for (int v = 1; v < mActiveVoices; ++v)
        if (mVoices[v].noteOnNumber < oldest->noteOnNumber)
            oldest = &mVoices[v];
    return *oldest;
}

void Tarnvale::PolyAftertouch(int key, int value)
{
    ChooseVoice(key).polyA = value / 127.0;
}

void Tarnvale::SustainPedal(int value)
{
    mSustainDown = value > 0;
    if (value > 0) {
        for (PolyVoice& v : mVoices)
            v.heldBySustain = true;
        return;
    }
    // Releasing the pedal frees every voice's sustain hold, but only voices whose key is already
    // up are released.
    for (PolyVoice& v : mVoices) {
        v.heldBySustain = false;
        if (!v.gate)
            v.Release();
    }
}

void Tarnvale::AllNotesOff()
{
    SilenceVoices(false);
}

void Tarnvale::EndProgramNotes()
{
    SilenceVoices(true);
}

void Tarnvale::SilenceVoices(bool keepPedal)
{
    IMutexLock lock(mMutex);
    mHeldKeys.Clear();
    // EndProgramNotes passes true, so a pedal that is still down keeps holding.
    if (!keepPedal)
        mSustainDown = false;
    if (mEditor && mEditor->IsOpen())
        mEditor->SetDroneNoKey();
    mValues.single = 0.0;
    mValues.multi = 0.0;
    for (PolyVoice& v : mVoices) {
        v.Wake();
        // A pedal still down holds the notes played after it.
        v.heldBySustain = mSustainDown;
        v.gate = false;
        v.voiceTrigger = 0.0;
        v.env.level = 0.0;
        v.env.stage = VoiceEnvelope::kOff;
        v.env.target = VoiceEnvelope::kReleaseTarget;
        v.env.coefficient = 0.0;
    }
}
