// The program-change worker, given back its results.
#include <gtest/gtest.h>

#include <malloc.h>
#include <memory>
#include <vector>

#include "core/ProgramWorker.h"
#include "tests/core/EngineFixture.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kFrames = 256;

// The worker frees every result given back, however many come at once (the
// leak checker of the sanitizer builds finds any it drops; elsewhere the
// heap shows them).
TEST(ProgramWorker, FreesEveryResultGivenBack)
{
    tv::test::Engine e(kRate, kFrames);
    const PatchSnapshot snapshot = e->Snapshot();
    std::vector<ProgramWorker::Result*> results;
    results.reserve(200);
    const auto heap = [] { return static_cast<double>(mallinfo2().uordblks); };
    const double start = heap();
    for (int i = 0; i < 200; ++i) {
        results.push_back(new ProgramWorker::Result);
        results.back()->patch = std::make_unique<Patch>(e.Plug(), snapshot);
    }
    const double made = heap() - start;
    {
        ProgramWorker worker(e.Plug());
        for (ProgramWorker::Result* r : results) // faster than the worker looks
            worker.Retire(r);
    }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(heap() - start, made / 20) << "of " << made << " bytes made";
#else
    (void)made;
#endif
}

} // namespace
