// What the editor's controls ask of the engine beyond the parameter records.
// The plug-in implements it; tests stand in with a recording fake.
#pragma once

class EditorEngine {
public:
    virtual ~EditorEngine() = default;
    // MIDI learn: forget the learned controller and parameter, choose learn or
    // unlearn mode and switch learning on or off. Takes the plug-in lock.
    virtual void ArmMidiLearn(bool on, bool unlearn) = 0;
    // All notes off, the current program captured, the chosen one applied and
    // the host told. Takes the plug-in lock.
    virtual void SelectProgram(int program) = 0;
};
