// A control that asks the user for a file: it keeps the chosen file, the
// dialog's folder, the extensions, the dialog action and a state; the
// subclass opens the dialog and takes its answer.
#pragma once

#include <string>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IUserDialogs.h"

class IFileSelectorControl : public IControl {
public:
    enum State { kIdle, kWaiting, kFileSelected };

    IFileSelectorControl(IPlugBase* plug, const IRECT& rect, int paramIdx, FileDialogRequest::Action action,
                         const std::string& extensions);

protected:
    std::string mFile;
    std::string mFolder;
    std::string mExtensions;
    FileDialogRequest::Action mAction;
    State mState = kIdle;
};
