// Dialogs for an editor without a window: every request is answered at the
// next Poll as if the user had cancelled it (a Yes/No box answers No).
#pragma once

#include <functional>
#include <vector>

#include "framework/graphics/IUserDialogs.h"

class CancellingUserDialogs : public IUserDialogs {
public:
    void PopupMenu(const IPopupMenu& menu, const IRECT& where, MenuDone done) override;
    void MessageBox(const std::string& text, const std::string& title, platform::MessageType type,
                    MessageDone done) override;
    void FileDialog(const FileDialogRequest& request, FileDone done) override;
    void TextEntry(const IRECT& where, const IText& style, const std::string& text, int maxChars,
                   TextDone done) override;
    void OpenUrl(const std::string&) override {}
    bool Modal() const override { return false; }
    bool Open() const override { return !mAnswers.empty(); }
    void Poll() override;
    void CloseAll() override { mAnswers.clear(); }

private:
    std::vector<std::function<void()>> mAnswers;
};
