/*
 * Performs one plain-HTTP GET through libcurl, opened at run time with dlopen and bound by symbol
 * name. HttpGet checks the host and object text, builds the URL, and restricts the transfer and
 * its redirects to http. It collects the body through Collect, stopping at maxBytes. The status is
 * Failure when the request could not be set up, NoReply when the transfer did not finish, and Ok
 * otherwise.
 */
#include "platform/HttpGet.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <memory>
#include <mutex>

namespace platform {
namespace {

// libcurl is loaded when the first request is made, not with the plug-in: a
// host without it still loads the plug-in, and only the update check fails.
struct Curl {
    CURLcode (*globalInit)(long);
    CURL* (*easyInit)();
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyPerform)(CURL*);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    void (*easyCleanup)(CURL*);
    curl_slist* (*slistAppend)(curl_slist*, const char*);
    void (*slistFreeAll)(curl_slist*);
};

template <typename F>
bool Bind(void* lib, const char* name, F& f)
{
    // A missing symbol leaves the pointer null, and the whole load then counts as unusable.
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

// The loaded library, or null when it is missing or unusable; kept for the
// life of the process.
const Curl* LoadCurl()
{
    static std::once_flag once;
    static Curl curl{};
    static bool ready = false;
    // Runs once per process: a failed load is not retried, and later calls keep returning null.
    std::call_once(once, [] {
        void* lib = nullptr;
        // The first library name that opens is used; the remaining names are not tried.
        for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"})
            if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL)))
                break;
        if (!lib)
            return;
        // The && chain stops at the first missing symbol, and curl_global_init is called only when
        // all eight are bound.
        ready = Bind(lib, "curl_global_init", curl.globalInit) && Bind(lib, "curl_easy_init", curl.easyInit) &&
                Bind(lib, "curl_easy_setopt", curl.easySetopt) && Bind(lib, "curl_easy_perform", curl.easyPerform) &&
                Bind(lib, "curl_easy_getinfo", curl.easyGetinfo) && Bind(lib, "curl_easy_cleanup", curl.easyCleanup) &&
                Bind(lib, "curl_slist_append", curl.slistAppend) &&
                Bind(lib, "curl_slist_free_all", curl.slistFreeAll) && curl.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    });
    return ready ? &curl : nullptr;
}

bool IsAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A host name, an IPv4 address or a bracketed IPv6 address: nothing that
// could change how the URL is read.
bool ValidHost(const std::string& host)
{
    // 253 characters is the longest host name DNS allows.
    if (host.empty() || host.size() > 253)
        return false;
    if (host.front() == '[') {
        // At least one character must stand between the brackets.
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
    // Control characters, space, DEL, bytes above 0x7f and '#' are refused, so the object cannot
    // end the URL's path or add a fragment.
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
    // The body never grows past maxBytes, so room cannot underflow.
    const std::size_t room = sink->maxBytes - sink->body->size();
    try {
        if (bytes > room) {
            // With maxBytes 100, 90 bytes stored and a 30-byte chunk, 10 bytes are kept and 0 is
            // returned; libcurl then ends the transfer with CURLE_WRITE_ERROR.
            sink->body->append(data, room);
            sink->truncated = true;
            return 0; // stops the transfer
        }
        sink->body->append(data, bytes);
    } catch (...) {
        // An allocation failure also stops the transfer, but without truncated set, so HttpGet
        // reports NoReply.
        return 0;
    }
    return bytes;
}

} // namespace

HttpReply HttpGet(const std::string& host, std::uint16_t port, const std::string& object, const std::string& userAgent,
                  int timeoutSeconds, std::size_t maxBytes)
{
    HttpReply reply;
    if (!ValidHost(host) || !ValidObject(object)) {
        reply.status = HttpStatus::Failure;
        reply.error = "invalid host or object";
        return reply;
    }
    const Curl* lib = LoadCurl();
    if (!lib) {
        reply.status = HttpStatus::Failure;
        reply.error = "libcurl (libcurl.so.4) could not be loaded";
        return reply;
    }
    const auto cleanup = [lib](CURL* c) { lib->easyCleanup(c); };
    const auto freeList = [lib](curl_slist* l) { lib->slistFreeAll(l); };
    std::unique_ptr<CURL, decltype(cleanup)> curl(lib->easyInit(), cleanup);
    std::unique_ptr<curl_slist, decltype(freeList)> headers(lib->slistAppend(nullptr, "Accept: */*"), freeList);
    if (!curl || !headers) {
        reply.status = HttpStatus::Failure;
        reply.error = "libcurl failed";
        return reply;
    }
    const std::string url = "http://" + host + ":" + std::to_string(port) + "/" +
                            (object.empty() || object.front() != '/' ? object : object.substr(1));
    // Zero or negative timeouts become one second, used both for connecting and for the whole
    // transfer.
    const long timeout = timeoutSeconds > 0 ? timeoutSeconds : 1;
    Sink sink{&reply.body, maxBytes};
    CURL* c = curl.get();
    bool ok = lib->easySetopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075500
    ok = ok && lib->easySetopt(c, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK;
    ok = ok && lib->easySetopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http") == CURLE_OK;
#else
    ok = ok && lib->easySetopt(c, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP)) == CURLE_OK;
    ok = ok && lib->easySetopt(c, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP)) == CURLE_OK;
#endif
    ok = ok && lib->easySetopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    ok = ok && lib->easySetopt(c, CURLOPT_MAXREDIRS, 5L) == CURLE_OK;
    ok = ok && lib->easySetopt(c, CURLOPT_PROXY, "") == CURLE_OK; // direct, ignoring proxy variables
    ok = ok && lib->easySetopt(c, CURLOPT_USERAGENT, userAgent.c_str()) == CURLE_OK;
    ok = ok && lib->easySetopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK;
    ok = ok && lib->easySetopt(c, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    // Keeps libcurl from using signals for its timeouts, which matters when this runs off the main
    // thread.
    ok = ok && lib->easySetopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && lib->easySetopt(c, CURLOPT_CONNECTTIMEOUT, timeout) == CURLE_OK;
    ok = ok && lib->easySetopt(c, CURLOPT_TIMEOUT, timeout) == CURLE_OK;
    ok = ok && lib->easySetopt(c, CURLOPT_WRITEFUNCTION, &Collect) == CURLE_OK;
    ok = ok && lib->easySetopt(c, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
    if (!ok) {
        reply.status = HttpStatus::Failure;
        reply.error = "libcurl refused an option";
        return reply;
    }
    const CURLcode result = lib->easyPerform(c);
    // The HTTP code is read whatever the result. An HTTP error status such as 404 still ends with
    // CURLE_OK, so it counts as Ok here.
    lib->easyGetinfo(c, CURLINFO_RESPONSE_CODE, &reply.httpCode);
    reply.truncated = sink.truncated;
    // A reply counts when it arrived whole, or when we stopped it at maxBytes;
    // one cut off by the timeout or the connection is no reply.
    const bool stoppedHere = sink.truncated && result == CURLE_WRITE_ERROR;
    reply.status = (result == CURLE_OK || stoppedHere) ? HttpStatus::Ok : HttpStatus::NoReply;
    if (reply.status == HttpStatus::NoReply)
        reply.body.clear();
    return reply;
}

} // namespace platform
