#include "modules/modulators/GatedEnvelopes.h"

#include <numeric>
#include <vector>

#include "core/ModuleDescriptor.h"
#include "core/ModuleHost.h"
#include "core/SlotDisplay.h"

void DescribeGatedEnvelopes(ModuleDescriptor& d, int envelopes, int paramsUsed)
{
    static const char* const kNames[] = {"A", "B", "C", "D"};
    d.modOutputs = envelopes;
    d.modOutputNames.assign(kNames, kNames + envelopes);
    d.paramsUsed = paramsUsed;
    std::vector<int> gates(static_cast<std::size_t>(envelopes));
    std::iota(gates.begin(), gates.end(), 0);
    d.SetPortParams(kSignalGate, gates);
}

void SilenceGatedEnvelopes(int envelopes, std::int32_t stages[], double levels[], double lastGates[])
{
    for (int i = 0; i < envelopes; ++i) {
        stages[i] = 0;
        levels[i] = 0.0;
        lastGates[i] = 0.0;
    }
}

void ShowGateLeds(ModuleHost* host, int slot, int envelopes, const double* const gates[], const double lastGates[],
                  bool ledFlags[])
{
    SlotDisplay* display = host ? host->Display(slot) : nullptr;
    if (!display || display->Count() != envelopes)
        return;
    for (int i = 0; i < envelopes; ++i) {
        display->SetHidden(i, !(ledFlags[i] && gates[i]));
        ledFlags[i] = lastGates[i] > 0.0;
    }
}
