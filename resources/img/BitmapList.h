// The editor's bitmaps: number (also the resource name and the bitmap-cache
// key), file under resources/img/, whole image size and frame count. Frames are
// stacked vertically, each width x height / frames.
//
// One table for the generator that draws the pictures, the build that embeds
// them (resources/CMakeLists.txt reads the rows below) and the tests.
#pragma once

#include <string_view>

namespace resources {

// One row of kBitmaps. Each frame is width by height / frames, for example knob.png gives 2080 /
// 65 = 32 pixels per frame.
struct BitmapInfo {
    // Numbers run from 1 to 71 in table order.
    int number;
    // BitmapNumberOf matches this name exactly, case included.
    const char* file;
    // Every frame uses the whole width of the image.
    int width;
    // In every row of the table, height divides evenly by frames.
    int height;
    // 1 for a still image. 2 for the buttons and switches, 10 for the digits and 65 for the knobs.
    int frames;
};

// clang-format off
inline constexpr BitmapInfo kBitmaps[] = {
    {1, "back.png", 1280, 650, 1},
    {2, "learn.png", 50, 44, 2},
    {3, "unlearn.png", 50, 44, 2},
    {4, "prev.png", 22, 44, 2},
    {5, "next.png", 22, 44, 2},
    {6, "digits.png", 12, 160, 10},
    {7, "led.png", 8, 8, 1},
    {8, "master_on.png", 14, 16, 1},
    {9, "master_head.png", 128, 24, 1},
    {10, "master_back.png", 128, 300, 1},
    {11, "button.png", 34, 36, 2},
    {12, "button_blue.png", 34, 36, 2},
    {13, "button_orange.png", 34, 36, 2},
    {14, "button_red.png", 34, 36, 2},
    {15, "button_output.png", 34, 36, 2},
    {16, "button_light.png", 26, 36, 2},
    {17, "button_light2.png", 26, 36, 2},
    {18, "button_freeze.png", 46, 36, 2},
    {19, "switch2orange.png", 10, 40, 2},
    {20, "switch2horiz.png", 20, 20, 2},
    {21, "knob.png", 32, 2080, 65},
    {22, "knob_small.png", 24, 1560, 65},
    {23, "loopcontrol.png", 116, 116, 1},
    {24, "module_osc.png", 128, 300, 1},
    {25, "module_osc2.png", 128, 300, 1},
    {26, "module_osclinfm.png", 128, 300, 1},
    {27, "module_oscformant.png", 128, 300, 1},
    {28, "module_noise.png", 128, 300, 1},
    {29, "module_filter.png", 128, 300, 1},
    {30, "module_comb.png", 128, 300, 1},
    {31, "module_reso.png", 128, 300, 1},
    {32, "module_amp.png", 128, 300, 1},
    {33, "module_mix.png", 128, 300, 1},
    {34, "module_sp.png", 128, 300, 1},
    {35, "module_blend.png", 128, 300, 1},
    {36, "module_ring.png", 128, 300, 1},
    {37, "module_audiosh.png", 128, 300, 1},
    {38, "module_hilbert.png", 128, 300, 1},
    {39, "module_bitreducer.png", 128, 300, 1},
    {40, "module_saturate.png", 128, 300, 1},
    {41, "module_env.png", 128, 300, 1},
    {42, "module_env2.png", 128, 300, 1},
    {43, "module_env4.png", 128, 300, 1},
    {44, "module_lfo.png", 128, 300, 1},
    {45, "module_lfo2.png", 128, 300, 1},
    {46, "module_shnoise.png", 128, 300, 1},
    {47, "module_seq.png", 128, 300, 1},
    {48, "module_seqsw.png", 128, 300, 1},
    {49, "module_beat.png", 128, 300, 1},
    {50, "module_delay.png", 128, 300, 1},
    {51, "module_delayline.png", 128, 300, 1},
    {52, "module_reverb.png", 128, 300, 1},
    {53, "module_vp.png", 128, 300, 1},
    {54, "module_lag.png", 128, 300, 1},
    {55, "module_smpldly.png", 128, 300, 1},
    {56, "module_gate.png", 128, 300, 1},
    {57, "module_moddly.png", 128, 300, 1},
    {58, "module_eq10.png", 128, 300, 1},
    {59, "module_stfilter.png", 128, 300, 1},
    {60, "module_stcomb.png", 128, 300, 1},
    {61, "module_streso.png", 128, 300, 1},
    {62, "module_para5.png", 128, 300, 1},
    {63, "module_scope.png", 128, 300, 1},
    {64, "module_stmix.png", 128, 300, 1},
    {65, "module_phaser.png", 128, 300, 1},
    {66, "module_seqclk.png", 128, 300, 1},
    {67, "module_analyze.png", 128, 300, 1},
    {68, "module_filterbank.png", 128, 300, 1},
    {69, "module_stdelay.png", 128, 300, 1},
    {70, "module_rompler.png", 128, 300, 1},
    {71, "module_keygate.png", 128, 300, 1},
};
// clang-format on

inline constexpr int kBitmapCount = static_cast<int>(sizeof(kBitmaps) / sizeof(kBitmaps[0]));

// The pictures by name, each number looked up from its row above.
consteval int BitmapNumberOf(std::string_view file)
{
    // A linear scan at compile time, and the first row with that file wins.
    for (const BitmapInfo& b : kBitmaps)
        if (file == b.file)
            return b.number;
    // A throw cannot occur in a constant expression, so a name missing from kBitmaps stops the
    // build here.
    throw "no such bitmap"; // a compile error
}

namespace bitmaps {

// clang-format off
inline constexpr int kBitmapBack = BitmapNumberOf("back.png");
// learn.png has 2 frames of 50 x 22 (44 / 2).
inline constexpr int kBitmapLearn = BitmapNumberOf("learn.png");
inline constexpr int kBitmapUnlearn = BitmapNumberOf("unlearn.png");
// prev.png has 2 frames of 22 x 22.
inline constexpr int kBitmapPrev = BitmapNumberOf("prev.png");
inline constexpr int kBitmapNext = BitmapNumberOf("next.png");
// digits.png has 10 frames of 12 x 16 (160 / 10).
inline constexpr int kBitmapDigits = BitmapNumberOf("digits.png");
// led.png is one 8 x 8 frame.
inline constexpr int kBitmapLed = BitmapNumberOf("led.png");
// master_on.png is one 14 x 16 frame.
inline constexpr int kBitmapMasterOn = BitmapNumberOf("master_on.png");
inline constexpr int kBitmapMasterHead = BitmapNumberOf("master_head.png");
inline constexpr int kBitmapMasterBack = BitmapNumberOf("master_back.png");
// button.png has 2 frames of 34 x 18 (36 / 2), and the same holds for the blue, orange, red and
// output buttons.
inline constexpr int kBitmapButton = BitmapNumberOf("button.png");
inline constexpr int kBitmapButtonBlue = BitmapNumberOf("button_blue.png");
inline constexpr int kBitmapButtonOrange = BitmapNumberOf("button_orange.png");
inline constexpr int kBitmapButtonRed = BitmapNumberOf("button_red.png");
inline constexpr int kBitmapButtonOutput = BitmapNumberOf("button_output.png");
// button_light.png has 2 frames of 26 x 18.
inline constexpr int kBitmapButtonLight = BitmapNumberOf("button_light.png");
inline constexpr int kBitmapButtonLight2 = BitmapNumberOf("button_light2.png");
// button_freeze.png has 2 frames of 46 x 18.
inline constexpr int kBitmapButtonFreeze = BitmapNumberOf("button_freeze.png");
// switch2orange.png has 2 frames of 10 x 20 (40 / 2).
inline constexpr int kBitmapSwitchOrange = BitmapNumberOf("switch2orange.png");
// switch2horiz.png has 2 frames of 20 x 10 (20 / 2).
inline constexpr int kBitmapSwitchHoriz = BitmapNumberOf("switch2horiz.png");
// knob.png has 65 frames of 32 x 32 (2080 / 65).
inline constexpr int kBitmapKnob = BitmapNumberOf("knob.png");
// knob_small.png has 65 frames of 24 x 24 (1560 / 65).
inline constexpr int kBitmapKnobSmall = BitmapNumberOf("knob_small.png");
// loopcontrol.png is one 116 x 116 frame.
inline constexpr int kBitmapLoopControl = BitmapNumberOf("loopcontrol.png");
// Every module panel from here down is one 128 x 300 frame, the same size as master_back.png.
inline constexpr int kBitmapModuleOsc = BitmapNumberOf("module_osc.png");
inline constexpr int kBitmapModuleOsc2 = BitmapNumberOf("module_osc2.png");
inline constexpr int kBitmapModuleOscLinFM = BitmapNumberOf("module_osclinfm.png");
inline constexpr int kBitmapModuleOscFormant = BitmapNumberOf("module_oscformant.png");
inline constexpr int kBitmapModuleNoise = BitmapNumberOf("module_noise.png");
inline constexpr int kBitmapModuleFilter = BitmapNumberOf("module_filter.png");
inline constexpr int kBitmapModuleComb = BitmapNumberOf("module_comb.png");
inline constexpr int kBitmapModuleReso = BitmapNumberOf("module_reso.png");
inline constexpr int kBitmapModuleAmp = BitmapNumberOf("module_amp.png");
inline constexpr int kBitmapModuleMix = BitmapNumberOf("module_mix.png");
inline constexpr int kBitmapModuleSp = BitmapNumberOf("module_sp.png");
inline constexpr int kBitmapModuleBlend = BitmapNumberOf("module_blend.png");
inline constexpr int kBitmapModuleRing = BitmapNumberOf("module_ring.png");
inline constexpr int kBitmapModuleAudioSH = BitmapNumberOf("module_audiosh.png");
inline constexpr int kBitmapModuleHilbert = BitmapNumberOf("module_hilbert.png");
inline constexpr int kBitmapModuleBitReducer = BitmapNumberOf("module_bitreducer.png");
inline constexpr int kBitmapModuleSaturate = BitmapNumberOf("module_saturate.png");
inline constexpr int kBitmapModuleEnv = BitmapNumberOf("module_env.png");
inline constexpr int kBitmapModuleEnv2 = BitmapNumberOf("module_env2.png");
inline constexpr int kBitmapModuleEnv4 = BitmapNumberOf("module_env4.png");
inline constexpr int kBitmapModuleLfo = BitmapNumberOf("module_lfo.png");
inline constexpr int kBitmapModuleLfo2 = BitmapNumberOf("module_lfo2.png");
inline constexpr int kBitmapModuleSHNoise = BitmapNumberOf("module_shnoise.png");
inline constexpr int kBitmapModuleSeq = BitmapNumberOf("module_seq.png");
inline constexpr int kBitmapModuleSeqSw = BitmapNumberOf("module_seqsw.png");
inline constexpr int kBitmapModuleBeat = BitmapNumberOf("module_beat.png");
inline constexpr int kBitmapModuleDelay = BitmapNumberOf("module_delay.png");
inline constexpr int kBitmapModuleDelayLine = BitmapNumberOf("module_delayline.png");
inline constexpr int kBitmapModuleReverb = BitmapNumberOf("module_reverb.png");
inline constexpr int kBitmapModuleVp = BitmapNumberOf("module_vp.png");
inline constexpr int kBitmapModuleLag = BitmapNumberOf("module_lag.png");
inline constexpr int kBitmapModuleSmplDly = BitmapNumberOf("module_smpldly.png");
inline constexpr int kBitmapModuleGate = BitmapNumberOf("module_gate.png");
inline constexpr int kBitmapModuleModDly = BitmapNumberOf("module_moddly.png");
inline constexpr int kBitmapModuleEq10 = BitmapNumberOf("module_eq10.png");
inline constexpr int kBitmapModuleStFilter = BitmapNumberOf("module_stfilter.png");
inline constexpr int kBitmapModuleStComb = BitmapNumberOf("module_stcomb.png");
inline constexpr int kBitmapModuleStReso = BitmapNumberOf("module_streso.png");
inline constexpr int kBitmapModulePara5 = BitmapNumberOf("module_para5.png");
inline constexpr int kBitmapModuleScope = BitmapNumberOf("module_scope.png");
inline constexpr int kBitmapModuleStMix = BitmapNumberOf("module_stmix.png");
inline constexpr int kBitmapModulePhaser = BitmapNumberOf("module_phaser.png");
inline constexpr int kBitmapModuleSeqClk = BitmapNumberOf("module_seqclk.png");
inline constexpr int kBitmapModuleAnalyze = BitmapNumberOf("module_analyze.png");
inline constexpr int kBitmapModuleFilterBank = BitmapNumberOf("module_filterbank.png");
inline constexpr int kBitmapModuleStDelay = BitmapNumberOf("module_stdelay.png");
inline constexpr int kBitmapModuleRompler = BitmapNumberOf("module_rompler.png");
// A renamed file in kBitmaps that is not renamed here too fails to compile, because of the throw
// in BitmapNumberOf.
inline constexpr int kBitmapModuleKeyGate = BitmapNumberOf("module_keygate.png");
// clang-format on

} // namespace bitmaps

} // namespace resources
