/*
 * Describes an envelope bank: one named control output per envelope, with the gate selector of
 * envelope i at parameter i.
 */
#include "modules/modulators/GatedEnvelopes.h"

#include <numeric>
#include <vector>

void DescribeGatedEnvelopes(ModuleDescriptor& d, int envelopes, int paramsUsed)
{
    // Only four names exist, so envelopes must not exceed four.
    static const char* const kNames[] = {"A", "B", "C", "D"};
    d.modOutputs = envelopes;
    d.modOutputNames.assign(kNames, kNames + envelopes);
    d.paramsUsed = paramsUsed;
    std::vector<int> gates(static_cast<std::size_t>(envelopes));
    std::iota(gates.begin(), gates.end(), 0);
    d.SetPortParams(kSignalGate, gates);
}
