#include "framework/graphics/IFileSelectorControl.h"

#include "framework/graphics/IGraphics.h"

IFileSelectorControl::IFileSelectorControl(IPlugBase* plug, const IRECT& rect, int paramIdx,
                                           FileDialogRequest::Action action, const std::string& extensions)
    : IControl(plug, rect, paramIdx), mExtensions(extensions), mAction(action)
{
}

void IFileSelectorControl::PromptForFile()
{
    if (!GetGUI())
        return;
    FileDialogRequest req;
    req.action = mAction;
    req.folder = mFolder;
    req.fileName = mFile;
    req.extensions = mExtensions;
    mState = kWaiting;
    Redraw();
    GetGUI()->FileDialog(this, req, [this](const std::string& path) {
        IMutexLock lock(mPlug->Mutex());
        if (AcceptsInput())
            FileChosen(path);
    });
}

void IFileSelectorControl::FileChosen(const std::string& path)
{
    if (path.empty()) {
        mState = kIdle;
    } else {
        mFile = path;
        mState = kFileSelected;
    }
    Redraw();
}
