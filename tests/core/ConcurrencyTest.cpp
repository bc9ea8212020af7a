// Several plug-in objects created and run on parallel threads, and editor
// requests posted while the audio thread processes.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/core/EngineFixture.h"
#include "tests/host/TestHost.h"

namespace {

TEST(Concurrency, FourInstancesOnParallelThreads)
{
    const char* path = std::getenv("TARNVALE_PLUGIN");
    ASSERT_NE(path, nullptr);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            tv::test::TestHost host;
            if (!host.Load(path)) {
                ++failures;
                return;
            }
            host.Open();
            host.SetSampleRate(t % 2 ? 48000.0 : 44100.0);
            host.SetBlockSize(256);
            host.Resume();
            for (int call = 0; call < 50; ++call) {
                if (call % 5 == 0)
                    host.SendMidi({{call % 200, {0x90, static_cast<std::uint8_t>(48 + t + call % 24), 100}}});
                host.SetParameter(291, 0.1f * static_cast<float>(call % 10));
                host.Process(256);
                for (float v : host.Output(0))
                    if (!std::isfinite(v))
                        ++failures;
            }
            host.Close();
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
