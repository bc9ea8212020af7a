// The sequencer family at work in a 64-voice patch, and the memory the Dual
// Delay Line's two half-second lines take per instance.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/Bench.h"
#include "core/Tarnvale.h"
#include "modules/amplifiers/Amplifier.h"
#include "modules/effects/DelayLine.h"
#include "modules/modulators/Envelope.h"
#include "modules/oscillators/Oscillator.h"
#include "modules/sequencers/AudioSwitch.h"
#include "modules/sequencers/BeatSeq.h"
#include "modules/sequencers/SeqClock.h"
#include "modules/sequencers/Sequencer.h"
#include "modules/faces/ModuleTypeIds.h"

namespace {

using namespace bench;

// Each enumerator is the slot index of one module in the patch, from 0 for the clock to 8 for the
// delay, so the Set and Route calls below can name slots instead of numbers.
enum Slot : int { kClockSlot, kSeqSlot, kOscSlot, kOsc2Slot, kBeatSlot, kEnvSlot, kSwitchSlot, kAmpSlot, kDelaySlot };

// Turns a slot-relative parameter number into the plugin-wide index by offsetting it with the
// slot's block of kParamsPerSlot parameters.
void Set(Tarnvale& p, int slot, int param, double plain)
{
    SetParam(p, slot * kParamsPerSlot + param, plain);
}

// Points a voice slot's selector at output `index` of kind `kind` of slot `from`.
void Route(Tarnvale& p, int slot, int selector, int from, int kind, int index = 0)
{
    const int position = p.VoiceSources().PositionOfId(SignalSource::ModuleOutputId(from, kind, index), kind);
    // Only a positive position is written; otherwise the selector keeps whatever setting it
    // already had.
    if (position > 0)
        Set(p, slot, selector, position);
}

// A Seq. Clock at 16 Hz steps a Sequencer that plays the oscillator's pitch
// and a Beat Seq. whose line A triggers the envelope and whose clock steps
// an Audio Switch between two oscillators; an amplifier and a Dual Delay
// Line (both lines, 250 and 375 ms with feedback) follow. 64 notes held.
void PrintSequencedPatch(const BenchContext& c)
{
    std::unique_ptr<Tarnvale> plug = MakePlug();
    Tarnvale& p = *plug;
    p.SetModuleType(kClockSlot, kTypeSeqClock, false, false);
    p.SetModuleType(kSeqSlot, kTypeSequencer, false, false);
    p.SetModuleType(kOscSlot, kTypeOscillator, false, false);
    p.SetModuleType(kOsc2Slot, kTypeOscillator, false, false);
    p.SetModuleType(kBeatSlot, kTypeBeatSeq, false, false);
    p.SetModuleType(kEnvSlot, kTypeEnvelope, false, false);
    p.SetModuleType(kSwitchSlot, kTypeAudioSwitch, false, false);
    p.SetModuleType(kAmpSlot, kTypeAmplifier, false, false);
    p.SetModuleType(kDelaySlot, kTypeDelayLine, false, false);

    Set(p, kClockSlot, SeqClock::kRate, 16.0);
    Set(p, kClockSlot, SeqClock::kRun, 1.0);
    Route(p, kSeqSlot, Sequencer::kClock, kClockSlot, kSignalGate, SeqClock::kGateClock);
    // The eight step values are (i * 5 % 12) / 12, which for i = 0 to 7 gives 0, 5, 10, 3, 8, 1, 6
    // and 11 twelfths, so every step holds a different value.
    for (int i = 0; i < 8; ++i)
        Set(p, kSeqSlot, Sequencer::kValue1 + i, (i * 5 % 12) / 12.0);
    Set(p, kOscSlot, Oscillator::kPitchMod1Depth, 1536.0);
    Route(p, kOscSlot, Oscillator::kPitchMod1, kSeqSlot, kSignalMod);
    Set(p, kOsc2Slot, Oscillator::kWave, Oscillator::kPulse);
    // The Beat Seq. takes the same clock gate as the Sequencer, so both advance together.
    Route(p, kBeatSlot, BeatSeq::kClock, kClockSlot, kSignalGate, SeqClock::kGateClock);
    Set(p, kBeatSlot, BeatSeq::kPatternA, 0x9249);
    Route(p, kEnvSlot, Envelope::kGateA, kBeatSlot, kSignalGate, BeatSeq::kGateLineA);
    Set(p, kEnvSlot, Envelope::kDecay, 0.4);
    Route(p, kSwitchSlot, AudioSwitch::kClock, kBeatSlot, kSignalGate, BeatSeq::kGateClock);
    // With divider and steps both at 1, the switch is meant to move to the other input on each
    // clock edge from the Beat Seq.
    Set(p, kSwitchSlot, AudioSwitch::kDivider, 1.0);
    Set(p, kSwitchSlot, AudioSwitch::kSteps, 1.0);
    Route(p, kSwitchSlot, AudioSwitch::kInput1, kOscSlot, kSignalAudio);
    // kInput1 + 1 is the second input of the switch, fed by the pulse oscillator.
    Route(p, kSwitchSlot, AudioSwitch::kInput1 + 1, kOsc2Slot, kSignalAudio);
    Route(p, kAmpSlot, Amplifier::kInputA, kSwitchSlot, kSignalAudio);
    Set(p, kAmpSlot, Amplifier::kLevelDepthA, 1.0);
    Route(p, kAmpSlot, Amplifier::kLevelModA, kEnvSlot, kSignalMod);
    for (unsigned line : {0u, 1u}) {
        // Both lines share one parameter layout, offset by kLineStride per line. The line number
        // also picks the amplifier output, 0 or 1, that feeds it.
        const unsigned base = line * DelayLine::kLineStride;
        Route(p, kDelaySlot, base + DelayLine::kInputA, kAmpSlot, kSignalAudio, static_cast<int>(line));
        Set(p, kDelaySlot, base + DelayLine::kTimeA, line ? 375.0 : 250.0);
        Set(p, kDelaySlot, base + DelayLine::kFeedbackA, 0.5);
        Set(p, kDelaySlot, base + DelayLine::kFeedForwardA, 1.0);
    }
    // Searches the panel order for the position that holds the delay slot and routes that
    // position, not the slot number, to the outputs.
    for (int position = 0; position < kNumSlots; ++position)
        if (p.PanelOrder(position) == kDelaySlot)
            p.RouteSlotToOutputs(position);
    SetParam(p, kParamVoices, 10.0); // 64 voices
    // Holds keys 36 up to 36 + kNumVoices - 1, one note per voice.
    for (int key = 36; key < 36 + kNumVoices; ++key)
        p.NoteOn(key, 100);

    ProcessCall process(p.GetEffect(), kBlockSize);
    // The number of host calls covers about c.seconds of audio, one kBlockSize block per call.
    const long calls = static_cast<long>(c.seconds * kRate) / kBlockSize;
    const double perCall = TimePerCall(calls, process);
    // The audio seconds each call produces; dividing this by the measured time per call gives the
    // real-time factor.
    const double audio = kBlockSize / kRate;
    std::printf("64-voice sequenced patch at %s Hz: Seq. Clock, Sequencer, 2 Oscillators, Beat Seq.,\n",
                Fixed(kRate, 0).c_str());
    std::printf("  Envelope, Audio Switch, Amplifier, Dual Delay Line\n");
    std::printf("  real-time factor   %s x\n", Fixed(audio / perCall, 1).c_str());
    // Splits the time per call over every sample of every voice in the block.
    std::printf("  cost per voice     %s ns per sample\n",
                Fixed(perCall * 1e9 / (kBlockSize * static_cast<double>(kNumVoices)), 1).c_str());
}
TV_BENCH_SECTION(40, "sequencers", PrintSequencedPatch);

void PrintDelayLineMemory(const BenchContext&)
{
    std::printf("Dual Delay Line: two lines of rate / 2 samples (doubles)\n");
    std::printf("  rate (Hz)   per instance   64 voices\n");
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
        // Two lines, each holding rate * kMaxSeconds samples truncated to a whole count, times the
        // size of a double.
        const double bytes =
            2.0 * static_cast<double>(static_cast<long>(rate * DelayLine::kMaxSeconds)) * sizeof(double);
        std::printf("  %s   %s kB   %s MB\n", Pad(Fixed(rate, 0), 9, true).c_str(),
                    Pad(Fixed(bytes / 1024.0, 0), 10, true).c_str(),
                    Pad(Fixed(64.0 * bytes / (1024.0 * 1024.0), 1), 8, true).c_str());
    }
}
TV_BENCH_SECTION(41, "delay line memory", PrintDelayLineMemory);

} // namespace
