// The editor's own file dialog, for desktops without a chooser program: a
// managed window with the folder's sub-folders and matching files, a file-name
// field and Open/Save and Cancel buttons. The proposed name starts selected,
// so typing replaces it; the field edits and scrolls as any text field
// (LineEdit, LineEditView).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "framework/graphics/IUserDialogs.h"
#include "framework/graphics/LineEdit.h"
#include "framework/graphics/LineEditView.h"
#include "framework/graphics/x11/X11KeyText.h"
#include "framework/graphics/x11/X11Window.h"

class X11FileDialog : public X11Window {
public:
    struct Entry {
        std::string name;
        bool folder;
    };

    X11FileDialog(Display* display, const FileDialogRequest& request, Window over);

    bool HandleEvent(const XEvent& ev) override;
    bool Done() const { return mDone; }
    // The chosen path, empty when cancelled.
    const std::string& Path() const { return mPath; }

    // Shown state, for tests.
    const std::string& Folder() const { return mFolder; }
    const std::vector<Entry>& Entries() const { return mEntries; }
    const std::string& FileName() const { return mName.Text(); }
    const LineEdit& NameField() const { return mName; }
    const LineEditView& NameView() const { return mNameView; }
    IRECT ListRect() const;
    IRECT RowRect(int row) const; // row: index in Entries
    IRECT NameFieldRect() const;
    IRECT NameTextRect() const; // inside the field's frame
    IRECT AcceptButton() const;
    IRECT CancelButton() const;

    // Lists a folder: ".." (but at "/"), sub-folders, then the files with one
    // of the extensions (all files when there are none); hidden ones left out.
    static std::vector<Entry> List(const std::string& folder, const std::vector<std::string>& extensions);

protected:
    void Draw(IDrawContext& g) override;

private:
    void Enter(const std::string& folder);
    void Activate(int row);
    void Accept();
    void Cancel();
    int RowAt(int x, int y) const;

    FileDialogRequest mRequest;
    std::vector<std::string> mExtensions;
    std::string mFolder;
    std::vector<Entry> mEntries;
    LineEdit mName;
    x11::KeyText mKeys;
    LineEditView mNameView;
    int mSelected = -1;
    int mScroll = 0;
    int mPressedButton = 0; // 1 accept, 2 cancel
    int mLastClickRow = -1;
    std::chrono::steady_clock::time_point mLastClick{};
    Atom mDeleteAtom;
    bool mDone = false;
    std::string mPath;
};
