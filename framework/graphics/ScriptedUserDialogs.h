// User dialogs answered by script, for tests: every request is recorded and
// takes the next scripted answer (a cancel when none is left), delivered at
// the next Poll. A new request replaces one still waiting, as the real
// dialogs do.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "framework/graphics/IUserDialogs.h"

// Holds at most one undelivered answer, in mPending, as a callback bound to its values. Each
// request overwrites it, so an earlier answer not yet polled is lost and its done is never called.
class ScriptedUserDialogs : public IUserDialogs {
public:
    struct MenuCall {
        IPopupMenu menu;
        IRECT where;
    };
    struct BoxCall {
        std::string text;
        std::string title;
        platform::MessageType type;
    };
    struct TextCall {
        IRECT where;
        IText style;
        std::string text;
        int maxChars;
    };

    // Answers, used front first. A menu answer is the path of item indexes,
    // none to close the menu without a choice.
    std::deque<std::optional<std::vector<int>>> menuAnswers;
    std::deque<platform::MessageButton> boxAnswers;
    std::deque<std::string> fileAnswers;
    std::deque<std::optional<std::string>> textAnswers;

    // Requests seen.
    std::vector<MenuCall> menus;
    std::vector<BoxCall> boxes;
    std::vector<FileDialogRequest> files;
    std::vector<TextCall> texts;
    std::vector<std::string> urls;

    void PopupMenu(const IPopupMenu& menu, const IRECT& where, MenuDone done) override
    {
        menus.push_back({menu, where});
        IPopupMenuResult r;
        // A scripted path that leads to no item still uses up the answer. It is reported with its
        // path but with chosen false: {7} in a three-item menu does this.
        if (!menuAnswers.empty()) {
            if (menuAnswers.front()) {
                r.path = *menuAnswers.front();
                if (const IPopupMenu::Item* item = menu.ItemAt(r.path)) {
                    r.chosen = true;
                    r.tag = item->tag;
                    r.text = item->text;
                }
            }
            menuAnswers.pop_front();
        }
        // done and the result are captured by value, so later changes to the menu do not alter the
        // answer.
        mPending = [done, r] { done(r); };
    }

    void MessageBox(const std::string& text, const std::string& title, platform::MessageType type,
                    MessageDone done) override
    {
        boxes.push_back({text, title, type});
        // With no scripted answer, the box answers as if it were closed without a button: No for
        // Yes/No, Ok otherwise.
        auto answer = type == platform::MessageType::YesNo ? platform::MessageButton::No : platform::MessageButton::Ok;
        if (!boxAnswers.empty()) {
            answer = boxAnswers.front();
            boxAnswers.pop_front();
        }
        mPending = [done, answer] { done(answer); };
    }

    void FileDialog(const FileDialogRequest& request, FileDone done) override
    {
        files.push_back(request);
        // With no answer left the path stays empty, which is the cancel answer.
        std::string path;
        if (!fileAnswers.empty()) {
            path = fileAnswers.front();
            fileAnswers.pop_front();
        }
        mPending = [done, path] { done(path); };
    }

    void TextEntry(const IRECT& where, const IText& style, const std::string& text, int maxChars,
                   TextDone done) override
    {
        texts.push_back({where, style, text, maxChars});
        // An empty optional is the cancel answer when none is scripted.
        std::optional<std::string> answer;
        if (!textAnswers.empty()) {
            answer = textAnswers.front();
            textAnswers.pop_front();
        }
        mPending = [done, answer] { done(answer); };
    }

    // URLs are only recorded; nothing is pending afterwards.
    void OpenUrl(const std::string& url) override { urls.push_back(url); }
    bool Modal() const override { return false; }
    bool Open() const override { return static_cast<bool>(mPending); }

    void Poll() override
    {
        // The callback is moved out and cleared before it runs. A request made from inside it then
        // sets a fresh answer for the next Poll instead of being wiped here.
        auto pending = std::move(mPending);
        mPending = nullptr;
        if (pending)
            pending();
    }

    // Drops the waiting answer without calling its done.
    void CloseAll() override { mPending = nullptr; }

private:
    std::function<void()> mPending;
};
