/*
 * Implements the pool. GetSample first looks for a listed record under the lock and refuses to
 * load on the audio thread. It then checks the failure memory against the file's stat stamp, loads
 * outside the lock, and looks at the list again before adding its own record. Load reads only the
 * WAV header to judge channels, rate, length and bytes before it allocates anything. Convert then
 * fills the record block by block, resampling when the lengths differ. Each entry counts its
 * references, and ReleaseSample erases an entry at zero.
 */
#include "dsp/SamplePool.h"

#include "dsp/LinearResampler.h"
#include "dsp/WavReader.h"
#include "platform/RealTimeThread.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace {

// Frames converted per block: the whole file is never held as doubles.
constexpr std::uint32_t kBlockFrames = 16384;

std::string RateText(double rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g Hz", rate);
    return text;
}

std::string MiB(std::uint64_t bytes)
{
    // Rounds up to whole MiB: 1 byte and exactly 1 << 20 bytes both give "1 MiB", while (1 << 20)
    // + 1 bytes gives "2 MiB".
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB";
}

// Why a sample of `bytes` does not fit in the room left.
std::string NoRoom(const std::string& path, double rate, std::uint64_t bytes, std::uint64_t room)
{
    std::string why = "\"" + path + "\" would take " + MiB(bytes) + " at " + RateText(rate) + "; ";
    // A room of the whole instance limit means no other sample takes any of it, so the message
    // names the limit itself rather than what is left.
    if (room >= SamplePool::kMaxInstanceBytes)
        return why + "one plug-in's samples take at most " + MiB(SamplePool::kMaxInstanceBytes);
    return why + "only " + MiB(room) + " of the " + MiB(SamplePool::kMaxInstanceBytes) +
           " one plug-in's samples may take are left";
}

std::shared_ptr<SampleData> Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return nullptr;
}

SamplePool::FileStamp StampOf(const std::string& path)
{
    SamplePool::FileStamp s;
    struct stat st {};
    // A file that stat cannot read gives the default stamp. A remembered failure of a missing file
    // has that same stamp, so asking again while the file is still missing is answered from
    // memory.
    if (::stat(path.c_str(), &st) != 0)
        return s;
    s.exists = true;
    // A change in any of device, inode, size or modification time makes the stamp differ, so a
    // remembered failure for the old file no longer matches.
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.size = static_cast<std::uint64_t>(st.st_size);
    s.seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    s.nanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return s;
}

// Reads the open reader's frames into the record, converting the rate when the
// lengths differ.
void Convert(WavReader& reader, SampleData& record, int channels)
{
    const std::uint32_t frames = record.fileLength;
    std::vector<std::vector<double>> block(static_cast<std::size_t>(channels), std::vector<double>(kBlockFrames));
    // For a mono file both pointers name the same buffer, and channel loops only reach index 0.
    double* in[2] = {block[0].data(), block[channels - 1].data()};
    float* out[2] = {record.left.data(), record.stereo ? record.right.data() : record.left.data()};

    // Equal lengths are copied as floats without resampling. This also happens when floor gives
    // the same count at a different rate, e.g. one frame at 44100 Hz played at 48000 Hz.
    const bool sameLength = record.length == frames;
    std::unique_ptr<LinearResampler> resampler;
    if (!sameLength)
        resampler = std::make_unique<LinearResampler>(reader.SampleRate(), record.rate, record.length, channels);
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t wanted = std::min(kBlockFrames, frames - done);
        const std::uint32_t got = reader.ReadDeinterleaved(in, wanted, channels);
        if (sameLength) {
            for (int c = 0; c < channels; ++c)
                std::transform(in[c], in[c] + got, out[c] + done, [](double v) { return static_cast<float>(v); });
        } else {
            resampler->Feed(in, got, out);
        }
        done += got;
        if (got < wanted)
            break; // a short file: the frames not delivered stay 0
    }
    if (resampler)
        resampler->Finish(out);
}

// How a load failed, when it did: the file's fault is remembered, the others
// may pass another time.
enum class Refusal { kFile, kMemory, kRoom };

