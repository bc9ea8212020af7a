// Two-input stereo amplifier with level and pan modulation (type 5).
#pragma once

#include "core/Module.h"
#include "modules/faces/AmplifierFace.h"

class Amplifier : public Module, public AmplifierFace {
public:
    using Module::Module;

    void ProcessSample() override;
    bool BindRun(RunBinder& binder) override;
    void ProcessRun(int n) override;
    void SetParam(unsigned idx, double value) override;

private:
    // The settings a sample's mix reads: a copy a run keeps in registers.
    struct Gains {
        double levelA, levelB, panA, panDepthA, panB, panDepthB, levelDepthA, levelDepthB;
        bool levelModA, levelModB, panModA, panModB, separate;
    };
    Gains CurrentGains() const
    {
        return {mLevelA,
                mLevelB,
                mPanA,
                mPanDepthA,
                mPanB,
                mPanDepthB,
                mLevelDepthA,
                mLevelDepthB,
                mLevelModA != nullptr,
                mLevelModB != nullptr,
                mPanModA != nullptr,
                mPanModB != nullptr,
                mSeparate};
    }
    // The same settings with the four modulations' connections fixed: a run
    // of the usual case tests none of them per sample.
    template <bool LevelA, bool LevelB, bool PanA, bool PanB>
    struct FixedGains : Gains {
        static constexpr bool levelModA = LevelA, levelModB = LevelB, panModA = PanA, panModB = PanB;
    };
    // One sample's left and right from its inputs' values (a modulation that
    // is not connected reads as none, whatever its value).
    template <class G>
    static void Mix(const G& g, double a, double b, double levelModA, double levelModB, double panModA, double panModB,
                    double& left, double& right);
    template <class G>
    void RunLoop(const G& g, int n);

    const double* mInputA = nullptr;
    double mLevelA = 1.0;
    const double* mInputB = nullptr;
    double mLevelB = 1.0;
    double mPanA = 0.5;
    const double* mPanModA = nullptr;
    double mPanDepthA = 0.0;
    double mPanB = 0.5;
    const double* mPanModB = nullptr;
    double mPanDepthB = 0.0;
    const double* mLevelModA = nullptr;
    double mLevelDepthA = 0.0;
    const double* mLevelModB = nullptr;
    double mLevelDepthB = 0.0;
    bool mSeparate = false; // "A|B": each modulator acts on its own input
    RunInput mRunA, mRunB, mRunPanModA, mRunPanModB, mRunLevelModA, mRunLevelModB;
};

void DescribeAmplifier(ModuleDescriptor& desc);
void SetUpAmplifierParams(int firstParam, ModuleHost& host);
