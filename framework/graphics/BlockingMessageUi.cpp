/*
 * Turns the editor's callback-based message box into a blocking call by pumping the editor's modal
 * events until the callback has stored an answer.
 */
#include "framework/graphics/BlockingMessageUi.h"

#include <optional>

#include "framework/graphics/IGraphics.h"

platform::MessageButton BlockingMessageUi::MessageBox(const std::string& text, const std::string& title,
                                                      platform::MessageType type)
{
    std::optional<platform::MessageButton> answer;
    mGraphics.MessageBox(nullptr, text, title, type, [&answer](platform::MessageButton b) { answer = b; });
    // Stops when the answer arrives or when PumpModal returns false, whichever comes first.
    while (!answer && mGraphics.PumpModal(50)) {
    }
    // A box that went away without an answer counts as closed.
    if (!answer)
        return type == platform::MessageType::YesNo ? platform::MessageButton::No : platform::MessageButton::Ok;
    return *answer;
}

void BlockingMessageUi::OpenUrl(const std::string& url)
{
    mGraphics.OpenUrl(url);
}
