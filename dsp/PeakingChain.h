// The series of peaking bands of an equalizer with a mono and a stereo form:
// the mono form runs the left series on the sum of both levelled inputs, the
// stereo form one series per input.
#pragma once

#include "dsp/PeakingBand.h"
#include "dsp/ScaledInputPair.h"

template <int N>
struct PeakingChain {
    PeakingBand left[N];
    PeakingBand right[N];

    void SetFrequency(int band, double hz, double sampleRate)
    {
        left[band].SetFrequency(hz, sampleRate);
        right[band].SetFrequency(hz, sampleRate);
    }

    void SetGain(int band, double dB)
    {
        left[band].SetGain(dB);
        right[band].SetGain(dB);
    }

    // Writes out[0] and out[1]; both are silent while no input is connected
    // (the bands then hold their states).
    void Process(const ScaledInputPair& in, bool stereo, double* out)
    {
        if (!in.AnyConnected()) {
            out[0] = out[1] = 0.0;
            return;
        }
        if (stereo) {
            double l = in.First();
            double r = in.Second();
            for (int k = 0; k < N; ++k) {
                l = left[k].Process(l);
                r = right[k].Process(r);
            }
            out[0] = l;
            out[1] = r;
            return;
        }
        double x = in.Sum();
        for (PeakingBand& band : left)
            x = band.Process(x);
        out[0] = out[1] = x;
    }
};
