#include "dsp/SharedRateTables.h"

// The linker gathers every TV_RATE_TABLE entry of the library or program into
// one section and marks its bounds with these symbols; weak, so a program
// without any entry links with an empty list.
extern "C" {
extern const BuildRateTableFn __start_tv_rate_tables[] __attribute__((weak, visibility("hidden")));
extern const BuildRateTableFn __stop_tv_rate_tables[] __attribute__((weak, visibility("hidden")));
}

std::span<const BuildRateTableFn> RateTableBuilders()
{
    if (__start_tv_rate_tables == nullptr || __stop_tv_rate_tables == nullptr)
        return {};
    return {__start_tv_rate_tables, __stop_tv_rate_tables};
}

void PrepareRateTables(double sampleRate)
{
    if (!(sampleRate > 0.0))
        return;
    for (BuildRateTableFn build : RateTableBuilders())
        build(sampleRate);
}
