/*
 * Reads a Standard MIDI File of format 0 or 1 into a MidiFile with events timed in seconds and a
 * tempo map. Load reads the file into memory, and Parse checks the header, then hands each MTrk
 * chunk to ParseTrack, which walks it with a bounded Reader into tick-stamped events and raw tempo
 * changes. Parse then merges all tracks' tempos into tick segments, converts them into
 * seconds-and-quarters TempoChange entries, and merges and times the events. QuarterAt and TempoAt
 * look up that map through TempoChangeAt.
 */
#include "tools/smf/MidiFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tv::smf {

namespace {

// The standard default of 500000 microseconds per quarter, 120 beats per minute, holds until the
// first tempo event.
constexpr std::uint32_t kDefaultTempo = 500000;
// Load gives up once more than 64 MiB has been read.
constexpr std::size_t kMaxFileBytes = 64u << 20;

// Reads from the span between `begin` and `end`. U8, U16, U32 and Skip do no bounds checks, so
// callers test Has or AtEnd first.
class Reader {
public:
    Reader(std::span<const std::uint8_t> data, std::size_t begin, std::size_t end) : mData(data), mPos(begin), mEnd(end)
    {
    }

    bool AtEnd() const { return mPos >= mEnd; }
    std::size_t Pos() const { return mPos; }
    // Has assumes the position has not passed the end; otherwise the subtraction wraps.
    bool Has(std::size_t n) const { return n <= mEnd - mPos; }
    std::uint8_t Peek() const { return mData[mPos]; }
    std::uint8_t U8() { return mData[mPos++]; }
    std::uint16_t U16()
    {
        // Multi-byte fields are big-endian.
        const auto v = static_cast<std::uint16_t>((mData[mPos] << 8) | mData[mPos + 1]);
        mPos += 2;
        return v;
    }
    std::uint32_t U32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | mData[mPos++];
        return v;
    }
    void Skip(std::size_t n) { mPos += n; }

    // Variable-length quantity of at most four bytes; false when truncated or longer.
    bool Vlq(std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (AtEnd())
                return false;
            const std::uint8_t b = U8();
            // Seven bits come from each byte, high group first; 0x81 0x00 gives 128. Four bytes
            // allow at most 28 bits.
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }

private:
    std::span<const std::uint8_t> mData;
    std::size_t mPos;
    std::size_t mEnd;
};

struct RawTempo {
    std::uint64_t tick;
    std::uint32_t micros;
};

struct TrackResult {
    std::vector<Event> events;
    std::vector<RawTempo> tempos;
    std::uint64_t endTick = 0;
};

bool ParseTrack(Reader& r, int track, TrackResult& out, std::string& error)
{
    const std::string where = "track " + std::to_string(track + 1);
    auto fail = [&](const std::string& what) {
        error = what + " in " + where + " at byte " + std::to_string(r.Pos());
        return false;
    };

    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    while (!r.AtEnd()) {
        std::uint32_t delta = 0;
        if (!r.Vlq(delta))
            return fail("truncated or overlong delta time");
        tick += delta;
        // The end tick follows every delta, including the one before end-of-track, so a track's
        // length counts trailing silence.
        out.endTick = tick;
        if (r.AtEnd())
            return fail("truncated event");

        // A data byte here reuses the running status and is left unread, to be taken as the first
        // data byte.
        std::uint8_t status = r.Peek();
        if (status & 0x80) {
            r.Skip(1);
        } else if (running) {
            status = running;
        } else {
            return fail("data byte without a running status");
        }

        if (status < 0xF0) {
            // Only channel messages set the running status.
            running = status;
            // Program change and channel pressure carry one data byte; the other channel messages
            // carry two.
            const std::size_t count = ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) ? 1 : 2;
            if (!r.Has(count))
                return fail("truncated event");
            Event e;
            e.tick = tick;
            e.track = track;
            e.bytes.push_back(status);
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t b = r.U8();
                if (b & 0x80)
                    return fail("status byte inside a message");
                e.bytes.push_back(b);
            }
            out.events.push_back(std::move(e));
        } else if (status == 0xFF) {
            if (r.AtEnd())
                return fail("truncated meta event");
            const std::uint8_t type = r.U8();
            std::uint32_t length = 0;
            if (!r.Vlq(length) || !r.Has(length))
                return fail("truncated meta event");
            // End-of-track returns without moving past its data; Parse continues from the chunk
            // length, not from the reader.
            if (type == 0x2F)
                return true; // end of track; anything after it is ignored
            if (type == 0x51) {
                if (length != 3)
                    return fail("tempo event of the wrong length");
                // The three tempo bytes form a 24-bit big-endian count of microseconds per
                // quarter.
                std::uint32_t micros = r.U8();
                micros = (micros << 8) | r.U8();
                micros = (micros << 8) | r.U8();
                if (micros == 0)
                    return fail("tempo of zero");
                // Tempos are kept at their ticks; Parse turns them into seconds once all tracks
                // are read.
                out.tempos.push_back({tick, micros});
            } else {
                r.Skip(length);
            }
        } else if (status == 0xF0 || status == 0xF7) {
            std::uint32_t length = 0;
            if (!r.Vlq(length) || !r.Has(length))
                return fail("truncated SysEx event");
            if (status == 0xF0) {
                Event e;
                e.tick = tick;
                e.track = track;
                // A SysEx event holds 0xF0 followed by the length bytes exactly as stored.
                e.bytes.push_back(0xF0);
                for (std::uint32_t i = 0; i < length; ++i)
                    e.bytes.push_back(r.U8());
                out.events.push_back(std::move(e));
            } else {
                r.Skip(length); // escaped bytes and SysEx continuations are not played
            }
        } else {
            return fail("unexpected status byte " + std::to_string(status));
        }
    }
    return true; // a track without an end-of-track event ends with its chunk
}

