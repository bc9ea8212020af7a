// A control that asks the user for a file: it keeps the chosen file, the
// dialog's folder, the extensions, the dialog action and a state.
#pragma once

#include <string>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IUserDialogs.h"

class IFileSelectorControl : public IControl {
public:
    enum State { kIdle, kWaiting, kFileSelected };

    IFileSelectorControl(IPlugBase* plug, const IRECT& rect, int paramIdx, FileDialogRequest::Action action,
                         const std::string& extensions);

    // Opens the file dialog in the dialog folder; the answer goes to
    // FileChosen (empty when cancelled), under the plug-in lock.
    void PromptForFile();
    // Default: a chosen file becomes the control's file, state file selected;
    // a cancel returns to idle.
    virtual void FileChosen(const std::string& path);

    const std::string& GetLastSelectedFileForPlug() const { return mFile; }
    void SetLastSelectedFileFromPlug(const std::string& file) { mFile = file; }
    const std::string& GetFolder() const { return mFolder; }
    void SetFolder(const std::string& folder) { mFolder = folder; }
    State GetState() const { return mState; }

protected:
    std::string mFile;
    std::string mFolder;
    std::string mExtensions;
    FileDialogRequest::Action mAction;
    State mState = kIdle;
};
