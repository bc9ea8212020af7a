/*
 * Exercises the update check and the HTTP GET beneath it against a loopback server that answers
 * each connection with a raw reply chosen by the test. TestServer accepts connections one at a
 * time on a background thread, records each request under a mutex and sends the handler's reply.
 * CheckForUpdate is given the server's port and a RecordingMessageUi whose preset button answers
 * any yes/no box. The tests compare the returned code, the boxes shown and the URLs opened. The
 * HttpGet tests cover its timeout, size cap, redirects and proxy variables.
 */
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "core/UpdateCheck.h"
#include "platform/HttpGet.h"
#include "tests/platform/TestUtil.h"

namespace {

using platform::MessageButton;
using platform::MessageType;
using platform::RecordingMessageUi;

// Loopback HTTP server on its own thread: every request gets the handler's raw
// reply. kHang keeps the connection open without answering; a reply starting
// with kThenHang is sent (without that mark) and the connection then stays
// open without more; an empty reply closes it without a word.
class TestServer {
public:
    // The server loop compares replies against these two marks, so a handler's reply that is
    // exactly "hang", or that starts with "then-hang:", is never sent as it stands.
    static constexpr const char* kHang = "hang";
    static constexpr const char* kThenHang = "then-hang:";
    using Handler = std::function<std::string(const std::string& request)>;

    // Binding to port 0 lets the system pick a free port, which getsockname then reads back. If
    // any step fails, the constructor returns with port 0 and no thread, and the destructor skips
    // the join.
    explicit TestServer(Handler handler) : mHandler(std::move(handler))
    {
        mListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(mListen, 8) != 0 ||
            ::getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        mPort = ntohs(addr.sin_port);
        mThread = std::thread([this] { Run(); });
    }
    // mStop is set before the join because the poll loop and the hang loops only exit once they
    // see it. A hung connection therefore lasts until the server goes out of scope.
    ~TestServer()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        ::close(mListen);
    }
    std::uint16_t port() const { return mPort; }
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRequests;
    }

private:
    // Polls in 20 ms slices so that a stop request is noticed within one slice even when no client
    // ever writes.
    bool WaitReadable(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        while (!mStop)
            if (::poll(&p, 1, 20) > 0)
                return true;
        return false;
    }

    void Run()
    {
        // Connections are served one after another, so while one connection hangs, later ones wait
        // in the listen backlog.
        for (int served = 0; served < 64 && WaitReadable(mListen); ++served) {
            const int fd = ::accept(mListen, nullptr, nullptr);
            if (fd < 0)
                continue;
            std::string request;
            char buffer[4096];
            // Reads only up to the blank line that ends the headers, or 64 KiB, whichever comes
            // first. This is enough for the GET requests tested here, which carry no body.
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && WaitReadable(fd)) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mRequests.push_back(request);
            }
            std::string reply = mHandler(request);
            // rfind with position 0 tests for a prefix. For example, "then-hang:HTTP/1.0 200
            // OK..." sends "HTTP/1.0 200 OK..." and then holds the connection open.
            const bool hangAfter = reply.rfind(kThenHang, 0) == 0;
            if (hangAfter)
                reply.erase(0, std::strlen(kThenHang));
            if (reply != kHang)
                for (std::size_t done = 0; done < reply.size();) {
                    // MSG_NOSIGNAL turns a send to a client that has already closed into an error
                    // return rather than a SIGPIPE that would end the test process.
                    const ssize_t n = ::send(fd, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    done += static_cast<std::size_t>(n);
                }
            if (reply == kHang || hangAfter)
                while (!mStop)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ::close(fd);
        }
    }

    Handler mHandler;
    int mListen = -1;
    std::uint16_t mPort = 0;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    std::mutex mMutex;
    std::vector<std::string> mRequests;
};

