/*
 * Keeps at most one dialog open, because every opener first calls CloseOpen, which drops any open
 * dialog and its callback unanswered. HandleEvent gives each event to the open dialog, and when
 * one is taken, CollectFinished turns finished dialogs into queued closures. Poll collects again
 * and runs the queue. Callbacks never run inside HandleEvent or an opener, so a callback may
 * safely open another dialog.
 */
#include "framework/graphics/x11/X11UserDialogs.h"

#include "framework/graphics/HelperProcess.h"
#include "framework/graphics/x11/XErrorTrap.h"

X11UserDialogs::X11UserDialogs(Display* display, Window editor, Visual* visual, int depth, Window hostTop)
    : mDisplay(display), mEditor(editor), mVisual(visual), mDepth(depth), mHostTop(hostTop)
{
}

X11UserDialogs::~X11UserDialogs()
{
    CloseAll();
}

// Moves the rectangle by the root offset of its top-left corner. If the translation fails, the
// rectangle is returned unchanged.
IRECT X11UserDialogs::ToRoot(const IRECT& r) const
{
    int x = 0;
    int y = 0;
    if (!x11::ToRoot(mDisplay, mEditor, r.L, r.T, &x, &y))
        return r;
    return r.Offset(x - r.L, y - r.T);
}

// Destroys the open dialog without queuing any answer; its callback is dropped.
void X11UserDialogs::CloseOpen()
{
    mMenu.reset();
    mMenuDone = nullptr;
    mBox.reset();
    mBoxDone = nullptr;
    mFileWindow.reset();
    mDesktopFile.reset();
    mFileDone = nullptr;
    mEntry.reset();
    mTextDone = nullptr;
    XFlush(mDisplay);
}

// Unlike CloseOpenDialogs, this also discards answers already queued.
void X11UserDialogs::CloseAll()
{
    XErrorTrap trap(mDisplay);
    CloseOpen();
    mAnswers.clear();
}

void X11UserDialogs::CloseOpenDialogs()
{
    XErrorTrap trap(mDisplay);
    CloseOpen();
}

void X11UserDialogs::PopupMenu(const IPopupMenu& menu, const IRECT& where, MenuDone done)
{
    XErrorTrap trap(mDisplay);
    CloseOpen();
    mMenu = std::make_unique<X11PopupMenu>(mDisplay, menu, ToRoot(where));
    mMenuDone = std::move(done);
    // Collects at once, because a menu whose window failed is finished in its constructor; its
    // answer then waits for the next Poll.
    CollectFinished();
}

void X11UserDialogs::MessageBox(const std::string& text, const std::string& title, platform::MessageType type,
                                MessageDone done)
{
    XErrorTrap trap(mDisplay);
    CloseOpen();
    mBox = std::make_unique<X11MessageBox>(mDisplay, text, title, type, mHostTop);
    mBoxDone = std::move(done);
    CollectFinished();
}

void X11UserDialogs::FileDialog(const FileDialogRequest& request, FileDone done)
{
    XErrorTrap trap(mDisplay);
    CloseOpen();
    mFileDone = std::move(done);
    // The desktop chooser is tried first unless the editor's own dialog is forced, and a failed
    // Start falls back to the own dialog. The desktop chooser gets no events; CollectFinished
    // polls it.
    if (!mOwnFileDialog) {
        auto desktop = std::make_unique<DesktopFileDialog>();
        if (desktop->Start(request)) {
            mDesktopFile = std::move(desktop);
            return;
        }
    }
    mFileWindow = std::make_unique<X11FileDialog>(mDisplay, request, mHostTop);
    CollectFinished();
}

void X11UserDialogs::TextEntry(const IRECT& where, const IText& style, const std::string& text, int maxChars,
                               TextDone done)
{
    XErrorTrap trap(mDisplay);
    CloseOpen();
    mEntry = std::make_unique<X11TextEntry>(mDisplay, mEditor, mVisual, mDepth, where, style, text, maxChars);
    mTextDone = std::move(done);
    CollectFinished();
}

