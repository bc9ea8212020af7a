/*
 * Reads .tun text into a TunData record, then computes the frequency of each of kNoteCount notes
 * from one section: exact tuning when it is present and either m_exact is set or no functional
 * data exists, else functional tuning, else plain tuning cents above kTunBaseFrequency. Functional
 * formulas become relations between note pairs, which FunctionalFrequencies resolves by a
 * breadth-first walk from pinned frequencies and then from anchors. The stored table and name
 * change only when every computed value is finite and positive; the accessors clamp indices into
 * range.
 */
#include "tuning/SingleScale.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tuning/TextScan.h"

namespace TUN {

namespace {

constexpr int kN = CSingleScale::kNoteCount;

// 1200 cents gives a factor of 2.0 and 100 cents about 1.0595.
double Cents(double cents)
{
    return std::exp2(cents / 1200.0);
}

// Drops a ';' comment that starts outside double quotes.
std::string_view StripComment(std::string_view line)
{
    // A quote toggles the state, so in name = "a;b" ; x the first ';' stays and the second cuts
    // the line.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ';' && !quoted)
            return line.substr(0, i);
    }
    return line;
}

// A value in double quotes loses them; false for an unterminated quote.
bool Unquote(std::string_view value, std::string_view& out)
{
    value = text::Trim(value);
    if (value.empty() || value.front() != '"') {
        out = value;
        return true;
    }
    const std::size_t close = value.find('"', 1);
    if (close == std::string_view::npos)
        return false;
    // Text after the closing quote makes the value invalid, as in "abc" x.
    if (!text::Trim(value.substr(close + 1)).empty())
        return false;
    out = value.substr(1, close - 1);
    return true;
}

// "note N" (case-insensitive, blanks optional) with N in 0..127; -1 for another
// key, -2 for a note key with a bad number.
int NoteKey(std::string_view key)
{
    if (!text::StartsWithNoCase(key, "note"))
        return -1;
    long long n = 0;
    // The number is read after the four letters, so note 128 gives -2.
    if (!text::ParseInt(key.substr(4), n) || n < 0 || n >= kN)
        return -2;
    return int(n);
}

struct Relation {
    int target;
    int ref;
    double cents; // target = ref raised by cents
};

struct TunData {
    double tuningCents[kN];
    bool tuningGiven[kN] = {};
    double exactCents[kN];
    bool exactGiven[kN] = {};
    double baseFreq = CSingleScale::kTunBaseFrequency;
    bool hasBaseFreq = false;

    int initNote = 69;
    double initFreq = 440.0;
    bool hasInit = false;
    double pinHz[kN] = {}; // absolute frequencies, 0 = none
    std::vector<Relation> relations;
    std::vector<int> relationIndex; // per (target, ref) pair, -1 = none

    std::string name;

