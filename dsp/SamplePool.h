// The process-wide pool of the samples that sample players play: each WAV
// file is loaded once for each rate it is played at, converted to that rate,
// stored as floats and handed to every slot of every plug-in object that asks
// for its path at that rate.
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
    double rate = 0.0;            // the rate the frames were converted to
    std::uint32_t length = 0;     // frames at that rate, of each channel buffer
    std::uint32_t fileLength = 0; // frames in the file
    bool stereo = false;
    std::vector<float> left;  // the only channel of a mono file
    std::vector<float> right; // empty for a mono file

    // The memory the buffers take.
    std::uint64_t Bytes() const { return static_cast<std::uint64_t>(left.size() + right.size()) * sizeof(float); }
};

// Records are handed out as shared pointers: a record leaves the pool's list
// when its last reference is released, and is freed only when nothing (a
// slot, a voice's player, a loop editor) holds it any more.
//
// One process-wide lock guards the list, the counts and the failed loads. It
// is held only for lookups and bookkeeping: the file is read
// and converted outside it, so one object's long load does not hold up
// another object's pool calls.
//
// A file that could not be used is remembered with its size and modification
// time and the rate: asking for it again answers at once, without opening it,
// until the file or the rate changes or ForgetFailure is called.
// On the audio thread (platform::OnRealTimeThread) nothing is loaded: only a
// listed record is handed out.
class SamplePool {
public:
    // A file's sample rate lies within these; a header that states another
    // rate is refused (a rate of a few hertz would ask for gigabytes).
    static constexpr double kMinFileRate = 1000.0;
    static constexpr double kMaxFileRate = 1000000.0;
    // Frames of one channel at the playing rate, at most.
    static constexpr std::uint32_t kMaxSampleFrames = 1u << 27;
    // The samples one plug-in object's patch holds together (all channels, as
    // floats) take at most this; a sample that would go past it is refused.
    static constexpr std::uint64_t kMaxInstanceBytes = 1ull << 30;
    // One sample at most: a 32-bit host has little address space to spare.
    static constexpr std::uint64_t kMaxSampleBytes = sizeof(void*) >= 8 ? kMaxInstanceBytes : (512ull << 20);
    // Failed loads remembered; the oldest is forgotten first.
    static constexpr std::size_t kMaxRememberedFailures = 256;

    // The pool that all plug-in objects of the process share.
    static SamplePool& Shared();

    // The record for path converted to rate, raising its count; loads it
    // when no listed record has exactly this path (case matters) and rate.
    // None when the file cannot be used, when the sample would take more
    // than `room` bytes (judged from the file's header, before its data is
    // read) or, on the audio thread, when it is not listed; with the reason
    // in *error when given.
    std::shared_ptr<const SampleData> GetSample(const std::string& path, double rate, std::string* error = nullptr,
                                                std::uint64_t room = kMaxInstanceBytes);
    // The user chose the path again: its next GetSample tries the file anew.
    void ForgetFailure(const std::string& path);
    // Drops one reference of the first listed record with exactly this path
    // and rate; at zero the record leaves the list. An empty or unknown path
    // does nothing.
    void ReleaseSample(const std::string& path, double rate);
    // References of the first listed record with this path and rate; 0 when none.
    int ReferenceCount(const std::string& path, double rate) const;

    // What identifies a file's content for the failure memory.
    struct FileStamp {
        bool exists = false;
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t seconds = 0, nanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };

private:
    struct Entry {
        std::shared_ptr<const SampleData> record;
        int references;
    };
    struct Failure {
        std::string path;
        double rate;
        FileStamp stamp;
        std::string error;
    };
    Entry* FindLocked(const std::string& path, double rate);
    const Failure* FindFailureLocked(const std::string& path, double rate, const FileStamp& stamp) const;
    void RememberFailureLocked(Failure failure);

    mutable std::mutex mMutex;
    std::vector<Entry> mEntries; // in the order of loading; lookups walk from the front
    std::vector<Failure> mFailures;
};
