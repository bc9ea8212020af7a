// What the core needs from the user interface: message boxes and opening a web
// page. The editor implements it; RecordingMessageUi stands in without one.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class MessageType {
    Info,  // information icon, OK button
    Error, // error icon, OK button
    YesNo, // Yes and No buttons
};

enum class MessageButton { Ok, Yes, No };

class MessageUi {
public:
    virtual ~MessageUi() = default;
    // Shows a modal box and returns the button pressed.
    virtual MessageButton MessageBox(const std::string& text, const std::string& title, MessageType type) = 0;
    virtual void OpenUrl(const std::string& url) = 0;
};

// Records every call; Yes/No boxes are answered with yesNoAnswer.
class RecordingMessageUi : public MessageUi {
public:
    struct Box {
        std::string text;
        std::string title;
        MessageType type;
    };

    explicit RecordingMessageUi(MessageButton answer = MessageButton::No) : yesNoAnswer(answer) {}

    MessageButton MessageBox(const std::string& text, const std::string& title, MessageType type) override
    {
        boxes.push_back({text, title, type});
        return type == MessageType::YesNo ? yesNoAnswer : MessageButton::Ok;
    }
    void OpenUrl(const std::string& url) override { urls.push_back(url); }

    MessageButton yesNoAnswer;
    std::vector<Box> boxes;
    std::vector<std::string> urls;
};

} // namespace platform
