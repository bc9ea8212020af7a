/*
 * Tests ReadRegularFile, which reads a whole file into a RegularFileData (ok, bytes, error) only
 * when it is a regular file of at most a given number of bytes. Each test gets a fresh folder from
 * the fixture's TempDir and writes its files there. The tests cover a cap exactly met and far
 * above, one byte over it, kernel files that state a size of zero, paths that are not regular
 * files, and a FIFO that must be refused without blocking the caller.
 */
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/RegularFile.h"
#include "tests/platform/TestUtil.h"

using platform::ReadRegularFile;
using platform::RegularFileData;

namespace {

// Each test builds its own TempDir, which is removed with everything in it when the test ends, so
// files never leak between tests.
class RegularFileTest : public ::testing::Test {
protected:
    testutil::TempDir dir;
};

TEST_F(RegularFileTest, ReadsAWholeFileWithinTheCap)
{
    std::string content(100000, '\0');
    // 7 is odd, so i * 7 + 3 taken mod 256 runs through all 256 byte values in every 256 bytes,
    // zero included; a read that stopped at a zero byte or changed any byte would fail the
    // comparison.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 + 3);
    const std::string file = dir.path + "/data.bin";
    testutil::WriteText(file, content);

    // A cap of exactly 100000 for a 100000-byte file must pass, so the cap is inclusive; 1 GiB
    // checks that a cap far above the size changes nothing.
    for (std::uint64_t cap : {std::uint64_t{100000}, std::uint64_t{1} << 30}) {
        const RegularFileData data = ReadRegularFile(file, cap);
        ASSERT_TRUE(data.ok) << data.error;
        EXPECT_TRUE(data.error.empty());
        EXPECT_EQ(std::string(data.bytes.begin(), data.bytes.end()), content);
    }

    // An empty file is still a success, with no bytes.
    testutil::WriteText(file, "");
    const RegularFileData empty = ReadRegularFile(file, 10);
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.bytes.empty());
}

TEST_F(RegularFileTest, RefusesAFileLargerThanTheCap)
{
    const std::string file = dir.path + "/big.bin";
    // 1001 bytes against a cap of 1000 is one byte over, and the result must hold no partial
    // bytes.
    testutil::WriteText(file, std::string(1001, 'x'));
    const RegularFileData data = ReadRegularFile(file, 1000);
    EXPECT_FALSE(data.ok);
    EXPECT_TRUE(data.bytes.empty());
    EXPECT_NE(data.error.find("larger than 1000 bytes"), std::string::npos) << data.error;
}

// Kernel files state a size of 0 but have content; the cap still holds.
TEST_F(RegularFileTest, ReadsPastAStatedSizeOfZeroUpToTheCap)
{
    const RegularFileData status = ReadRegularFile("/proc/self/status", 1 << 20);
    ASSERT_TRUE(status.ok) << status.error;
    EXPECT_NE(std::string(status.bytes.begin(), status.bytes.end()).find("Name:"), std::string::npos);

    // The status text is longer than 16 bytes, so this refusal shows that the reader goes past the
    // stated size of zero and still counts against the cap.
    const RegularFileData capped = ReadRegularFile("/proc/self/status", 16);
    EXPECT_FALSE(capped.ok);
    EXPECT_NE(capped.error.find("larger than 16 bytes"), std::string::npos) << capped.error;
}

TEST_F(RegularFileTest, RefusesWhatIsNotARegularFile)
{
    struct Case {
        const char* name;
        std::string path;
        const char* message;
    };
    // The missing path expects the system's message for ENOENT; the terminal's empty message
    // matches any error, because find("") returns 0, so that case only needs a failure with some
    // text.
    const Case cases[] = {
        {"missing", dir.path + "/missing.wav", "No such file"},
        {"folder", dir.path, "not a regular file"},
        {"endless device", "/dev/zero", "not a regular file"},
        {"terminal device", "/dev/tty", ""}, // refused, by open or by type
    };
    for (const Case& c : cases) {
        const RegularFileData data = ReadRegularFile(c.path, 1 << 20);
        EXPECT_FALSE(data.ok) << c.name;
        EXPECT_TRUE(data.bytes.empty()) << c.name;
        EXPECT_FALSE(data.error.empty()) << c.name;
        EXPECT_NE(data.error.find(c.message), std::string::npos) << c.name << ": " << data.error;
    }
}

// A FIFO without a writer would block a plain open for ever.
TEST_F(RegularFileTest, RefusesAFifoWithoutBlocking)
{
    const std::string fifo = dir.path + "/pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // The read runs on its own thread, so a blocking open stalls only that thread, and the wait
    // can give up after 10 seconds.
    auto reading = std::async(std::launch::async, [&] { return ReadRegularFile(fifo, 1 << 20); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Release the blocked reader so that the test can end, then fail.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        reading.wait();
        FAIL() << "reading a FIFO blocked";
    }
    const RegularFileData data = reading.get();
    EXPECT_FALSE(data.ok);
    EXPECT_NE(data.error.find("not a regular file"), std::string::npos) << data.error;
}

} // namespace
