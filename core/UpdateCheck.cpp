/*
 * Asks a web server, through one blocking HTTP GET, for the newest version number and reports the
 * outcome through the MessageUi. Check does the work and throws when the request fails outright.
 * CheckForUpdate catches any exception, shows an error and returns kUpdateCheckFailed. Empty,
 * HTML, non-2xx and truncated replies are rejected before any number is read. A newer version is
 * announced only when the whole reply is digits, and the user may then open the download page.
 */
#include "core/UpdateCheck.h"

#include <stdexcept>

#include "platform/Text.h"
#include "platform/HttpGet.h"

namespace {

// Replies whose leading number is below this value count as up to date.
constexpr std::int32_t kFirstNewerVersion = 1205; // this build is 1204
constexpr const char* kThisVersionText = "1.2.4";
constexpr const char* kProductName = "Tarnvale";
constexpr const char* kVersionObject = "music/version/?file=tarnvale";
constexpr const char* kDownloadObject = "music/vst.html";
constexpr const char* kTitle = "Check Online for Update";
constexpr int kTimeoutSeconds = 10;
// Passed to HttpGet as the reply limit; a reply it marks truncated is rejected below.
constexpr std::size_t kMaxReply = 1024;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The reply's digits when it is nothing but digits, white space around them
// allowed; empty otherwise.
std::string VersionDigits(const std::string& reply)
{
    // Example: " 1205\n" skips the space, takes "1205" and accepts the trailing newline; "12 05"
    // or "1205a" gives empty.
    std::size_t begin = 0;
    while (begin < reply.size() && IsSpace(reply[begin]))
        ++begin;
    std::size_t end = begin;
    while (end < reply.size() && IsDigit(reply[end]))
        ++end;
    for (std::size_t i = end; i < reply.size(); ++i)
        if (!IsSpace(reply[i]))
            return {};
    return reply.substr(begin, end - begin);
}

// "1205" -> "1.2.5", "1210" -> "1.2.10": first digit, second digit, then the
// rest with a leading zero dropped.
std::string VersionText(const std::string& digits)
{
    std::string text;
    text += digits[0];
    text += '.';
    text += digits[1];
    text += '.';
    text += digits.substr(digits[2] == '0' ? 3 : 2);
    return text;
}

std::string DownloadUrl(const std::string& host, std::uint16_t port)
{
    std::string url = "http://" + host;
    // Port 80 is left out of the link; port 8080 adds ":8080" after the host.
    if (port != 80)
        url += ":" + std::to_string(port);
    return url + "/" + kDownloadObject;
}

std::int32_t Check(platform::MessageUi& ui, const std::string& host, std::uint16_t port)
{
    using platform::MessageType;
    const platform::HttpReply reply =
        platform::HttpGet(host, port, kVersionObject, kProductName, kTimeoutSeconds, kMaxReply);
    // Thrown so that CheckForUpdate's handler shows the error and returns kUpdateCheckFailed.
    if (reply.status == platform::HttpStatus::Failure)
        throw std::runtime_error("request failed");
    if (reply.status == platform::HttpStatus::NoReply || reply.body.empty()) {
        ui.MessageBox("An error occurred while contacting " + host + ".", kTitle, MessageType::Error);
        return kUpdateCheckNoReply;
    }
    const std::string& body = reply.body;
    // An HTML page, an error status or a reply too long for a version number.
    const bool success = reply.httpCode >= 200 && reply.httpCode < 300;
    if (body.find('<') != std::string::npos || !success || reply.truncated) {
        ui.MessageBox("Invalid call to " + host + ".", kTitle, MessageType::Error);
        return kUpdateCheckBadReply;
    }
    // Only ParseLeadingInt's result is tested here; the all-digits test below applies only when
    // the version is newer.
    if (text::ParseLeadingInt(body) < kFirstNewerVersion) {
        ui.MessageBox("Your version is up to date.", kTitle, MessageType::Info);
        return kUpdateCheckOk;
    }
    // A newer version is only announced for a reply that is a plain number.
    const std::string digits = VersionDigits(body);
    // VersionText reads digits[0] to digits[2], so fewer than three digits cannot be shown.
    if (digits.size() < 3) {
        ui.MessageBox("Invalid call to " + host + ".", kTitle, MessageType::Error);
        return kUpdateCheckBadReply;
    }
    const std::string name = kProductName;
    const std::string text = "A new version of " + name + " is available.\n\n" + "\tYour version: \t" +
                             kThisVersionText + "\n" + "\tNew version: \t" + VersionText(digits) + "\n" +
                             "\nDo you want to go to " + host + " to get the new version?";
    const auto answer = ui.MessageBox(text, "New Version of " + name + " Detected", MessageType::YesNo);
    // Any answer other than No opens the page.
    if (answer != platform::MessageButton::No)
        ui.OpenUrl(DownloadUrl(host, port));
    return kUpdateCheckOk;
}

} // namespace

std::int32_t CheckForUpdate(platform::MessageUi& ui, const std::string& serverHost, std::uint16_t port)
{
    try {
        return Check(ui, serverHost, port);
    } catch (...) {
        // The error box may itself throw; that is swallowed so nothing escapes.
        try {
            ui.MessageBox("An error occurred while contacting " + serverHost + ".", kTitle,
                          platform::MessageType::Error);
        } catch (...) {
        }
        return kUpdateCheckFailed;
    }
}
