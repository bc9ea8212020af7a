/*
 * Runs an update check on a worker thread against a recording UI, so message boxes and URLs are
 * collected instead of shown. The collected steps become the answer under the mutex, and then the
 * ready callback runs on the worker thread. Start refuses until the owner has taken the previous
 * answer, which makes the order Start, then Ready or the callback, then TakeAnswer.
 */
#include "editor/menus/BackgroundUpdateCheck.h"

#include <system_error>

namespace {

// Records what the check shows; a Yes/No box counts as Yes.
class RecordingUi : public platform::MessageUi {
public:
    platform::MessageButton MessageBox(const std::string& text, const std::string& title,
                                       platform::MessageType type) override
    {
        steps.push_back({BackgroundUpdateCheck::Step::kBox, text, title, type});
        // A Yes/No question is answered Yes, so the check continues down its Yes path.
        return type == platform::MessageType::YesNo ? platform::MessageButton::Yes : platform::MessageButton::Ok;
    }
    void OpenUrl(const std::string& url) override
    {
        steps.push_back({BackgroundUpdateCheck::Step::kUrl, url, std::string(), platform::MessageType::Info});
    }

    BackgroundUpdateCheck::Answer steps;
};

} // namespace

BackgroundUpdateCheck::BackgroundUpdateCheck(std::function<void()> ready) : mReady(std::move(ready)) {}

BackgroundUpdateCheck::~BackgroundUpdateCheck()
{
    // Destruction waits for a running check to finish.
    if (mThread.joinable())
        mThread.join();
}

bool BackgroundUpdateCheck::Start(Check check)
{
    {
        std::lock_guard lock(mMutex);
        // It refuses while a check is running or an answer has not yet been taken.
        if (mRunning || mAnswer)
            return false;
        mRunning = true;
    }
    // The last check's thread has ended (its answer was taken).
    if (mThread.joinable())
        mThread.join();
    try {
        mThread = std::thread([this, check = std::move(check)] { Run(check); });
    } catch (const std::system_error&) {
        std::lock_guard lock(mMutex);
        mRunning = false;
        return false;
    }
    return true;
}

void BackgroundUpdateCheck::Run(const Check& check)
{
    RecordingUi ui;
    try {
        if (check)
            check(ui);
    } catch (...) {
        // The check reports its own failures; anything else ends it quietly.
    }
    {
        std::lock_guard lock(mMutex);
        mAnswer = std::move(ui.steps);
        mRunning = false;
    }
    // The callback runs on the worker thread after the lock has been released.
    if (mReady)
        mReady();
}

bool BackgroundUpdateCheck::Busy() const
{
    std::lock_guard lock(mMutex);
    return mRunning || mAnswer.has_value();
}

bool BackgroundUpdateCheck::Ready() const
{
    std::lock_guard lock(mMutex);
    return mAnswer.has_value();
}

std::optional<BackgroundUpdateCheck::Answer> BackgroundUpdateCheck::TakeAnswer()
{
    std::lock_guard lock(mMutex);
    std::optional<Answer> answer = std::move(mAnswer);
    // A moved-from optional still holds a value, so it is reset here so that Ready and Busy report
    // false.
    mAnswer.reset();
    return answer;
}
