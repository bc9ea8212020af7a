// Message boxes for callers that wait for the answer (the core's
// platform::MessageUi): the box is shown through the editor's dialogs and the
// editor's events are pumped until it closes. No idle step runs meanwhile.
// Call it without the plug-in lock (from a dialog's answer, not from a mouse
// handler), or the audio thread waits as long as the box is open.
#pragma once

#include "platform/MessageUi.h"

class IGraphics;

class BlockingMessageUi : public platform::MessageUi {
public:
    explicit BlockingMessageUi(IGraphics& graphics) : mGraphics(graphics) {}

    platform::MessageButton MessageBox(const std::string& text, const std::string& title,
                                       platform::MessageType type) override;
    void OpenUrl(const std::string& url) override;

private:
    IGraphics& mGraphics;
};
