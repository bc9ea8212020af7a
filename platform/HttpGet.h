// One plain HTTP GET request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class HttpStatus {
    Ok,      // a reply came; its body (possibly empty) is in body
    NoReply, // no connection, no reply or a timeout
    Failure, // the request could not be made (bad host or object, library failure)
};

struct HttpReply {
    HttpStatus status = HttpStatus::NoReply;
    std::string body;
    bool truncated = false; // the body was longer than maxBytes and was cut there
    long httpCode = 0;
    std::string error; // what went wrong, for a Failure
};

// GET http://host:port/object with the given user agent and "Accept: */*", no
// proxy. Redirects are followed over plain HTTP only. The body is taken
// whatever the status code; bytes beyond maxBytes are not read. A reply cut
// off by the timeout or the connection is NoReply. libcurl is loaded at the
// first call; without it every call is a Failure.
HttpReply HttpGet(const std::string& host, std::uint16_t port, const std::string& object, const std::string& userAgent,
                  int timeoutSeconds, std::size_t maxBytes);

} // namespace platform
