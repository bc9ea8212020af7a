// Process-wide lookup tables that depend on the sample rate, shared by every
// instance of every plug-in object in the process.
//
// A table object is built for one rate and never changed afterwards. An
// instance keeps a reference to the table of its own rate, so plug-in objects
// running at different rates on different threads never see a table being
// rewritten: a table for a new rate is built aside and added to the cache.
//
// Each table type registers itself (TV_RATE_TABLE); the engine builds every
// registered table for its rate when it is reset, so a module made later on
// the audio thread (a slot change) finds its table built.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// Table must have a constructor taking the sample rate and a public member
// `sampleRate` holding it.
template <typename Table>
std::shared_ptr<const Table> SharedTableForRate(double sampleRate)
{
    // The most recent rates stay cached; an evicted table lives on while an
    // instance still holds it.
    constexpr std::size_t kCachedRates = 8;
    static std::mutex mutex;
    static std::vector<std::shared_ptr<const Table>> cache;

    const auto find = [&]() -> std::shared_ptr<const Table> {
        for (const auto& t : cache)
            if (t->sampleRate == sampleRate)
                return t;
        return nullptr;
    };
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto t = find())
            return t;
    }
    auto built = std::make_shared<const Table>(sampleRate);
    std::lock_guard<std::mutex> lock(mutex);
    if (auto t = find())
        return t; // another thread built the same rate meanwhile
    if (cache.size() >= kCachedRates)
        cache.erase(cache.begin());
    cache.push_back(built);
    return built;
}

using BuildRateTableFn = void (*)(double sampleRate);

// Adds a table type to those PrepareRateTables builds; returns true.
bool RegisterRateTable(BuildRateTableFn build);

// Builds every registered table for the rate (those already built are found
// in the cache). Not for the audio thread.
void PrepareRateTables(double sampleRate);

#define TV_RATE_TABLE_CONCAT2(a, b) a##b
#define TV_RATE_TABLE_CONCAT(a, b) TV_RATE_TABLE_CONCAT2(a, b)
// Registers Table with PrepareRateTables; use once per table type, in its .cpp.
#define TV_RATE_TABLE(Table)                                                                                           \
    [[maybe_unused]] static const bool TV_RATE_TABLE_CONCAT(tvRateTable, __LINE__) =                                   \
        RegisterRateTable([](double rate) { SharedTableForRate<Table>(rate); })
