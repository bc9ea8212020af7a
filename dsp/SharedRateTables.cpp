#include "dsp/SharedRateTables.h"

namespace {

// Filled during static initialisation, read-only afterwards.
std::vector<BuildRateTableFn>& Registered()
{
    static std::vector<BuildRateTableFn> builders;
    return builders;
}

} // namespace

bool RegisterRateTable(BuildRateTableFn build)
{
    Registered().push_back(build);
    return true;
}

void PrepareRateTables(double sampleRate)
{
    if (!(sampleRate > 0.0))
        return;
    for (BuildRateTableFn build : Registered())
        build(sampleRate);
}
