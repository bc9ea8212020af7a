/*
 * The constructor loads each section's fixed (a, b) pair. Reset zeroes only the states and
 * restarts the alternating offset with its positive sign.
 */
#include "dsp/HilbertPair.h"

HilbertPair::HilbertPair()
{
    for (int i = 0; i < 2; ++i) {
        mReal[i].a = kReal[i][0];
        mReal[i].b = kReal[i][1];
        mImag[i].a = kImag[i][0];
        mImag[i].b = kImag[i][1];
    }
}

void HilbertPair::Reset()
{
    for (int i = 0; i < 2; ++i) {
        mReal[i].x1 = mReal[i].x2 = mReal[i].y1 = mReal[i].y2 = 0.0;
        mImag[i].x1 = mImag[i].x2 = mImag[i].y1 = mImag[i].y2 = 0.0;
    }
    mOffset = 1e-13;
}
