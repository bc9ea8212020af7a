// The VST 2.4 binary interface as a host sees it: the effect record, the
// dispatcher and host-callback opcodes, events, time information and pin
// properties. Layouts are checked by the static_asserts at the end of this file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vst {

using int32 = std::int32_t;
using intptr = std::intptr_t;

// Declared first because the callback types below take an Effect* before the record is defined.
struct Effect;

using HostCallback = intptr (*)(Effect* effect, int32 opcode, int32 index, intptr value, void* ptr, float opt);
using DispatcherProc = intptr (*)(Effect* effect, int32 opcode, int32 index, intptr value, void* ptr, float opt);
using ProcessProc = void (*)(Effect* effect, float** inputs, float** outputs, int32 frames);
using ProcessDoubleProc = void (*)(Effect* effect, double** inputs, double** outputs, int32 frames);
using SetParameterProc = void (*)(Effect* effect, int32 index, float value);
using GetParameterProc = float (*)(Effect* effect, int32 index);

// Packs a into the top byte and d into the bottom one, so the value's big-endian bytes spell the
// characters in order. Each char goes through unsigned char, so a byte of 0x80 or more fills only
// its own eight bits instead of sign-extending.
constexpr int32 FourCC(char a, char b, char c, char d)
{
    return static_cast<int32>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
                              (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
                              (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
                              static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

constexpr int32 kEffectMagic = FourCC('V', 's', 't', 'P');
constexpr int32 kVersion2400 = 2400;

// The effect record handed to the host.
struct Effect {
    int32 magic;
    // Every host request reaches the plug-in through this one call. FxLoader replaces it so that
    // it can answer some opcodes itself.
    DispatcherProc dispatcher;
    ProcessProc processAccumulating; // obsolete accumulating call
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32 numPrograms;
    int32 numParams;
    int32 numInputs;
    int32 numOutputs;
    int32 flags;
    intptr reserved1;
    intptr reserved2;
    int32 initialDelay;
    int32 realQualities;
    int32 offQualities;
    float ioRatio;
    void* object; // the plug-in object
    void* user;   // free for the host
    // FxLoader overwrites this with its own FourCC when it presents the synthesizer as an effect.
    int32 uniqueId;
    int32 version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};

enum EffectFlags : int32 {
    kFlagHasEditor = 1 << 0,
    kFlagCanReplacing = 1 << 4,
    kFlagProgramChunks = 1 << 5,
    // Present in FxLoader clears this bit, so the host sees the object as an effect.
    kFlagIsSynth = 1 << 8,
    kFlagNoSoundInStop = 1 << 9,
    kFlagCanDoubleReplacing = 1 << 12,
};

// Dispatcher opcodes (host to plug-in).
enum PluginOpcode : int32 {
    // These values are part of the binary interface; renumbering one breaks every plug-in built
    // against it.
    kOpen = 0,
    kClose = 1,
    kSetProgram = 2,
    kGetProgram = 3,
    kSetProgramName = 4,
    kGetProgramName = 5,
    kGetParamLabel = 6,
    kGetParamDisplay = 7,
    kGetParamName = 8,
    kSetSampleRate = 10,
    kSetBlockSize = 11,
    kMainsChanged = 12,
    kEditGetRect = 13,
    kEditOpen = 14,
    kEditClose = 15,
    kEditIdle = 19,
    kGetChunk = 23,
    kSetChunk = 24,
    // Its ptr is an Events list; SendNoteOn delivers a one-event list this way.
    kProcessEvents = 25,
    kCanBeAutomated = 26,
    kString2Parameter = 27,
    kGetProgramNameIndexed = 29,
    kGetInputProperties = 33,
    kGetOutputProperties = 34,
    // HookedDispatcher answers kCategoryEffect for this itself instead of asking the synthesizer.
    kGetPlugCategory = 35,
    kSetSpeakerArrangement = 42,
    kSetBypass = 44,
    // HookedDispatcher answers this by copying its 12-byte name, terminator included, into ptr.
    kGetEffectName = 45,
    kGetVendorString = 47,
    kGetProductString = 48,
    kGetVendorVersion = 49,
    kVendorSpecific = 50,
    kCanDo = 51,
    kGetTailSize = 52,
    kGetParameterProperties = 56,
    kGetVstVersion = 58,
    kEditKeyDown = 59,
    kEditKeyUp = 60,
    kSetEditKnobMode = 61,
    kGetMidiProgramName = 62,
    kGetCurrentMidiProgram = 63,
    kGetMidiProgramCategory = 64,
    kHasMidiProgramsChanged = 65,
    kGetMidiKeyName = 66,
    kBeginSetProgram = 67,
    kEndSetProgram = 68,
    kGetSpeakerArrangement = 69,
    kShellGetNextPlugin = 70,
    kStartProcess = 71,
    kStopProcess = 72,
    kSetTotalSampleToProcess = 73,
    kSetPanLaw = 74,
    kBeginLoadBank = 75,
    kBeginLoadProgram = 76,
    kSetProcessPrecision = 77,
    kGetNumMidiInputChannels = 78,
    kGetNumMidiOutputChannels = 79,
};

// Host-callback opcodes (plug-in to host).
enum HostOpcode : int32 {
    kHostAutomate = 0,
    kHostVersion = 1,
    kHostCurrentId = 2,
    kHostIdle = 3,
    kHostGetTime = 7,
    kHostProcessEvents = 8,
    kHostIOChanged = 13,
    kHostSizeWindow = 15,
    kHostGetSampleRate = 16,
    kHostGetBlockSize = 17,
    kHostGetInputLatency = 18,
    kHostGetOutputLatency = 19,
    kHostGetCurrentProcessLevel = 23,
    kHostGetAutomationState = 24,
    kHostGetVendorString = 32,
    kHostGetProductString = 33,
    kHostGetVendorVersion = 34,
    kHostVendorSpecific = 35,
    kHostCanDo = 37,
    kHostGetLanguage = 38,
    kHostGetDirectory = 41,
    kHostUpdateDisplay = 42,
    kHostBeginEdit = 43,
    kHostEndEdit = 44,
    kHostOpenFileSelector = 45,
    kHostCloseFileSelector = 46,
};

enum PlugCategory : int32 {
    kCategoryUnknown = 0,
    kCategoryEffect = 1,
    kCategorySynth = 2,
};

// Answers to kHostGetCurrentProcessLevel.
enum ProcessLevel : int32 {
    kProcessLevelUnknown = 0,
    kProcessLevelUser = 1,
    kProcessLevelRealtime = 2,
    kProcessLevelPrefetch = 3,
    kProcessLevelOffline = 4,
};

enum ProcessPrecision : int32 {
    // Chooses between processReplacing's float buffers and processDoubleReplacing's double ones;
    // it is set with kSetProcessPrecision.
    kPrecision32 = 0,
    kPrecision64 = 1,
};

// Longest strings (terminator included) written into host buffers.
constexpr int kMaxProgramNameLength = 24;
constexpr int kMaxParamStringLength = 32;
constexpr int kMaxLabelLength = 8;
constexpr int kMaxEffectNameLength = 32;
constexpr int kMaxVendorStringLength = 64;
constexpr int kMaxProductStringLength = 64;

enum EventType : int32 {
    // Event.type holds one of these, and a receiver picks MidiEvent or SysExEvent by it when it
    // casts the Event*.
    kEventMidi = 1,
    kEventSysEx = 6,
};

// A generic event; every event type starts with these four fields.
struct Event {
    int32 type;
    int32 byteSize; // size of the event minus the first two fields
    int32 deltaFrames;
    int32 flags;
    // Room for the type-specific fields: four int32 (16 bytes) plus these 16 bring every event to
    // 32 bytes.
    char data[16];
};

struct MidiEvent {
    int32 type; // kEventMidi
    int32 byteSize;
    int32 deltaFrames;
    int32 flags;
    int32 noteLength;
    int32 noteOffset;
    // Holds the status byte and then the data bytes; SendNoteOn puts 0x90, the key and the
    // velocity here.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    // Six int32 (24 bytes) and eight chars give the asserted 32 bytes, the same size as Event.
    char reserved2;
};

struct SysExEvent {
    int32 type; // kEventSysEx
    int32 byteSize;
    int32 deltaFrames;
    int32 flags;
    int32 dumpBytes;
    // On 64-bit builds the five int32 end at 20, padding aligns this field to 24, and three 8-byte
    // fields reach 48. On 32-bit builds the size is 20 + 3 × 4 = 32.
    intptr reserved1;
    char* sysexDump;
    intptr reserved2;
};

// A list of events; hosts allocate it with room for numEvents pointers.
struct Events {
    int32 numEvents;
    // On 64-bit builds four bytes of padding follow numEvents, which puts this at 8, the events at
    // 16 and the end at 32. On 32-bit builds the size is 4 + 4 + 8 = 16.
    intptr reserved;
    Event* events[2];
};

enum TimeInfoFlags : int32 {
    kTransportChanged = 1,
    kTransportPlaying = 1 << 1,
    kTransportCycleActive = 1 << 2,
    kTransportRecording = 1 << 3,
    kAutomationWriting = 1 << 6,
    kAutomationReading = 1 << 7,
    kNanosValid = 1 << 8,
    kPpqPosValid = 1 << 9,
    kTempoValid = 1 << 10,
    kBarsValid = 1 << 11,
    kCyclePosValid = 1 << 12,
    kTimeSigValid = 1 << 13,
    kSmpteValid = 1 << 14,
    kClockValid = 1 << 15,
};

struct TimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    int32 smpteOffset;
    int32 smpteFrameRate;
    int32 samplesToNextClock;
    // Eight doubles fill bytes 0 to 63, so timeSigNumerator starts at 64, and six int32 end the
    // record at 88.
    int32 flags;
};

enum PinFlags : int32 {
    kPinIsActive = 1 << 0,
    kPinIsStereo = 1 << 1,
    kPinUseSpeaker = 1 << 2,
};

struct PinProperties {
    char label[64];
    int32 flags;
    int32 arrangementType;
    char shortLabel[8];
    // 64 + 4 + 4 + 8 + 48 = 128 bytes.
    char future[48];
};

// Editor rectangle returned by kEditGetRect.
struct Rect {
    // The fields run top, left, bottom, right, not x, y, width, height, so the width is right -
    // left.
    std::int16_t top;
    std::int16_t left;
    std::int16_t bottom;
    std::int16_t right;
};

using PluginMainProc = Effect* (*)(HostCallback host);

static_assert(sizeof(Event) == 32);
static_assert(sizeof(MidiEvent) == 32);
static_assert(sizeof(TimeInfo) == 88);
static_assert(offsetof(TimeInfo, timeSigNumerator) == 64);
static_assert(sizeof(PinProperties) == 128);
static_assert(sizeof(Rect) == 8);
#if INTPTR_MAX == INT64_MAX
static_assert(sizeof(Effect) == 192);
// With 8-byte pointers, magic and 4 bytes of padding come first. Four function pointers then end
// at 40, four int32 at 56, and flags plus padding at 64, so reserved1 lands at 64.
static_assert(offsetof(Effect, numPrograms) == 40);
static_assert(offsetof(Effect, flags) == 56);
static_assert(offsetof(Effect, reserved1) == 64);
// After this come user at 104, the two int32 at 112 and 116, the process pointers at 120 and 128,
// and future's 56 bytes from 136 to 192.
static_assert(offsetof(Effect, object) == 96);
static_assert(offsetof(Effect, uniqueId) == 112);
static_assert(offsetof(Effect, processReplacing) == 120);
static_assert(offsetof(Effect, processDoubleReplacing) == 128);
static_assert(sizeof(Events) == 32);
static_assert(sizeof(SysExEvent) == 48);
#else
// With 4-byte pointers there is no padding: four pointers end at 20, flags sits at 36, object at
// 64, and future runs from 88 to 144.
static_assert(sizeof(Effect) == 144);
static_assert(offsetof(Effect, numPrograms) == 20);
static_assert(offsetof(Effect, flags) == 36);
static_assert(offsetof(Effect, object) == 64);
static_assert(offsetof(Effect, uniqueId) == 72);
static_assert(offsetof(Effect, processReplacing) == 80);
static_assert(offsetof(Effect, processDoubleReplacing) == 84);
static_assert(sizeof(Events) == 16);
static_assert(sizeof(SysExEvent) == 32);
#endif

} // namespace vst
