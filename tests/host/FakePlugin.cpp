// A minimal plug-in that exercises the host callback, for the test host's own tests:
// - at creation it asks the host for its vendor string (the effect is not known yet)
//   and reports it as its product string;
// - incoming MIDI events are echoed back to the host; a controller change n, v
//   is reported as an edit of parameter n to v / 127 (begin, automate, end, display);
// - processing writes input 1 × 2 to output 1 and the host's tempo (or -1 without
//   time information) to output 2; double processing writes input 1 × 3;
// - its parameter names are 40 characters long.
#include "framework/vst/VstAbi.h"

#include <cstring>

namespace {

struct Fake {
    vst::Effect effect{};
    vst::HostCallback host = nullptr;
    char vendorSeen[vst::kMaxVendorStringLength] = {};
    float params[4] = {};
};

Fake* Self(vst::Effect* e)
{
    return static_cast<Fake*>(e->object);
}

vst::intptr Dispatcher(vst::Effect* e, vst::int32 opcode, vst::int32 index, vst::intptr, void* ptr, float)
{
    Fake* self = Self(e);
    switch (opcode) {
    case vst::kClose:
        delete self;
        return 1;
    case vst::kGetProductString:
        std::strcpy(static_cast<char*>(ptr), self->vendorSeen);
        return 1;
    case vst::kGetParamName:
        std::memset(ptr, 'n', 40);
        static_cast<char*>(ptr)[40] = '\0';
        return 0;
    case vst::kProcessEvents: {
        auto* list = static_cast<vst::Events*>(ptr);
        vst::Event* const* events = list->events;
        for (vst::int32 i = 0; i < list->numEvents; ++i) {
            const auto* m = reinterpret_cast<const vst::MidiEvent*>(events[i]);
            if (m->type == vst::kEventMidi && (m->midiData[0] & 0xF0) == 0xB0) {
                self->host(e, vst::kHostBeginEdit, m->midiData[1], 0, nullptr, 0.0f);
                self->host(e, vst::kHostAutomate, m->midiData[1], 0, nullptr, m->midiData[2] / 127.0f);
                self->host(e, vst::kHostEndEdit, m->midiData[1], 0, nullptr, 0.0f);
                self->host(e, vst::kHostUpdateDisplay, 0, 0, nullptr, 0.0f);
            }
        }
        self->host(e, vst::kHostProcessEvents, 0, 0, list, 0.0f);
        return 1;
    }
    default:
        (void)index;
        return 0;
    }
}

void Process(vst::Effect* e, float** in, float** out, vst::int32 frames)
{
    const auto* time =
        reinterpret_cast<const vst::TimeInfo*>(Self(e)->host(e, vst::kHostGetTime, 0, vst::kTempoValid, nullptr, 0.0f));
    for (vst::int32 i = 0; i < frames; ++i) {
        out[0][i] = in[0][i] * 2.0f;
        out[1][i] = time ? static_cast<float>(time->tempo) : -1.0f;
    }
}

void ProcessDouble(vst::Effect*, double** in, double** out, vst::int32 frames)
{
    for (vst::int32 i = 0; i < frames; ++i) {
        out[0][i] = in[0][i] * 3.0;
        out[1][i] = 0.0;
    }
}

void SetParameter(vst::Effect* e, vst::int32 index, float value)
{
    if (index >= 0 && index < 4)
        Self(e)->params[index] = value;
}

float GetParameter(vst::Effect* e, vst::int32 index)
{
    return index >= 0 && index < 4 ? Self(e)->params[index] : 0.0f;
}

} // namespace

extern "C" __attribute__((visibility("default"))) vst::Effect* VSTPluginMain(vst::HostCallback host)
{
    auto* self = new Fake;
    self->host = host;
    host(nullptr, vst::kHostGetVendorString, 0, 0, self->vendorSeen, 0.0f);
    vst::Effect& e = self->effect;
    e.magic = vst::kEffectMagic;
    e.dispatcher = Dispatcher;
    e.setParameter = SetParameter;
    e.getParameter = GetParameter;
    e.numPrograms = 1;
    e.numParams = 4;
    e.numInputs = 2;
    e.numOutputs = 2;
    e.flags = vst::kFlagCanReplacing | vst::kFlagCanDoubleReplacing;
    e.ioRatio = 1.0f;
    e.object = self;
    e.processReplacing = Process;
    e.processDoubleReplacing = ProcessDouble;
    return &e;
}
