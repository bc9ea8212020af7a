// A text label. SetTextFromPlug may be called from any thread; the editor
// takes the new text before it next draws.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IText.h"

class ITextControl : public IControl {
public:
    ITextControl(IPlugBase* plug, const IRECT& rect, const IText& style, const std::string& text = "");

    void TakeDrawState() override;
    void Draw(IDrawContext& g) override;
    void SetTextFromPlug(const std::string& text);
    // Editor thread.
    const std::string& GetText();
    void SetText(const std::string& text);

protected:
    IText mStyle;
    std::string mText;

private:
    void TakePendingText();

    std::mutex mPendingMutex;
    std::string mPendingText;
    std::atomic<bool> mTextPending{false};
};
