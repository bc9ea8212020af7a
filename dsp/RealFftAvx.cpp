// Compiled with -mavx (dsp/CMakeLists.txt) and called only where the
// processor has AVX; nothing else lives here, so no AVX code can stand in for
// a function the rest of the library shares.
#include "dsp/RealFftPasses.h"

void RealFftAvxPasses(double* a, const double* twiddles, bool inverse)
{
    using namespace realfft;
    if (inverse)
        RunPasses<Avx, true>(a, twiddles, 4, kComplexCount);
    else
        RunPasses<Avx, false>(a, twiddles, 4, kComplexCount);
}
