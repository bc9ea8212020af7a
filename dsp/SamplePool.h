// The process-wide pool of the samples that sample players play: each WAV
// file is loaded once, converted to the pool's target rate, stored as floats
// and handed to every slot of every plug-in object that asks for its path.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One pooled sample. Filled once by the pool, then only read.
struct SampleData {
    SampleData() = default;
    SampleData(const SampleData&) = delete;
    SampleData& operator=(const SampleData&) = delete;

    // Stores the key and both lengths and allocates the buffers, zeroed.
    void Allocate(const std::string& key, std::uint32_t frames, std::uint32_t framesInFile, bool isStereo);

    // The key under which the pool found or loaded the file: the one path
    // that releases this record's reference.
    std::string path;
    std::uint32_t length = 0;     // frames at the target rate, of each channel buffer
    std::uint32_t fileLength = 0; // frames in the file
    bool stereo = false;
    std::vector<float> left;  // the only channel of a mono file
    std::vector<float> right; // empty for a mono file
};

// Records are handed out as shared pointers: a record leaves the pool's list
// when its last reference is released, and is freed only when nothing (a
// slot, a voice's player, a loop editor) holds it any more.
//
// One process-wide lock guards the list, the counts and the target rate. It
// is taken only by loads, releases and rate changes, which run from parameter
// changes and never on the audio path; the file is read and converted outside
// it, so one object's long load does not hold up another object's pool calls.
class SamplePool {
public:
    // A sample larger than this in memory (all channels, as floats) is
    // refused rather than allocated: a 32-bit host has little address space
    // to spare, and a header's tiny sample rate can ask for any length.
    static constexpr std::uint64_t kMaxSampleBytes = sizeof(void*) >= 8 ? (4ull << 30) : (512ull << 20);

    // The pool that all plug-in objects of the process share.
    static SamplePool& Shared();

    // The record for path, raising its count; loads it when no listed record
    // has exactly this path (case matters). None when the file cannot be
    // used, with the reason in *error when given.
    std::shared_ptr<const SampleData> GetSample(const std::string& path, std::string* error = nullptr);
    // Drops one reference of the first listed record with exactly this path;
    // at zero the record leaves the list. An empty or unknown path does nothing.
    void ReleaseSample(const std::string& path);
    // References of the first listed record with this path; 0 when none.
    int ReferenceCount(const std::string& path) const;

    // The rate new loads are converted to; every sample player sets it.
    void SetTargetRate(double rate);
    double TargetRate() const;

private:
    struct Entry {
        std::shared_ptr<const SampleData> record;
        int references;
    };
    Entry* FindLocked(const std::string& path);

    mutable std::mutex mMutex;
    std::vector<Entry> mEntries; // in the order of loading; lookups walk from the front
    double mTargetRate = 44100.0;
};
