#include "platform/HttpGet.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace platform {
namespace {

bool CurlReady()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

bool IsAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A host name, an IPv4 address or a bracketed IPv6 address: nothing that
// could change how the URL is read.
bool ValidHost(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']')
            return false;
        for (std::size_t i = 1; i + 1 < host.size(); ++i) {
            const char c = host[i];
            if (!IsAlnum(c) && c != ':' && c != '.')
                return false;
        }
        return true;
    }
    for (char c : host)
        if (!IsAlnum(c) && c != '.' && c != '-' && c != '_')
            return false;
    return true;
}

bool ValidObject(const std::string& object)
{
    for (unsigned char c : object)
        if (c <= ' ' || c >= 0x7f || c == '#')
            return false;
    return true;
}

struct Sink {
    std::string* body;
    std::size_t maxBytes;
    bool truncated = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const std::size_t bytes = size * count;
    const std::size_t room = sink->maxBytes - sink->body->size();
    try {
        if (bytes > room) {
            sink->body->append(data, room);
            sink->truncated = true;
            return 0; // stops the transfer
        }
        sink->body->append(data, bytes);
    } catch (...) {
        return 0;
    }
    return bytes;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* s) const { curl_slist_free_all(s); }
};

} // namespace

HttpReply HttpGet(const std::string& host, std::uint16_t port, const std::string& object, const std::string& userAgent,
                  int timeoutSeconds, std::size_t maxBytes)
{
    HttpReply reply;
    if (!ValidHost(host) || !ValidObject(object) || !CurlReady()) {
        reply.status = HttpStatus::Failure;
        return reply;
    }
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    std::unique_ptr<curl_slist, SlistDeleter> headers(curl_slist_append(nullptr, "Accept: */*"));
    if (!curl || !headers) {
        reply.status = HttpStatus::Failure;
        return reply;
    }
    const std::string url = "http://" + host + ":" + std::to_string(port) + "/" +
                            (object.empty() || object.front() != '/' ? object : object.substr(1));
    const long timeout = timeoutSeconds > 0 ? timeoutSeconds : 1;
    Sink sink{&reply.body, maxBytes};
    CURL* c = curl.get();
    bool ok = curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075500
    ok = ok && curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http") == CURLE_OK;
#else
    ok = ok && curl_easy_setopt(c, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP)) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP)) == CURLE_OK;
#endif
    ok = ok && curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_PROXY, "") == CURLE_OK; // direct, ignoring proxy variables
    ok = ok && curl_easy_setopt(c, CURLOPT_USERAGENT, userAgent.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeout) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_TIMEOUT, timeout) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Collect) == CURLE_OK;
    ok = ok && curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
    if (!ok) {
        reply.status = HttpStatus::Failure;
        return reply;
    }
    const CURLcode result = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.httpCode);
    reply.truncated = sink.truncated;
    if (result == CURLE_OK || sink.truncated || !reply.body.empty())
        reply.status = HttpStatus::Ok;
    else
        reply.status = HttpStatus::NoReply;
    return reply;
}

} // namespace platform