// A record for the file at path converted to rate, or none with the reason.
// Only the header is read before the sample is judged.
std::shared_ptr<SampleData> Load(const std::string& path, double rate, std::uint64_t room, std::string* error,
                                 Refusal* refusal)
{
    WavReader reader;
    if (!reader.Open(path))
        return Fail(error, reader.Error());
    const std::uint32_t frames = reader.Frames();
    const int channels = reader.Channels();
    const std::string quoted = "\"" + path + "\"";
    if (frames < 1)
        return Fail(error, quoted + " holds no sample frames");
    if (channels != 1 && channels != 2)
        return Fail(error, quoted + " has " + std::to_string(channels) + " channels; a sample has one or two");
    const double fileRate = reader.SampleRate();
    if (!(fileRate >= SamplePool::kMinFileRate && fileRate <= SamplePool::kMaxFileRate))
        return Fail(error, quoted + " states a sample rate of " + RateText(fileRate) +
                               "; a sample's rate lies between 1 kHz and 1 MHz");

    // floor(e x r2 / r1); the product is exact, so whole results are too.
    const double length = std::floor(static_cast<double>(frames) * rate / fileRate);
    // The negated comparison also refuses a NaN rate. Example: 100 frames at 44100 Hz played at
    // 400 Hz gives floor(0.907) = 0, which is refused.
    if (!(length >= 1.0))
        return Fail(error, quoted + " is too short to keep at " + RateText(rate));
    // Refused before anything is allocated or read.
    if (length > SamplePool::kMaxSampleFrames)
        return Fail(error, quoted + " would be longer than " + std::to_string(SamplePool::kMaxSampleFrames) +
                               " frames at " + RateText(rate));
    // The frame limit keeps this product far inside 64 bits. A stereo sample at 2^27 frames takes
    // 2^27 x 2 x 4 = 2^30 bytes, which is exactly the 64-bit per-sample limit.
    const auto bytes = static_cast<std::uint64_t>(length) * static_cast<std::uint64_t>(channels) * sizeof(float);
    if (bytes > SamplePool::kMaxSampleBytes)
        return Fail(error, quoted + " would take too much memory at " + RateText(rate));
    // A refusal for room depends on the caller's room, so it is marked kRoom and GetSample does
    // not remember it.
    if (bytes > room) {
        *refusal = Refusal::kRoom;
        return Fail(error, NoRoom(path, rate, bytes, room));
    }

    // A bad_alloc from Allocate or from Convert's block buffers becomes a memory refusal; the
    // partly filled record is dropped.
    try {
        auto record = std::make_shared<SampleData>();
        record->Allocate(path, static_cast<std::uint32_t>(length), frames, channels == 2);
        record->rate = rate;
        Convert(reader, *record, channels);
        return record;
    } catch (const std::bad_alloc&) {
        *refusal = Refusal::kMemory;
        return Fail(error, "Not enough memory to load " + quoted);
    }
}

} // namespace

void SampleData::Allocate(const std::string& key, std::uint32_t frames, std::uint32_t framesInFile, bool isStereo)
{
    path = key;
    length = frames;
    fileLength = framesInFile;
    stereo = isStereo;
    // Zero-filled, so frames the reader never delivers play as silence. For a mono file, right is
    // cleared so Bytes counts one channel only.
    left.assign(frames, 0.0f);
    if (isStereo)
        right.assign(frames, 0.0f);
    else
        right.clear();
}

SamplePool& SamplePool::Shared()
{
    // A function-local static: built on the first call, with initialization the language makes
    // thread-safe.
    static SamplePool pool;
    return pool;
}

SamplePool::Entry* SamplePool::FindLocked(const std::string& path, double rate)
{
    // Both path and rate must match exactly. The caller holds mMutex.
    for (Entry& e : mEntries)
        if (e.record->path == path && e.record->rate == rate)
            return &e;
    return nullptr;
}

