/*
 * Gives each thread its own memo, zero-filled before any use by constinit.
 */
#include "dsp/SineMemo.h"

SineMemo& SineMemo::ForThisThread()
{
    static thread_local constinit SineMemo memo;
    return memo;
}