// The Content-Length always matches the body, so a client can tell a complete reply from one that
// is cut short.
std::string Http(const std::string& body, const std::string& status = "200 OK")
{
    return "HTTP/1.0 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// Borrows a free loopback port and closes the socket, so nothing listens on that port once this
// returns.
std::uint16_t ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

const std::string kTitle = "Check Online for Update";
const std::string kHost = "127.0.0.1";
const std::string kUpToDate = "Your version is up to date.";
const std::string kInvalid = "Invalid call to 127.0.0.1.";
const std::string kError = "An error occurred while contacting 127.0.0.1.";

// The expected text is built from the body's number. 1205 shows as 1.2.5, 1210 as 1.2.10 and 2000
// as 2.0.0, against the running version 1.2.4.
std::string NewVersionText(const std::string& version)
{
    return "A new version of Tarnvale is available.\n\n\tYour version: \t1.2.4\n\tNew version: \t" + version +
           "\n\nDo you want to go to 127.0.0.1 to get the new version?";
}

TEST(UpdateCheck, RepliesGiveTheRightBox)
{
    struct Case {
        std::string reply; // raw HTTP reply
        std::int32_t result;
        MessageType type;
        std::string text;
    };
    // Returned codes are 0 when a box was shown from a usable number, -3 for a reply that is not a
    // bare number, and -1 when nothing usable came back. Surrounding whitespace is accepted.
    // Bodies with no digits, or with a negative number, count as up to date. A 404, a leading plus
    // sign, trailing text or a 5004-digit body counts as invalid.
    const Case cases[] = {
        {Http("1204"), 0, MessageType::Info, kUpToDate},
        {Http("1205"), 0, MessageType::YesNo, NewVersionText("1.2.5")},
        {Http("1210"), 0, MessageType::YesNo, NewVersionText("1.2.10")},
        {Http("2000"), 0, MessageType::YesNo, NewVersionText("2.0.0")},
        {Http("1205\n"), 0, MessageType::YesNo, NewVersionText("1.2.5")},
        {Http(" 1206\r\n"), 0, MessageType::YesNo, NewVersionText("1.2.6")},
        {Http("<html><body>1205</body></html>"), -3, MessageType::Error, kInvalid},
        {Http("<html>1204"), -3, MessageType::Error, kInvalid},
        {Http("no digits"), 0, MessageType::Info, kUpToDate},
        {Http("-3000"), 0, MessageType::Info, kUpToDate},
        {Http("1205 <b>"), -3, MessageType::Error, kInvalid},
        {Http("1205 beta"), -3, MessageType::Error, kInvalid},
        {Http("+1205"), -3, MessageType::Error, kInvalid},
        {Http("1205", "404 Not Found"), -3, MessageType::Error, kInvalid},
        {Http("1205" + std::string(5000, '0')), -3, MessageType::Error, kInvalid},
        {Http(""), -1, MessageType::Error, kError},
        {"", -1, MessageType::Error, kError}, // closed without a reply
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // A new server per case keeps each case's requests and port apart. The handler ignores the
        // request and returns the case's reply.
        TestServer server([&](const std::string&) { return c.reply; });
        RecordingMessageUi ui(MessageButton::No);
        EXPECT_EQ(CheckForUpdate(ui, kHost, server.port()), c.result);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].type, c.type);
        EXPECT_EQ(ui.boxes[0].text, c.text);
        EXPECT_EQ(ui.boxes[0].title,
                  c.type == MessageType::YesNo ? std::string("New Version of Tarnvale Detected") : kTitle);
        EXPECT_TRUE(ui.urls.empty());
    }
}

// Answering Yes opens the download page on the same host and port. The single recorded request
// must be an HTTP/1.1 GET with the fixed path, user agent and Accept header.
TEST(UpdateCheck, SendsThePlainRequestAndOpensThePageOnYes)
{
    TestServer server([](const std::string&) { return Http("1301"); });
    RecordingMessageUi ui(MessageButton::Yes);
    EXPECT_EQ(CheckForUpdate(ui, kHost, server.port()), 0);
    ASSERT_EQ(ui.urls.size(), 1u);
    EXPECT_EQ(ui.urls[0], "http://127.0.0.1:" + std::to_string(server.port()) + "/music/vst.html");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& r = requests[0];
    EXPECT_EQ(r.rfind("GET /music/version/?file=tarnvale HTTP/1.1\r\n", 0), 0u) << r;
    EXPECT_NE(r.find("\r\nUser-Agent: Tarnvale\r\n"), std::string::npos) << r;
    EXPECT_NE(r.find("\r\nAccept: */*\r\n"), std::string::npos) << r;
}