const SamplePool::Failure* SamplePool::FindFailureLocked(const std::string& path, double rate,
                                                         const FileStamp& stamp) const
{
    // RememberFailureLocked keeps at most one failure per path. The first entry with the path
    // decides, and a differing rate or stamp is a miss.
    for (const Failure& f : mFailures)
        if (f.path == path)
            return f.rate == rate && f.stamp == stamp ? &f : nullptr;
    return nullptr;
}

void SamplePool::RememberFailureLocked(Failure failure)
{
    // The path's older failure goes first, so a full list can only be full of other paths; then
    // the front, the oldest, is dropped.
    std::erase_if(mFailures, [&failure](const Failure& f) { return f.path == failure.path; });
    if (mFailures.size() >= kMaxRememberedFailures)
        mFailures.erase(mFailures.begin());
    mFailures.push_back(std::move(failure));
}

std::shared_ptr<const SampleData> SamplePool::GetSample(const std::string& path, double rate, std::string* error,
                                                        std::uint64_t room)
{
    // A listed record is handed out when it fits the caller's room.
    const auto share = [&](Entry& e) -> std::shared_ptr<const SampleData> {
        // The room is checked for a listed record too, since another caller with more room may
        // have loaded it. A refusal here adds no reference.
        if (e.record->Bytes() > room)
            return Fail(error, NoRoom(path, rate, e.record->Bytes(), room));
        ++e.references;
        return e.record;
    };
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (Entry* e = FindLocked(path, rate))
            return share(*e);
        // This check comes after the lookup, so the audio thread still gets a record that is
        // already listed.
        if (platform::OnRealTimeThread()) {
            if (error)
                *error = "\"" + path + "\" is not loaded, and the audio thread loads no file";
            return nullptr;
        }
    }
    // The stat call runs outside the lock, like the load.
    const FileStamp stamp = StampOf(path);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (const Failure* f = FindFailureLocked(path, rate, stamp))
            return Fail(error, f->error);
    }
    std::string why;
    Refusal refusal = Refusal::kFile;
    std::shared_ptr<const SampleData> loaded = Load(path, rate, room, &why, &refusal);
    std::lock_guard<std::mutex> lock(mMutex);
    if (!loaded) {
        // Only a fault of the file itself is remembered. If remembering it runs out of memory, the
        // failure is just not remembered and the reason is still returned.
        if (refusal == Refusal::kFile) {
            try {
                RememberFailureLocked({path, rate, stamp, why});
            } catch (const std::bad_alloc&) {
            }
        }
        return Fail(error, why);
    }
    // Another caller may have loaded the same path meanwhile: share its record.
    if (Entry* e = FindLocked(path, rate))
        return share(*e);
    // If the list cannot grow, the freshly loaded record is dropped and the caller gets none, so
    // no reference goes uncounted.
    try {
        mEntries.push_back({loaded, 1});
    } catch (const std::bad_alloc&) {
        return Fail(error, "Not enough memory to load \"" + path + "\"");
    }
    // The caller's reference is the entry's count of 1.
    return loaded;
}

void SamplePool::ForgetFailure(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // This removes the path's failure at every rate.
    std::erase_if(mFailures, [&path](const Failure& f) { return f.path == path; });
}

void SamplePool::ReleaseSample(const std::string& path, double rate)
{
    if (path.empty())
        return;
    // A record nobody else holds is freed after the lock is let go.
    std::shared_ptr<const SampleData> leaving;
    // The guard is declared after leaving, so it is destroyed first; the lock is let go before
    // leaving can free the record.
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
        if (it->record->path != path || it->record->rate != rate)
            continue;
        // Counts start at 1 and drop only here, so an entry leaves exactly when its last reference
        // is released. Only the first matching entry is touched.
        if (--it->references <= 0) {
            leaving = std::move(it->record);
            mEntries.erase(it);
        }
        return;
    }
}

int SamplePool::ReferenceCount(const std::string& path, double rate) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (const Entry& e : mEntries)
        if (e.record->path == path && e.record->rate == rate)
            return e.references;
    return 0;
}