// The tempo in force at `seconds`: the last change at or before it.
const TempoChange* TempoChangeAt(const std::vector<TempoChange>& tempos, double seconds)
{
    // The search starts after the first entry, so a time before every change still yields the
    // first one; `tempos` must not be empty. With changes at 0 s and 2 s, a time of 1 s yields the
    // first change.
    const auto next = std::upper_bound(tempos.begin() + 1, tempos.end(), seconds,
                                       [](double s, const TempoChange& c) { return s < c.seconds; });
    return &*std::prev(next);
}

} // namespace

bool Parse(std::span<const std::uint8_t> data, MidiFile& out, std::string& error)
{
    // `out` and `error` are reset, so a failed parse leaves only what was filled before the
    // failure.
    out = MidiFile{};
    error.clear();
    auto fail = [&](std::string what) {
        error = std::move(what);
        return false;
    };
    auto idIs = [&](std::size_t at, const char* id) {
        return std::equal(id, id + 4, data.begin() + static_cast<std::ptrdiff_t>(at));
    };

    if (data.size() < 8 || !idIs(0, "MThd"))
        return fail("not a Standard MIDI File (no MThd header)");
    Reader head(data, 4, data.size());
    const std::uint32_t headerLength = head.U32();
    if (headerLength < 6)
        return fail("MIDI file header is too short");
    // The check starts after the length field, at byte 8, and covers the whole stated header. At
    // least 6 bytes make the three U16 reads fit.
    if (!head.Has(headerLength))
        return fail("truncated MIDI file header");
    const int format = head.U16();
    const int trackCount = head.U16();
    const std::uint16_t division = head.U16();
    if (format == 2)
        return fail("MIDI file format 2 (independent sequences) is not supported");
    if (format > 2)
        return fail("unknown MIDI file format " + std::to_string(format));
    if (trackCount == 0)
        return fail("MIDI file has no tracks");
    if (format == 0 && trackCount != 1)
        return fail("format 0 MIDI file with " + std::to_string(trackCount) + " tracks");

    out.format = format;
    out.trackCount = trackCount;
    // A set high bit means SMPTE timing: the high byte is minus the frames per second, the low
    // byte the ticks per frame. For 0xE728, -25 gives 25 fps with 40 ticks, so 1/1000 s per tick;
    // 29 stands for 30000/1001 fps.
    if (division & 0x8000) {
        const int fps = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
        const int ticksPerFrame = division & 0xFF;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || ticksPerFrame == 0)
            return fail("bad SMPTE time division in MIDI file header");
        const double frameRate = fps == 29 ? 30000.0 / 1001.0 : fps;
        out.secondsPerTick = 1.0 / (frameRate * ticksPerFrame);
    } else {
        if (division == 0)
            return fail("MIDI file header gives 0 ticks per quarter note");
        out.ticksPerQuarter = division;
    }

    std::vector<TrackResult> tracks;
    // Header bytes beyond the first six are skipped.
    std::size_t pos = 8 + static_cast<std::size_t>(headerLength);
    while (static_cast<int>(tracks.size()) < trackCount) {
        // `pos` never passes the end, because each chunk's length was checked against the data, so
        // the subtraction does not wrap.
        if (data.size() - pos < 8)
            return fail("truncated MIDI file: found " + std::to_string(tracks.size()) + " of " +
                        std::to_string(trackCount) + " tracks");
        Reader chunk(data, pos + 4, data.size());
        const std::uint32_t length = chunk.U32();
        if (!chunk.Has(length))
            return fail("truncated MIDI file: chunk at byte " + std::to_string(pos) + " runs past the end");
        const std::size_t body = pos + 8;
        // Only MTrk chunks count toward `trackCount`; other chunks are passed over.
        if (idIs(pos, "MTrk")) {
            Reader r(data, body, body + length);
            TrackResult track;
            if (!ParseTrack(r, static_cast<int>(tracks.size()), track, error))
                return false;
            tracks.push_back(std::move(track));
        }
        pos = body + length; // chunks of other kinds are skipped
    }

    // Tempo map, from the tempo events of all tracks.
    std::vector<RawTempo> raw;
    for (const TrackResult& t : tracks)
        raw.insert(raw.end(), t.tempos.begin(), t.tempos.end());
    // Equal ticks keep track order, so a later track's tempo at the same tick replaces an earlier
    // one's.
    std::stable_sort(raw.begin(), raw.end(), [](const RawTempo& a, const RawTempo& b) { return a.tick < b.tick; });

    struct Segment {
        std::uint64_t tick;
        double seconds;
        std::uint32_t micros;
    };
    // The default tempo starts at tick 0, and a tempo event at tick 0 replaces it instead of
    // adding a segment.
    std::vector<Segment> segments{{0, 0.0, kDefaultTempo}};
    // Seconds at a tick come from the last segment at or before it; at 500000 microseconds per
    // quarter and 480 ticks per quarter, tick 960 is 1.0 s.
    auto ppqSeconds = [&](std::uint64_t tick) {
        const auto next = std::upper_bound(segments.begin(), segments.end(), tick,
                                           [](std::uint64_t t, const Segment& seg) { return t < seg.tick; });
        const Segment* s = &*std::prev(next);
        return s->seconds +
               static_cast<double>(tick - s->tick) * s->micros / 1e6 / static_cast<double>(out.ticksPerQuarter);
    };
    auto toSeconds = [&](std::uint64_t tick) {
        // With SMPTE timing, seconds depend only on ticks, and tempo events still build segments
        // but leave times unchanged.
        return out.ticksPerQuarter ? ppqSeconds(tick) : static_cast<double>(tick) * out.secondsPerTick;
    };
    for (const RawTempo& t : raw) {
        // The time is computed from the segments added so far, which is why `raw` must be in tick
        // order.
        const double at = toSeconds(t.tick);
        if (segments.back().tick == t.tick)
            segments.back().micros = t.micros;
        else
            segments.push_back({t.tick, at, t.micros});
    }
    for (const Segment& s : segments) {
        TempoChange c;
        c.seconds = s.seconds;
        c.microsPerQuarter = s.micros;
        if (!out.tempos.empty()) {
            const TempoChange& prev = out.tempos.back();
            // Quarters accumulate at the previous tempo: with 500000 microseconds per quarter and
            // a change at 2 s, that change lies at quarter 4.
            c.quarters = prev.quarters + (s.seconds - prev.seconds) * 1e6 / prev.microsPerQuarter;
        }
        out.tempos.push_back(c);
    }

    std::uint64_t endTick = 0;
    for (TrackResult& t : tracks) {
        endTick = std::max(endTick, t.endTick);
        out.events.insert(out.events.end(), std::make_move_iterator(t.events.begin()),
                          std::make_move_iterator(t.events.end()));
    }
    // The stable sort orders by tick and keeps track order, then file order, among events at the
    // same tick.
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const Event& a, const Event& b) { return a.tick < b.tick; });
    for (Event& e : out.events)
        e.seconds = toSeconds(e.tick);
    // The length is the end tick of the longest track, in seconds.
    out.lengthSeconds = toSeconds(endTick);
    return true;
}