TEST(UpdateCheck, FailuresShowTheErrorBox)
{
    {
        RecordingMessageUi ui;
        // A refused connection yields -1 and the generic error box.
        EXPECT_EQ(CheckForUpdate(ui, kHost, ClosedPort()), -1);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, kError);
        EXPECT_EQ(ui.boxes[0].type, MessageType::Error);
    }
    {
        RecordingMessageUi ui;
        // A host name with a space and a slash fails before any connection and gives -2, with the
        // host named in the error text.
        EXPECT_EQ(CheckForUpdate(ui, "bad host/x"), -2);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, "An error occurred while contacting bad host/x.");
        EXPECT_EQ(ui.boxes[0].title, kTitle);
    }
    {
        // A box that throws counts as an unexpected failure.
        struct ThrowingUi : RecordingMessageUi {
            // Records the box and then throws only for the yes/no box. The error box that follows
            // is still recorded, which is why two boxes are expected.
            MessageButton MessageBox(const std::string& text, const std::string& title, MessageType type) override
            {
                RecordingMessageUi::MessageBox(text, title, type);
                if (type == MessageType::YesNo)
                    throw std::runtime_error("no window");
                return MessageButton::Ok;
            }
        } ui;
        TestServer server([](const std::string&) { return Http("1205"); });
        EXPECT_EQ(CheckForUpdate(ui, kHost, server.port()), -2);
        ASSERT_EQ(ui.boxes.size(), 2u);
        EXPECT_EQ(ui.boxes[1].text, kError);
        EXPECT_TRUE(ui.urls.empty());
    }
}

TEST(HttpGet, LimitsTimeRedirectsSizeAndIgnoresProxies)
{
    using platform::HttpGet;
    using platform::HttpStatus;
    {
        // The server never answers, so the one-unit timeout must end the call with NoReply rather
        // than block.
        TestServer server([](const std::string&) { return std::string(TestServer::kHang); });
        const auto r = HttpGet(kHost, server.port(), "x", "Tarnvale", 1, 1024);
        EXPECT_EQ(r.status, HttpStatus::NoReply);
    }
    {
        // Cut off by the timeout after part of its body: no reply, not a
        // shortened answer.
        TestServer server([](const std::string&) {
            // The header promises 30 body bytes but only 6 arrive before the connection hangs. The
            // timeout must discard the partial body rather than return it.
            return std::string(TestServer::kThenHang) +
                   "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 30\r\n\r\n1.1111";
        });
        const auto r = HttpGet(kHost, server.port(), "x", "Tarnvale", 1, 1024);
        EXPECT_EQ(r.status, HttpStatus::NoReply);
        EXPECT_TRUE(r.body.empty());
    }
    {
        TestServer server([](const std::string&) { return Http(std::string(5000, 'a')); });
        // A 5000-byte body with a cap of 16 keeps the first 16 bytes and reports Ok with the
        // truncated flag set.
        const auto r = HttpGet(kHost, server.port(), "x", "Tarnvale", 5, 16);
        EXPECT_EQ(r.status, HttpStatus::Ok);
        EXPECT_TRUE(r.truncated);
        EXPECT_EQ(r.body, std::string(16, 'a'));
    }
    {
        std::uint16_t port = 0;
        TestServer server([&](const std::string& request) {
            if (request.rfind("GET /plain", 0) == 0)
                return std::string("HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(port) +
                                   "/final\r\nContent-Length: 0\r\n\r\n");
            if (request.rfind("GET /secure", 0) == 0)
                return std::string("HTTP/1.0 302 Found\r\nLocation: https://127.0.0.1:" + std::to_string(port) +
                                   "/final\r\nContent-Length: 0\r\n\r\n");
            return Http("1205");
        });
        port = server.port();
        testutil::EnvGuard env;
        // Both proxy variables point at closed ports, so the followed redirect succeeding shows
        // that HttpGet connects directly.
        env.Set("http_proxy", "http://127.0.0.1:" + std::to_string(ClosedPort()));
        env.Set("HTTP_PROXY", "http://127.0.0.1:" + std::to_string(ClosedPort()));
        const auto followed = HttpGet(kHost, port, "plain", "Tarnvale", 5, 1024);
        EXPECT_EQ(followed.status, HttpStatus::Ok);
        EXPECT_EQ(followed.body, "1205");
        const auto refused = HttpGet(kHost, port, "secure", "Tarnvale", 5, 1024);
        EXPECT_EQ(refused.status, HttpStatus::NoReply);
        // Three requests means the https redirect was refused without being followed, while the
        // http one led to /final.
        EXPECT_EQ(server.requests().size(), 3u); // plain, final, secure
    }
}

} // namespace
