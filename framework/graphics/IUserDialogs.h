// Every service that asks the user something: pop-up menus, message boxes,
// file dialogs and text entry, plus opening a web page. The X11 window
// implements it; tests answer through ScriptedUserDialogs.
//
// All requests return at once; the answer arrives later on the editor's
// thread, from the idle step (Poll), and without the plug-in lock. One
// request is open at a time: a new one closes the open one, whose answer is
// then dropped.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/IRECT.h"
#include "framework/graphics/IText.h"
#include "platform/MessageUi.h"

struct FileDialogRequest {
    enum Action { kOpen, kSave };
    Action action = kOpen;
    std::string folder;     // where the dialog starts; empty: the current folder
    std::string fileName;   // proposed name (save) or current file
    std::string extensions; // blank-separated, without dots: "tun scl kbm"
    std::string title;
};

class IUserDialogs {
public:
    using MenuDone = std::function<void(const IPopupMenuResult&)>;
    using MessageDone = std::function<void(platform::MessageButton)>;
    // The chosen path, empty when cancelled. An opened file is a regular file.
    using FileDone = std::function<void(const std::string&)>;
    // The entered text, none when cancelled.
    using TextDone = std::function<void(const std::optional<std::string>&)>;

    virtual ~IUserDialogs() = default;

    // where: the control's rectangle in editor coordinates.
    virtual void PopupMenu(const IPopupMenu& menu, const IRECT& where, MenuDone done) = 0;
    // A box closed without a button (Escape, the window manager, an error)
    // answers No for a Yes/No box and Ok for the others.
    virtual void MessageBox(const std::string& text, const std::string& title, platform::MessageType type,
                            MessageDone done) = 0;
    virtual void FileDialog(const FileDialogRequest& request, FileDone done) = 0;
    // maxChars: the longest text accepted (characters).
    virtual void TextEntry(const IRECT& where, const IText& style, const std::string& text, int maxChars,
                           TextDone done) = 0;
    virtual void OpenUrl(const std::string& url) = 0;

    // True while a message box or file dialog is open: the editor then ignores
    // the pointer.
    virtual bool Modal() const = 0;
    virtual bool Open() const = 0;
    // Runs on the editor's thread at every idle step: delivers answers.
    virtual void Poll() = 0;
    // Closes whatever is open; its answer is dropped.
    virtual void CloseAll() = 0;
};
