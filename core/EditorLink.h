// What the engine asks of an open editor. The editor implements it; the
// engine holds a pointer that is null while no editor exists.
#pragma once

class EditorLink {
public:
    virtual ~EditorLink() = default;
    virtual bool IsOpen() const = 0;
    // Show a parameter's normalised value on every control bound to it.
    virtual void SetControlFromPlug(int paramIdx, double normalized) = 0;
    virtual void SetDroneNoKey() = 0;
    virtual void SetLearnButtonOff() = 0;
    virtual void RedrawCustomTuning() = 0;
    virtual void SetVersionLabel(const char* text) = 0;
};