bool Load(const std::string& path, MidiFile& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open MIDI file " + path;
        return false;
    }
    std::vector<std::uint8_t> data;
    char buffer[65536];
    // The loop also takes the final partial read, whose count gcount still reports after read
    // fails at end of file.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        data.insert(data.end(), buffer, buffer + in.gcount());
        if (data.size() > kMaxFileBytes) {
            error = "MIDI file " + path + " is too large";
            return false;
        }
    }
    // Only a stream error is reported; reaching end of file is expected.
    if (in.bad()) {
        error = "cannot read MIDI file " + path;
        return false;
    }
    if (!Parse(data, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

double MidiFile::QuarterAt(double seconds) const
{
    if (tempos.empty())
        return seconds * 2.0;
    const TempoChange* t = TempoChangeAt(tempos, seconds);
    // With changes at 0 s (500000) and 2 s at quarter 4 (250000), 3 s gives 4 + 1 * 1e6 / 250000 =
    // 8 quarters.
    return t->quarters + (seconds - t->seconds) * 1e6 / t->microsPerQuarter;
}

double MidiFile::TempoAt(double seconds) const
{
    if (tempos.empty())
        return 120.0;
    const TempoChange* t = TempoChangeAt(tempos, seconds);
    // 60e6 / 500000 gives 120 beats per minute.
    return 60e6 / t->microsPerQuarter;
}

} // namespace tv::smf
