// What the modules of several independent envelopes share (Dual Envelope,
// Quad Envelope, Dual Linear Env.): envelope i has gate input i (selected by
// parameter i), control output i named "A", "B", ... and LED i.
#pragma once

#include <cstdint>

class ModuleDescriptor;
class ModuleHost;

void DescribeGatedEnvelopes(ModuleDescriptor& d, int envelopes, int paramsUsed);

// Every envelope off (stage 0) at level 0 with its gate seen low, as after a
// sample-rate change.
void SilenceGatedEnvelopes(int envelopes, std::int32_t stages[], double levels[], double lastGates[]);

// Only when the slot's panel has one LED per envelope: LED i shows whether
// gate i rose since the last refresh (or is still high) while connected.
void ShowGateLeds(ModuleHost* host, int slot, int envelopes, const double* const gates[], const double lastGates[],
                  bool ledFlags[]);
