#include "modules/effects/DelayLine.h"

#include <cmath>
#include <cstring>

#include "core/ModuleDescriptor.h"
#include "modules/ParamBlock.h"
#include "dsp/GateRise.h"
#include "dsp/SaturatingCast.h"

double DelayLine::Line::Process()
{
    if (!input)
        return 0.0; // the contents stay frozen until it is connected again
    const double a = buffer.Read();
    double b = a * feedback + *input; // the feedback is not clipped
    // A non-finite value never enters the line, where it would recirculate.
    if (!std::isfinite(b))
        b = 0.0;
    buffer.Write(b);
    buffer.Step();
    return b * feedForward + a;
}

void DelayLine::SetSampleRate(double sampleRate)
{
    mSampleRate = sampleRate;
    // The lines are emptied and delay by their full size until their time
    // parameters are applied again.
    for (Line& line : mLines) {
        line.buffer.SetSize(sampleRate * kMaxSeconds);
        line.lastGate = 0.0;
    }
}

void DelayLine::SetParam(unsigned idx, double value)
{
    if (idx >= kParamCount)
        return;
    Line& line = mLines[idx / kLineStride];
    switch (idx % kLineStride) {
    case kInputA:
        line.input = ResolveInput(value, kSignalAudio);
        break;
    case kClearA:
        line.clearGate = ResolveInput(value, kSignalGate);
        break;
    case kTimeA:
        line.buffer.SetDelay(SaturatingInt32(value * mSampleRate / 1000.0));
        break;
    case kFeedForwardA:
        line.feedForward = value;
        break;
    case kFeedbackA:
        line.feedback = value;
        break;
    default:
        break;
    }
}

void DelayLine::ControlTick(bool /*sounding*/)
{
    // Any rise of a clear gate empties its line; the delay settings stay.
    for (Line& line : mLines)
        if (GateRises(line.clearGate, line.lastGate))
            line.buffer.Clear();
}

void DelayLine::ProcessSample()
{
    PublishAudio();
    mAudioPending[0] = mLines[0].Process();
    mAudioPending[1] = mLines[1].Process();
}

void DescribeDelayLine(ModuleDescriptor& d)
{
    using enum DelayLine::Param;
    d.audioOutputs = 2;
    d.paramsUsed = kParamCount;
    std::strcpy(d.audioLetters, "AB");
    d.audioOutputNames = {"A", "B"};
    d.SetPortParams(kSignalAudio, {kInputA, kInputB});
    d.SetPortParams(kSignalGate, {kClearA, kClearB});
}

void SetUpDelayLineParams(int firstParam, ModuleHost& host)
{
    using enum DelayLine::Param;
    ParamBlock b(host, firstParam);
    b.Clear();
    for (unsigned k : {kInputA, kInputB}) {
        b.Selector(k + kInputA);
        b.Selector(k + kClearA);
        b.Double(k + kTimeA, 27.0, 1.0, 500.0, 0.1); // milliseconds
        b.Double(k + kFeedForwardA, 0.0, -1.0, 1.0, 0.01);
        b.Double(k + kFeedbackA, 0.0, -1.0, 1.0, 0.01);
    }
}
