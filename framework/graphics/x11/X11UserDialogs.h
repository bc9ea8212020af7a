// The user dialogs of an open editor window: menus, message boxes, the text
// entry and file dialogs (the desktop's chooser when one is installed, else
// the editor's own), all on the editor's display connection and driven by its
// event loop; answers are queued and delivered by Poll.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <X11/Xlib.h>

#include "framework/graphics/DesktopFileDialog.h"
#include "framework/graphics/IUserDialogs.h"
#include "framework/graphics/x11/X11FileDialog.h"
#include "framework/graphics/x11/X11MessageBox.h"
#include "framework/graphics/x11/X11PopupMenu.h"
#include "framework/graphics/x11/X11TextEntry.h"

class X11UserDialogs : public IUserDialogs {
public:
    // editor: the editor's window (its visual and depth for the text entry);
    // hostTop: the host's top-level window, for placing and stacking dialogs.
    X11UserDialogs(Display* display, Window editor, Visual* visual, int depth, Window hostTop);
    ~X11UserDialogs() override;

    void PopupMenu(const IPopupMenu& menu, const IRECT& where, MenuDone done) override;
    void MessageBox(const std::string& text, const std::string& title, platform::MessageType type,
                    MessageDone done) override;
    void FileDialog(const FileDialogRequest& request, FileDone done) override;
    void TextEntry(const IRECT& where, const IText& style, const std::string& text, int maxChars,
                   TextDone done) override;
    void OpenUrl(const std::string& url) override;
    bool Modal() const override;
    bool Open() const override;
    void Poll() override;
    void CloseAll() override;

    // The editor's window is lost: open dialogs close unanswered (no event
    // reaches them any more, so nobody waits for them); answers already
    // given are still delivered.
    void CloseOpenDialogs();

    // True when the event belonged to a dialog, or an open dialog took it
    // from the editor (pointer input while a menu or a modal dialog is open).
    bool HandleEvent(const XEvent& ev);

    // The open dialogs, for tests.
    X11PopupMenu* Menu() const { return mMenu.get(); }
    X11MessageBox* Box() const { return mBox.get(); }
    X11TextEntry* Entry() const { return mEntry.get(); }
    X11FileDialog* OwnFileDialog() const { return mFileWindow.get(); }
    // Forces the editor's own file dialog even where a chooser is installed.
    void UseOwnFileDialog(bool own) { mOwnFileDialog = own; }

private:
    void CloseOpen();
    void CollectFinished();
    IRECT ToRoot(const IRECT& r) const;

    Display* mDisplay;
    Window mEditor;
    Visual* mVisual;
    int mDepth;
    Window mHostTop;
    bool mOwnFileDialog = false;

    std::unique_ptr<X11PopupMenu> mMenu;
    MenuDone mMenuDone;
    std::unique_ptr<X11MessageBox> mBox;
    MessageDone mBoxDone;
    std::unique_ptr<X11FileDialog> mFileWindow;
    std::unique_ptr<DesktopFileDialog> mDesktopFile;
    FileDone mFileDone;
    std::unique_ptr<X11TextEntry> mEntry;
    TextDone mTextDone;
    std::vector<std::function<void()>> mAnswers;
};
