// Runs the update check on a thread of its own: the request may wait up to
// 10 s for a slow server, and the editor's thread must not wait with it. The
// check's message boxes and the pages it opens are recorded and handed to
// the editor's thread afterwards (TakeAnswer), which shows them.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageUi.h"

class BackgroundUpdateCheck {
public:
    // One thing the check asked of the user interface, in order.
    struct Step {
        enum Kind { kBox, kUrl };
        Kind kind = kBox;
        std::string text; // the box's text, or the page's address
        std::string title;
        platform::MessageType type = platform::MessageType::Info;
    };
    using Answer = std::vector<Step>;
    using Check = std::function<void(platform::MessageUi& ui)>;

    // ready: called on the check's thread once its answer waits; it may only
    // set flags (atomics).
    explicit BackgroundUpdateCheck(std::function<void()> ready);
    // Waits for a check still running (it ends within its time limit).
    ~BackgroundUpdateCheck();
    BackgroundUpdateCheck(const BackgroundUpdateCheck&) = delete;
    BackgroundUpdateCheck& operator=(const BackgroundUpdateCheck&) = delete;

    // Starts the check unless one is running or its answer still waits;
    // false then, or when no thread could be started.
    bool Start(Check check);
    // A check is running or its answer waits.
    bool Busy() const;
    // The check has ended and its answer waits.
    bool Ready() const;
    // The waiting answer, taken; none while the check runs or when there is
    // none. A Yes/No box answered the check with Yes, so that it went on to
    // name the page it would open: open it only when the user agrees.
    std::optional<Answer> TakeAnswer();

private:
    void Run(const Check& check);

    std::function<void()> mReady;
    mutable std::mutex mMutex;
    bool mRunning = false;
    std::optional<Answer> mAnswer;
    std::thread mThread;
};