void X11UserDialogs::OpenUrl(const std::string& url)
{
    // Web pages only, and always as one argument of the opener.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0)
        return;
    // Any control character rejects the whole URL.
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return;
    // Without an opener on the PATH, nothing happens.
    const std::string opener = HelperProcess::FindOnPath("xdg-open");
    if (opener.empty())
        return;
    HelperProcess p;
    if (p.Start({opener, url}, false))
        p.Detach();
}

// Menus and the text entry are not modal; only the message box and the file dialogs are.
bool X11UserDialogs::Modal() const
{
    return mBox || mFileWindow || mDesktopFile;
}

// Stays true while answers wait in the queue, so the owner keeps calling Poll until they are
// delivered.
bool X11UserDialogs::Open() const
{
    return mMenu || Modal() || mEntry || !mAnswers.empty();
}

// Each result is read before its dialog is destroyed. The callback is moved into the closure, and
// the member is cleared whether or not there was one.
void X11UserDialogs::CollectFinished()
{
    if (mMenu && mMenu->Finished()) {
        IPopupMenuResult r = mMenu->Result();
        mMenu.reset();
        if (mMenuDone)
            mAnswers.push_back([done = std::move(mMenuDone), r] { done(r); });
        mMenuDone = nullptr;
    }
    if (mBox && mBox->Answer()) {
        const platform::MessageButton b = *mBox->Answer();
        mBox.reset();
        if (mBoxDone)
            mAnswers.push_back([done = std::move(mBoxDone), b] { done(b); });
        mBoxDone = nullptr;
    }
    if (mFileWindow && mFileWindow->Done()) {
        std::string path = mFileWindow->Path();
        mFileWindow.reset();
        if (mFileDone)
            mAnswers.push_back([done = std::move(mFileDone), path] { done(path); });
        mFileDone = nullptr;
    }
    if (mDesktopFile && mDesktopFile->Poll()) {
        std::string path = mDesktopFile->Path();
        mDesktopFile.reset();
        if (mFileDone)
            mAnswers.push_back([done = std::move(mFileDone), path] { done(path); });
        mFileDone = nullptr;
    }
    if (mEntry && mEntry->Done()) {
        std::optional<std::string> text = mEntry->Result();
        mEntry.reset();
        if (mTextDone)
            mAnswers.push_back([done = std::move(mTextDone), text] { done(text); });
        mTextDone = nullptr;
    }
}

bool X11UserDialogs::HandleEvent(const XEvent& ev)
{
    const bool pointer = ev.type == ButtonPress || ev.type == ButtonRelease || ev.type == MotionNotify;
    const bool input = pointer || ev.type == KeyPress || ev.type == KeyRelease;
    bool taken = false;
    // The menu, when open, takes every event it claims. The modal dialogs also swallow input aimed
    // at the editor's window, so the editor gets none while they are open.
    if (mMenu)
        taken = mMenu->HandleEvent(ev);
    else if (mBox)
        taken = mBox->HandleEvent(ev) || (input && ev.xany.window == mEditor);
    else if (mFileWindow)
        taken = mFileWindow->HandleEvent(ev) || (input && ev.xany.window == mEditor);
    else if (mDesktopFile)
        taken = input && ev.xany.window == mEditor;
    else if (mEntry) {
        taken = mEntry->HandleEvent(ev);
        // A click elsewhere in the editor ends the entry and keeps its text.
        if (!taken && ev.type == ButtonPress && ev.xany.window == mEditor) {
            mEntry->Commit();
            taken = true;
        }
    }
    // Collects only after a taken event, since only those can finish a dialog.
    if (taken)
        CollectFinished();
    return taken;
}

void X11UserDialogs::Poll()
{
    XErrorTrap trap(mDisplay);
    HelperProcess::ReapOrphans();
    CollectFinished();
    if (mAnswers.empty())
        return;
    // An answer may open the next dialog.
    auto answers = std::move(mAnswers);
    // A moved-from vector is valid but unspecified, so it is cleared to make it empty for sure.
    mAnswers.clear();
    for (auto& a : answers)
        a();
}
