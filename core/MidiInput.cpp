// Running queued MIDI messages at a control-block start.
#include "core/EditorLink.h"
#include "core/Tarnvale.h"

bool Tarnvale::RunMidiMessage(const MidiMessage& msg)
{
    if (msg.StatusType() == 0xC)
        return RunMidiProgramChange(msg);
    switch (msg.StatusType()) {
    case 0x8:
        NoteOff(msg.data1 & 0x7F);
        break;
    case 0x9:
        if (msg.data2 > 0)
            NoteOn(msg.data1 & 0x7F, msg.data2 & 0x7F);
        else
            NoteOff(msg.data1 & 0x7F);
        break;
    case 0xA:
        PolyAftertouch(msg.data1 & 0x7F, msg.data2 & 0x7F);
        break;
    case 0xB:
        RunController(msg.data1 & 0x7F, msg.data2 & 0x7F);
        break;
    case 0xD:
        mValues.chAft = (msg.data1 & 0x7F) / 127.0;
        break;
    case 0xE:
        mValues.pBend = (((msg.data2 & 0x7F) - 64) * 128 + (msg.data1 & 0x7F)) / 8192.0;
        mValues.pBendPlus = (mValues.pBend + 1.0) / 2.0;
        break;
    default:
        break;
    }
    return true;
}

void Tarnvale::RunController(int c, int v)
{
    if (c == 120 || c == 123) {
        AllNotesOff();
        return;
    }
    if (c < 120) {
        for (int n = 0; n < kNumMidiSources; ++n)
            if (mMidiSources.controller[n] == c) {
                mMidiSources.value[n] = v / 127.0;
                break;
            }
    }
    if (c == 1) {
        mValues.mwPlus = v / 127.0;
        mValues.mw = 2.0 * v / 127.0 - 1.0;
        return;
    }
    if (c == 64) {
        SustainPedal(v);
        return;
    }
    const int p = MidiLearnTarget(c);
    if (p < 0 || p >= kNumHostParams)
        return;
    const double n = v / 127.0;
    if (GetParam(p)->GetNormalized() == n)
        return;
    // Learn waits for a controller and a parameter moved once it is armed; a
    // controller sent while learning is captured, never queued. One that sets
    // its parameter now was sent before: neither move, so not captured.
    const OwnChanges mapped(*this);
    SetParamFromEditor(p, n);
    if (mEditor)
        mEditor->SetControlFromPlug(p, n);
}
