// The master section's drone button: picking a note plays it as if its key
// were held, "Off" stops all notes. Shows no key ("Off") at the start and
// after every reset while the editor is open.
#pragma once

#include <atomic>

#include "editor/controls/IWMKeyControl.h"

class EngineView;

class IWMDroneControl : public IWMKeyControl {
public:
    static constexpr int kVelocity = 100;
    static constexpr int kOffTag = 128;

    // Control id -312, on a two-frame button at (x, y); no key.
    IWMDroneControl(IPlugBase* plug, EngineView& engine, int x, int y, const IBitmap& bitmap);

    void UpdateLabel() override;
    void ShowKeyMenu() override;

    // Any thread, under the plug-in lock: the control shows no key from the
    // next idle step on (it only stores a flag).
    void RequestNoKey();
    // Editor thread: applies a stored request.
    void ApplyPendingNoKey();

    // "Off" (tag 128, ticked without a key) and the eleven octave submenus.
    static IPopupMenu DroneMenu(int current);

private:
    void DroneChosen(int key);

    EngineView& mEngine;
    std::atomic<bool> mNoKeyPending{false};
};
