// The kinds of signal a module input selects and a module output publishes.
// Includes nothing, so the panel layout tables can name them too.
#pragma once

enum SignalKind : int {
    kSignalNone = 0,
    kSignalAudio = 1,
    kSignalMod = 2,
    kSignalGate = 3,
    kSignalAudioOrMod = 4,
    kSignalSync = 5,
};
