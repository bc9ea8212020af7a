// The editor's fixed controls: the master section and the 18 module headers,
// built once with the editor and kept as long as it lives. The references
// are the ones the editor and the engine's notifications need; the editor's
// control list owns the controls.
#pragma once

#include <array>

#include "core/Constants.h"

class EditorServices;
class EngineView;
class IControl;
class IGraphics;
class ITextControl;
class IWMDroneControl;
class IWMHilitControl;
class IWMModuleSelector;
class IWMSourcesMenuControl;
class IWMSwitchControl;
class IWMSwitchMidiLearn;

// Control ids of the fixed controls without a parameter.
enum EditorControlId : int {
    kControlPreviousProgram = -306,
    kControlNextProgram = -307,
    kControlOptionsMenu = -308,
    kControlMidiLearn = -309,
    kControlTuningMenu = -310,
    kControlMidiSources = -311,
    kControlDrone = -312,
};

struct FixedControls {
    IControl* programDisplay = nullptr;
    IWMSwitchMidiLearn* learnButton = nullptr;
    ITextControl* versionLabel = nullptr;
    IWMSwitchControl* portaLegato = nullptr;
    IControl* customTuning = nullptr;
    IWMSourcesMenuControl* voicesSumLeft = nullptr;
    IWMSourcesMenuControl* voicesSumRight = nullptr;
    IWMSourcesMenuControl* masterOutLeft = nullptr;
    IWMSourcesMenuControl* masterOutRight = nullptr;
    IWMDroneControl* drone = nullptr;
    std::array<IWMModuleSelector*, kNumSlots> headers{};
    IWMHilitControl* voicesSumFrame = nullptr;
    IWMHilitControl* midiSourcesFrame = nullptr;
};

// Appends the 44 fixed controls to the editor's list in their fixed order
// (the background is already at index 0) and fills the references.
void BuildFixedControls(IGraphics& graphics, EngineView& engine, EditorServices& services, FixedControls& fixed);