    // The pair table is allocated on first use with one slot per (target, ref); a repeated pair
    // overwrites its cents in place, while the reversed pair is a separate relation.
    void Relate(int target, int ref, double cents)
    {
        if (relationIndex.empty())
            relationIndex.assign(kN * kN, -1);
        int& index = relationIndex[std::size_t(target * kN + ref)];
        if (index < 0) {
            index = int(relations.size());
            relations.push_back({target, ref, cents});
        } else {
            relations[std::size_t(index)].cents = cents;
        }
    }
};

bool Any(const bool (&given)[kN])
{
    return std::any_of(std::begin(given), std::end(given), [](bool b) { return b; });
}

// "(note, frequency)"
bool ParseInitEqual(std::string_view v, TunData& d)
{
    // For "(69, 440)" this sets note 69 to 440 Hz as the base of the equal-tempered defaults.
    v = text::Trim(v);
    if (v.size() < 2 || v.front() != '(' || v.back() != ')')
        return false;
    v = v.substr(1, v.size() - 2);
    const std::size_t comma = v.find(',');
    if (comma == std::string_view::npos)
        return false;
    long long note = 0;
    double hz = 0.0;
    if (!text::ParseInt(v.substr(0, comma), note) || note < 0 || note >= kN)
        return false;
    if (!text::ParseDouble(v.substr(comma + 1), hz) || !(hz > 0.0))
        return false;
    d.initNote = int(note);
    d.initFreq = hz;
    d.hasInit = true;
    return true;
}

// Functional formulas:
//   "! f"              the note sounds at f Hz
//   "#=r % c"          note r raised by c cents
//   "#>o % c ~ k"      the note o steps away raised by c cents, repeated for the
//   "#<o % c ~ k"      next k notes upwards (>) or downwards (<)
bool ParseFormula(int target, std::string_view f, TunData& d)
{
    f = text::Trim(f);
    if (f.empty())
        return false;
    if (f.front() == '!') {
        double hz = 0.0;
        if (!text::ParseDouble(f.substr(1), hz) || !(hz > 0.0))
            return false;
        d.pinHz[target] = hz;
        return true;
    }
    if (f.size() < 2 || f.front() != '#')
        return false;
    const char op = f[1];
    if (op != '=' && op != '>' && op != '<')
        return false;
    std::string_view rest = f.substr(2);
    const std::size_t pct = rest.find('%');
    const std::size_t tilde = rest.find('~');
    // The cents part must come before the repeat count.
    if (pct != std::string_view::npos && tilde != std::string_view::npos && tilde < pct)
        return false;
    // With neither '%' nor '~' the reference runs to the end and cents stay 0.
    const std::size_t refEnd = std::min(pct, tilde);
    long long refNum = 0;
    if (!text::ParseInt(rest.substr(0, refEnd), refNum) || refNum < -1000 || refNum > 1000)
        return false;
    double cents = 0.0;
    if (pct != std::string_view::npos) {
        const std::size_t end = tilde == std::string_view::npos ? rest.size() : tilde;
        if (!text::ParseDouble(rest.substr(pct + 1, end - pct - 1), cents))
            return false;
    }
    long long loops = 0;
    if (tilde != std::string_view::npos) {
        if (op == '=')
            return false;
        if (!text::ParseInt(rest.substr(tilde + 1), loops) || loops < 0)
            return false;
        // More repeats than notes cannot add pairs, so the count is capped.
        loops = std::min<long long>(loops, kN);
    }

    if (op == '=') {
        // For '=' the number is an absolute note, which must differ from the target.
        if (refNum < 0 || refNum >= kN || refNum == target)
            return false;
        d.Relate(target, int(refNum), cents);
        return true;
    }
    // For '>' and '<' the number is an offset; 0 would relate a note to itself.
    if (refNum == 0)
        return false;
    const int step = op == '>' ? 1 : -1;
    // For note 60 with "#>-1 % 100 ~ 2" the pairs are (60, 59), (61, 60) and (62, 61), each note a
    // semitone above the one below it.
    for (long long k = 0; k <= loops; ++k) {
        const long long t = target + step * k;
        const long long r = t + refNum;
        if (t < 0 || t >= kN || r < 0 || r >= kN) {
            // The first pair out of range fails the line; a later one only ends the run.
            if (k == 0)
                return false;
            break;
        }
        d.Relate(int(t), int(r), cents);
    }
    return true;
}

bool ParseTun(std::string_view textIn, TunData& d)
{
    // Both cent tables start at 100 cents per note, so notes a section leaves out keep
    // equal-tempered cents.
    for (int n = 0; n < kN; ++n) {
        d.tuningCents[n] = 100.0 * n;
        d.exactCents[n] = 100.0 * n;
    }
    if (textIn.find('\0') != std::string_view::npos)
        return false;

    std::string section;
    bool scaleBegun = false;
    for (std::string_view raw : text::SplitLines(textIn)) {
        const std::string_view line = text::Trim(StripComment(raw));
        if (line.empty())
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos)
                return false;
            // Section names are compared lowercased; reading stops at the first end marker or at a
            // second begin marker.
            section = text::ToLower(text::Trim(line.substr(1, close - 1)));
            if (section == "scale end")
                break; // a bank of scales: the first one is read
            if (section == "scale begin") {
                if (scaleBegun)
                    break;
                scaleBegun = true;
            }
            continue;
        }
        const std::size_t eq = line.find('=');
        // Every non-header line must be key = value, whatever its section.
        if (eq == std::string_view::npos)
            return false;
        const std::string_view key = text::Trim(line.substr(0, eq));
        std::string_view value;
        if (!Unquote(line.substr(eq + 1), value))
            return false;
        const int note = NoteKey(key);
        // A bad note number fails only in the three tuning sections; elsewhere, like any unknown
        // key or section, it is ignored.
        if (note == -2 && (section == "tuning" || section == "exact tuning" || section == "functional tuning"))
            return false;

        if (section == "tuning") {
            if (note >= 0) {
                if (!text::ParseDouble(value, d.tuningCents[note]))
                    return false;
                d.tuningGiven[note] = true;
            }
        } else if (section == "exact tuning") {
            if (note >= 0) {
                if (!text::ParseDouble(value, d.exactCents[note]))
                    return false;
                d.exactGiven[note] = true;
            } else if (text::EqualsNoCase(key, "basefreq")) {
                if (!text::ParseDouble(value, d.baseFreq) || !(d.baseFreq > 0.0))
                    return false;
                d.hasBaseFreq = true;
            }
        } else if (section == "functional tuning") {
            if (note >= 0) {
                if (!ParseFormula(note, value, d))
                    return false;
            } else if (text::EqualsNoCase(key, "initequal")) {
                if (!ParseInitEqual(value, d))
                    return false;
            }
        } else if (section == "info") {
            if (text::EqualsNoCase(key, "name"))
                d.name.assign(value);
        }
    }
    return true;
}

void FromCents(const double (&cents)[kN], double base, double (&freq)[kN])
{
    for (int n = 0; n < kN; ++n)
        freq[n] = base * Cents(cents[n]);
}

