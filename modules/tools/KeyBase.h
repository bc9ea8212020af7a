// Keyboard splits (types 53 to 55): eight inputs A to H, each passed to its
// output only while the module's key lies in that channel's key range. In a
// voice slot the key is the voice's note, in a master slot the last key
// played. The eight input selectors are the slot's extra parameters 0 to 7.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/Module.h"
#include "modules/faces/KeyBaseFace.h"

class KeyBase : public Module, public KeyBaseFace {
public:
    static constexpr int kChannels = 8;
    // Output index of the sum (modulation and signal forms).
    static constexpr int kSum = 8;

    KeyBase(ModuleDescriptor* desc, PolyVoice* voice, ModuleHost* host, int inputKind);

    void SetKeySource(const int* key) override { mKey = key; }
    void SetParam(unsigned idx, double value) override;
    void SetExtraInput(unsigned idx, double value) override;

protected:
    // Channel n passes when its input is connected and low <= key <= high
    // (the key read at every use; none before the engine gives one).
    bool Passes(int n) const { return mInputs[n] && mKey && mLowKeys[n] <= *mKey && *mKey <= mHighKeys[n]; }
    // Pending outputs 0..7: each channel's input while it passes, else 0;
    // with a sum output, pending[kSum] = the sum of the passed values.
    void PassChannels(std::vector<double>& pending, bool withSum) const;

    const int* mKey = nullptr;
    const double* mInputs[kChannels] = {};
    std::int32_t mLowKeys[kChannels] = {};
    std::int32_t mHighKeys[kChannels] = {};

private:
    int mInputKind;
};

// The block and extra parameters of the three keyed types.
void SetUpKeyBaseParams(int firstParam, ModuleHost& host);
// The describe convention of the three keyed types.
void DescribeKeyBase(ModuleDescriptor& desc, int kind, const char* letters, std::initializer_list<const char*> names);
