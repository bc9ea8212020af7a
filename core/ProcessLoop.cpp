// The process call: control blocks of one millisecond, voices rendered
// block-wise, master modules and the outputs sample by sample.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Module.h"
#include "core/Tarnvale.h"

namespace {

// Far above any musical level, and within a float: a patch that runs away
// (a loop with gain) reaches the host clipped, never as an overflow.
constexpr double kMaxOutputLevel = 64.0;

double HostSample(double v)
{
    return std::isnan(v) ? 0.0 : std::clamp(v, -kMaxOutputLevel, kMaxOutputLevel);
}

} // namespace

void Tarnvale::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
    // The pace of the calls tells a render from live playing.
    mSchedule.OnCall(std::chrono::steady_clock::now(), nFrames, GetSampleRate());
    RunGuiRequest();
    IMutexLock lock(mMutex);
    UpdateTransport();

    // Without a control block length (no reset yet, or a rate below 1 kHz)
    // the engine cannot run: the output is silent.
    const int L = mBlockLength;
    if (L <= 0 || static_cast<int>(mSumLeft.size()) < L) {
        for (int c = 0; c < 2; ++c)
            std::memset(outputs[c], 0, sizeof(double) * static_cast<std::size_t>(nFrames));
        return;
    }

    const double* inL = inputs[0];
    const double* inR = inputs[1];
    double* outL = outputs[0];
    double* outR = outputs[1];
    int rest = nFrames;
    int offset = 0;
    while (rest > 0) {
        int count;
        if (mSamplesLeft > 0) {
            if (mSamplesLeft <= rest) {
                count = mSamplesLeft;
                mSamplesLeft = 0;
            } else {
                count = rest;
                mSamplesLeft -= rest;
            }
        } else {
            // While the queue waits for a program change's patch its clock
            // stands, also in the block its wait ends in, which stands for
            // the block the change was reached in.
            mSchedule.BlockStart(L);
            PrepareProgramChanges();
            RunDueMidiMessages();
            EngineControlTick();
            if (rest >= L) {
                count = L;
            } else {
                count = rest;
                mSamplesLeft = L - rest;
            }
        }
        rest -= count;

        double* sumL = mSumLeft.data();
        double* sumR = mSumRight.data();
        std::memset(sumL, 0, sizeof(double) * static_cast<std::size_t>(count));
        std::memset(sumR, 0, sizeof(double) * static_cast<std::size_t>(count));
        // A program change installed at this block start brings its own patch.
        const Patch& live = *mPatch;
        if (live.voiceSlotsExist) {
            // Voices that render in runs go in fours, the rest in a pair and
            // alone (see PolyVoice::RenderQuad); the sums take the voices in
            // their order, so the waiting ones go before a voice that does
            // not render in runs.
            PolyVoice* waiting[4];
            int waitingCount = 0;
            const auto renderWaiting = [&] {
                if (waitingCount == 4)
                    PolyVoice::RenderQuad(waiting, sumL, sumR, count);
                if (waitingCount == 2 || waitingCount == 3)
                    PolyVoice::RenderPair(*waiting[0], *waiting[1], sumL, sumR, count);
                if (waitingCount % 2 == 1)
                    waiting[waitingCount - 1]->Render(sumL, sumR, count);
                waitingCount = 0;
            };
            for (int v = 0; v < mActiveVoices; ++v) {
                PolyVoice& voice = mVoices[v];
                if (!voice.inUse) // the call alone costs an idle voice more than its check
                    continue;
                if (!voice.RendersInRuns()) {
                    renderWaiting();
                    voice.Render(sumL, sumR, count);
                    continue;
                }
                waiting[waitingCount++] = &voice;
                if (waitingCount == 4)
                    renderWaiting();
            }
            renderWaiting();
        }

        // The modules read the tempo clock only at control ticks.
        mTempoClock->CountSamples(count);
        for (int k = 0; k < count; ++k) {
            const int i = offset + k;
            mVoicesSumLeft = sumL[k];
            mVoicesSumRight = sumR[k];
            mExtInLeft = inL[i];
            mExtInRight = inR[i];
            if (live.masterSlotsExist)
                for (Module* m : live.activeMasters)
                    m->ProcessSample();
            outL[i] = HostSample(*live.masterOutLeft * live.volume);
            outR[i] = HostSample(*live.masterOutRight * live.volume);
        }
        offset += count;
    }
}

void Tarnvale::UpdateTransport()
{
    GetTime(&mTimeInfo);
    const bool playing = mTimeInfo.transportIsRunning;
    if (playing != mLastTransport) {
        mLastTransport = playing;
        if (playing) {
            // The division periods of this call's tempo first: at the very
            // first call (or a tempo change at the start) the restart would
            // otherwise load counts of 0 or of the old tempo, and the gates
            // would come one control block late.
            mTempoClock->SetTempo(mTimeInfo);
            mTempoClock->Restart();
            mValues.start = 1.0;
            mValues.stop = 0.0;
        } else {
            mValues.stop = 1.0;
            mValues.start = 0.0;
        }
    } else {
        mValues.start = 0.0;
        mValues.stop = 0.0;
    }
    mTempoClock->SetTempo(mTimeInfo);
}

void Tarnvale::EngineControlTick()
{
    ++mControlTicks;
    mTempoClock->Tick();
    mMultiAtLastTick = mValues.multi;
    const Patch& live = *mPatch;
    if (live.voiceSlotsExist)
        for (int v = 0; v < mActiveVoices; ++v)
            mVoices[v].ControlTick();
    if (live.masterSlotsExist) {
        mGlide.Tick();
        mEnginePitch = mGlide.Pitch(mValues.pBend, live.pbRange);
        for (Module* m : live.activeMasters)
            m->ControlTick(true);
    }
}