void ExactFrequencies(const TunData& d, double (&freq)[kN])
{
    double cents[kN];
    int highest = -1;
    for (int n = 0; n < kN; ++n) {
        cents[n] = d.exactCents[n];
        if (d.exactGiven[n])
            highest = n;
    }
    // Notes above the highest one given repeat the period that it closes.
    if (highest >= 1) {
        // With notes 0..12 given and note 12 at 1200 cents, the period is 1200 and note 13 becomes
        // note 1 plus 1200; when only note 0 is given, the defaults stay.
        const double period = cents[highest] - cents[0];
        for (int n = highest + 1; n < kN; ++n)
            cents[n] = cents[n - highest] + period;
    }
    // Cents count from baseFreq, which is kTunBaseFrequency unless basefreq was given.
    FromCents(cents, d.baseFreq, freq);
}

void FunctionalFrequencies(const TunData& d, double (&freq)[kN])
{
    // Every relation ties two notes together, usable in both directions.
    struct Edge {
        int other;
        double factor; // freq[other] = freq[this] * factor
    };
    std::vector<Edge> edges[kN];
    for (const Relation& r : d.relations) {
        const double factor = Cents(r.cents);
        edges[r.ref].push_back({r.target, factor});
        edges[r.target].push_back({r.ref, factor > 0.0 ? 1.0 / factor : HUGE_VAL}); // refused below
    }

    bool known[kN] = {};
    // Each note enters the queue at most once, since it is marked known before it is pushed, so kN
    // slots suffice.
    int queue[kN];
    int head = 0, tail = 0;
    for (int n = 0; n < kN; ++n) {
        // Every note first takes the equal-tempered value around initNote and initFreq, 440 Hz at
        // note 69 by default; pinned notes override it and seed the queue.
        freq[n] = d.initFreq * std::exp2((n - d.initNote) / 12.0);
        if (d.pinHz[n] > 0.0) {
            freq[n] = d.pinHz[n];
            known[n] = true;
            queue[tail++] = n;
        }
    }
    // Notes reached from an absolute frequency first; a group of related notes
    // without one keeps the equal-tempered value of its lowest note.
    for (int anchor = 0;; ++anchor) {
        while (head < tail) {
            const int n = queue[head++];
            for (const Edge& e : edges[n]) {
                if (!known[e.other]) {
                    // The first relation to reach a note sets it; later relations that disagree
                    // are not applied.
                    freq[e.other] = freq[n] * e.factor;
                    known[e.other] = true;
                    queue[tail++] = e.other;
                }
            }
        }
        // The next note that has relations but is still unknown becomes an anchor, keeping its
        // value; notes with no relation and no pin keep their equal-tempered value.
        while (anchor < kN && (known[anchor] || edges[anchor].empty()))
            ++anchor;
        if (anchor >= kN)
            break;
        known[anchor] = true;
        queue[tail++] = anchor;
    }
}

} // namespace

CSingleScale::CSingleScale()
{
    Reset();
}

void CSingleScale::Reset()
{
    // Note 69 is 440 Hz, each step a semitone.
    for (int n = 0; n < kNoteCount; ++n)
        m_freq[n] = 440.0 * std::exp2((n - 69) / 12.0);
    m_name.clear();
}

double CSingleScale::GetNoteFrequency(int index) const
{
    // Out-of-range indices read and write the nearest end entry.
    return m_freq[std::clamp(index, 0, kNoteCount - 1)];
}

void CSingleScale::SetNoteFrequency(int index, double hz)
{
    m_freq[std::clamp(index, 0, kNoteCount - 1)] = hz;
}

int CSingleScale::ReadTunFile(const char* path)
{
    std::string content;
    // 0 for an unreadable file, otherwise the result of ReadTunText with the file's stem as
    // fallback name.
    if (text::LoadFile(path, content) != text::LoadResult::Ok)
        return 0;
    return ReadTunText(content, text::FileStem(path));
}

int CSingleScale::ReadTunText(std::string_view content, std::string_view fallbackName)
{
    TunData d;
    if (!ParseTun(content, d))
        return -1;

    const bool hasTuning = Any(d.tuningGiven);
    // A basefreq line alone counts as exact tuning.
    const bool hasExact = Any(d.exactGiven) || d.hasBaseFreq;
    bool hasFunctional = d.hasInit || !d.relations.empty();
    for (int n = 0; n < kN; ++n)
        hasFunctional = hasFunctional || d.pinHz[n] > 0.0;

    double freq[kN];
    if (hasExact && (m_exact || !hasFunctional))
        ExactFrequencies(d, freq);
    else if (hasFunctional)
        FunctionalFrequencies(d, freq);
    else if (hasTuning)
        FromCents(d.tuningCents, kTunBaseFrequency, freq);
    else
        return -2; // no tuning in the file

    // Any non-finite or non-positive result, such as one from the HUGE_VAL factor, rejects the
    // whole file before the table changes.
    for (double f : freq)
        if (!std::isfinite(f) || !(f > 0.0))
            return -3;

    std::copy(std::begin(freq), std::end(freq), m_freq);
    // An empty [Info] name falls back to fallbackName.
    m_name = d.name.empty() ? std::string(fallbackName) : d.name;
    return 1;
}

} // namespace TUN
