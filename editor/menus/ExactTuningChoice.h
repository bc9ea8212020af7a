// Whether .tun files are read with their exact tuning instead of their
// functional tuning, and whether the user is still to be asked. One choice
// serves every plug-in instance of the process (Process()); only a new
// process asks again.
#pragma once

#include <atomic>

class ExactTuningChoice {
public:
    static ExactTuningChoice& Process();

    // True for the first caller only: that caller asks the question.
    bool TakeQuestion() { return mAsk.exchange(false); }
    bool Exact() const { return mExact.load(); }
    void SetExact(bool exact) { mExact.store(exact); }

private:
    // Instances of the menus' editors may run on different host threads.
    std::atomic<bool> mAsk{true};
    std::atomic<bool> mExact{false};
};
