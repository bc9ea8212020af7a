/*
 * Queues each request's answer as a closure instead of calling done at once, so a caller always
 * gets its answer later, from Poll.
 */
#include "framework/graphics/CancellingUserDialogs.h"

void CancellingUserDialogs::PopupMenu(const IPopupMenu&, const IRECT&, MenuDone done)
{
    mAnswers.push_back([done] { done(IPopupMenuResult{}); });
}

void CancellingUserDialogs::MessageBox(const std::string&, const std::string&, platform::MessageType type,
                                       MessageDone done)
{
    const auto answer =
        type == platform::MessageType::YesNo ? platform::MessageButton::No : platform::MessageButton::Ok;
    mAnswers.push_back([done, answer] { done(answer); });
}

void CancellingUserDialogs::FileDialog(const FileDialogRequest&, FileDone done)
{
    mAnswers.push_back([done] { done(std::string()); });
}

void CancellingUserDialogs::TextEntry(const IRECT&, const IText&, const std::string&, int, TextDone done)
{
    mAnswers.push_back([done] { done(std::nullopt); });
}

void CancellingUserDialogs::Poll()
{
    // Moving the queue out first lets an answer that opens another dialog queue that dialog for
    // the next Poll, not into the vector being iterated.
    auto answers = std::move(mAnswers);
    mAnswers.clear();
    for (auto& a : answers)
        a();
}
