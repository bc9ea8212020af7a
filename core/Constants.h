// Sizes, identity and index constants of the plug-in.
#pragma once

#include <cstdint>

#include "core/SignalKind.h"
#include "framework/vst/VstAbi.h"

// The slot parameters fill host indexes 0..287 (18 slots of 16), which is why the master section
// in MasterParam starts at 288.
constexpr int kNumSlots = 18;
constexpr int kParamsPerSlot = 16;
constexpr int kNumVoices = 64;
constexpr int kNumSlotParams = kNumSlots * kParamsPerSlot; // 288
constexpr int kNumHostParams = 300;
// Each slot also has 16 extra parameters, kept in negative indexes so they never collide with the
// host indexes 0..287.
constexpr int kNumExtraParams = kNumSlotParams; // indexes -288..-1
constexpr int kNumPrograms = 64;
constexpr int kNumModuleTypes = 56;
constexpr int kNumMidiSources = 16;
constexpr int kNumLearnControllers = 120;
constexpr int kNumTempoDivisions = 20;

constexpr int kStateVersion = 1204;
// Both forms carry the version of kVersionLabel: the packed one holds one byte per part (01 02
// 04), the decimal one two digits per minor part.
constexpr int kVendorVersionPacked = 0x010204;
constexpr int kVendorVersionDecimal = 10204;
constexpr const char* kEffectName = "Tarnvale";
constexpr const char* kVendorName = "Wendmoor";
constexpr const char* kVersionLabel = "v1.2.4";
constexpr const char* kVersionLabelFx = "v1.2.4FX";

constexpr std::int32_t kUniqueId = vst::FourCC('w', 'm', 'T', 'V');
constexpr std::int32_t kManufacturerId = vst::FourCC('W', 'd', 'M', 'r');

// Parameter indexes of the master section and the own parameters.
enum MasterParam : int {
    // Host indexes stop at kNumHostParams, so 288..299 (Voices to CustomTuning) are host-visible,
    // while kParamSpare and the entries after it lie at 300 and above.
    kParamVoices = 288,
    kParamVoicesSumLeft = 289,
    kParamVoicesSumRight = 290,
    kParamVolume = 291,
    kParamOutTrigger = 292,
    kParamOutAttack = 293,
    kParamOutDecay = 294,
    kParamOutSustain = 295,
    kParamOutRelease = 296,
    kParamPBRange = 297,
    kParamPortamento = 298,
    kParamCustomTuning = 299,
    kParamSpare = 300,
    kParamPortaLegato = 301,
    kParamMasterOutLeft = 302,
    kParamMasterOutRight = 303,
};

enum SourceGroup : int {
    kGroupEngineAudio = -6,
    kGroupControls = -5,
    kGroupMidiSources = -4,
    kGroupTriggers = -3,
    kGroupTempo = -2,
    kGroupOff = -1,
};

// Index of a slot's extra parameter j (0..15) in the signed index space.
constexpr int ExtraParamIndex(int slot, int j)
{
    // Worked range: slot 0, j 0 gives 0 - 288 = -288, and slot 17, j 15 gives 287 - 288 = -1.
    return slot * kParamsPerSlot + j - kNumExtraParams;
}
