// Asks the maker's web server for the newest version and tells the user.
#pragma once

#include <cstdint>
#include <string>

#include "platform/MessageUi.h"

// Results of CheckForUpdate.
enum : std::int32_t {
    kUpdateCheckOk = 0,        // a valid answer was shown
    kUpdateCheckNoReply = -1,  // no reply or an empty one
    kUpdateCheckFailed = -2,   // an unexpected failure
    kUpdateCheckBadReply = -3, // the reply was not a version number
};

// One blocking request to serverHost:port; the answer, or the failure, is
// shown through ui, which also opens the download page when the user agrees.
std::int32_t CheckForUpdate(platform::MessageUi& ui, const std::string& serverHost, std::uint16_t port = 80);
