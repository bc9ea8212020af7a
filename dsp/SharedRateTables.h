// Process-wide lookup tables that depend on the sample rate, shared by every
// instance of every plug-in object in the process.
//
// A table object is built for one rate and never changed afterwards. An
// instance keeps a reference to the table of its own rate, so plug-in objects
// running at different rates on different threads never see a table being
// rewritten: a table for a new rate is built aside and added to the cache.
//
// Each table type is listed where it is defined (TV_RATE_TABLE); the engine
// builds every listed table for its rate when it is reset, so a module made
// later on the audio thread (a slot change) finds its table built.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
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

// Every table type's builder (TV_RATE_TABLE). The list is fixed when the
// library is linked: nothing is added at run time, so a plug-in object reset
// while another thread is still loading the library reads a complete list.
std::span<const BuildRateTableFn> RateTableBuilders();

// Builds every table type for the rate (those already built are found in the
// cache). Not for the audio thread.
void PrepareRateTables(double sampleRate);

#define TV_RATE_TABLE_CONCAT2(a, b) a##b
#define TV_RATE_TABLE_CONCAT(a, b) TV_RATE_TABLE_CONCAT2(a, b)
// Adds Table to those PrepareRateTables builds; use once per table type, in
// its .cpp. The entry is a constant placed in the section the linker gathers.
#define TV_RATE_TABLE(Table)                                                                                           \
    [[gnu::used, gnu::section("tv_rate_tables")]] static constexpr BuildRateTableFn TV_RATE_TABLE_CONCAT(              \
        tvRateTable, __LINE__) = [](double rate) { SharedTableForRate<Table>(rate); }
