/*
 * Parses Scala scale text into cents per degree and keyboard-mapping text into a Mapping, each
 * into locals that replace the member only when the whole text is valid. ApplyImport then maps
 * each key from first to last: KeyCents finds the key's degree through the repeating pattern,
 * DegreeCents turns it into cents with the last pitch as period, and the frequency is scaled from
 * the reference key's cents and frequency.
 */
#include "tuning/SCL_Import.h"

#include <cmath>
#include <limits>

#include "tuning/TextScan.h"

namespace TUN {

namespace {

bool IsComment(std::string_view line)
{
    line = text::Trim(line);
    return !line.empty() && line.front() == '!';
}

// Lines that carry data: no comments and, when skipBlank, no blank lines.
class LineCursor {
public:
    explicit LineCursor(std::string_view content) : m_lines(text::SplitLines(content)) {}

    bool Next(std::string_view& line, bool skipBlank)
    {
        while (m_pos < m_lines.size()) {
            const std::string_view l = m_lines[m_pos++];
            if (IsComment(l) || (skipBlank && text::Trim(l).empty()))
                continue;
            line = l;
            return true;
        }
        return false;
    }

private:
    std::vector<std::string_view> m_lines;
    std::size_t m_pos = 0;
};

bool AllDigits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A pitch line: cents when the number holds a '.', else a ratio n/d or n.
bool ParsePitch(std::string_view line, double& cents)
{
    const std::string_view token = text::FirstToken(line);
    // A '.' anywhere makes the token cents, so "702.0" is 702 cents while "3/2" takes the ratio
    // path.
    if (token.find('.') != std::string_view::npos)
        return text::ParseDouble(token, cents);
    const std::size_t slash = token.find('/');
    const std::string_view num = token.substr(0, slash);
    const std::string_view den = slash == std::string_view::npos ? std::string_view("1") : token.substr(slash + 1);
    double n = 0.0, d = 0.0;
    if (!AllDigits(num) || !AllDigits(den) || !text::ParseDouble(num, n) || !text::ParseDouble(den, d))
        return false;
    // Zero in either part is refused, since its logarithm is not finite.
    if (!(n > 0.0) || !(d > 0.0))
        return false;
    // For 3/2: 1200 * (log2 3 - log2 2) is about 701.955 cents; a lone 2 gives 1200.
    cents = 1200.0 * (std::log2(n) - std::log2(d));
    return std::isfinite(cents);
}

bool ParseIntLine(std::string_view line, long long lo, long long hi, int& out)
{
    long long v = 0;
    if (!text::ParseInt(text::FirstToken(line), v) || v < lo || v > hi)
        return false;
    out = int(v);
    return true;
}

// Rounds towards minus infinity for the positive divisors used here: -1 / 12 truncates to 0, the
// remainder is nonzero and a is negative, so q becomes -1.
long long FloorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && (a < 0))
        --q;
    return q;
}

} // namespace

CSCL_Import::CSCL_Import()
{
    ResetScale();
    ResetKeyboardMapping();
}

void CSCL_Import::ResetScale()
{
    m_cents.clear();
    for (int i = 1; i < 128; ++i)
        m_cents.push_back(100.0 * i);
    m_name = "Equal tempered (Default)";
}

void CSCL_Import::ResetKeyboardMapping()
{
    m_map = Mapping();
}

int CSCL_Import::ReadScalaScale(const char* path)
{
    std::string content;
    if (text::LoadFile(path, content) != text::LoadResult::Ok)
        return 0;
    return ReadScalaScaleText(content, text::FileStem(path));
}

int CSCL_Import::ReadScalaScaleText(std::string_view content, std::string_view fallbackName)
{
    if (content.find('\0') != std::string_view::npos)
        return -1;
    LineCursor cursor(content);
    std::string_view line;
    // The description may be an empty line.
    if (!cursor.Next(line, false))
        return -1;
    const std::string_view description = text::Trim(line);
    int count = 0;
    // The count must be 1..kMaxScaleNotes, so the scale always has a last pitch to serve as
    // period.
    if (!cursor.Next(line, true) || !ParseIntLine(line, 1, kMaxScaleNotes, count))
        return -2;
    std::vector<double> cents;
    for (int i = 0; i < count; ++i) {
        double c = 0.0;
        if (!cursor.Next(line, true))
            return -3; // fewer pitches than announced
        if (!ParsePitch(line, c))
            return -4;
        cents.push_back(c);
    }
    // Lines after the last announced pitch are ignored.
    m_cents.swap(cents);
    m_name.assign(description.empty() ? fallbackName : description);
    return 1;
}

int CSCL_Import::ReadKeyboardMapping(const char* path)
{
    std::string content;
    if (text::LoadFile(path, content) != text::LoadResult::Ok)
        return 0;
    return ReadKeyboardMappingText(content);
}

int CSCL_Import::ReadKeyboardMappingText(std::string_view content)
{
    if (content.find('\0') != std::string_view::npos)
        return -1;
    LineCursor cursor(content);
    std::string_view line;
    Mapping m;
    // Seven header values come in a fixed order: pattern size, first and last key (last at least
    // first), middle key, reference key, reference frequency above zero and octave degree.
    if (!cursor.Next(line, true) || !ParseIntLine(line, 0, kMaxMapSize, m.size))
        return -2;
    if (!cursor.Next(line, true) || !ParseIntLine(line, 0, 127, m.first))
        return -2;
    if (!cursor.Next(line, true) || !ParseIntLine(line, m.first, 127, m.last))
        return -2;
    if (!cursor.Next(line, true) || !ParseIntLine(line, 0, 127, m.middle))
        return -2;
    if (!cursor.Next(line, true) || !ParseIntLine(line, 0, 127, m.reference))
        return -2;
    if (!cursor.Next(line, true) || !text::ParseDouble(text::FirstToken(line), m.referenceHz) || !(m.referenceHz > 0.0))
        return -2;
    if (!cursor.Next(line, true) || !ParseIntLine(line, 0, kMaxDegree, m.octaveDegree))
        return -2;
    // Unmapped keys at the end of the pattern may be left out.
    m.keys.assign(std::size_t(m.size), -1);
    // A pattern position left without a line stays -1, as does one given as x.
    for (int i = 0; i < m.size && cursor.Next(line, true); ++i) {
        const std::string_view token = text::FirstToken(line);
        if (token == "x" || token == "X")
            continue;
        if (!ParseIntLine(token, 0, kMaxDegree, m.keys[std::size_t(i)]))
            return -3;
    }
    if (m.size > 0) {
        const long long offset = m.reference - m.middle;
        // Position of the reference key in the pattern: size 12, middle 60, reference 57 gives
        // offset -3, FloorDiv -1 and position 9.
        const long long pos = offset - FloorDiv(offset, m.size) * m.size;
        if (m.keys[std::size_t(pos)] < 0)
            return -4; // the reference key needs a pitch
    }
    m_map = std::move(m);
    return 1;
}

double CSCL_Import::DegreeCents(long long degree) const
{
    // With 12 pitches ending at 1200, degree -1 is octave -1 and step 11, so -1200 plus the
    // eleventh pitch; step 0 adds nothing, as degree 0 is 1/1, and degree 12 gives exactly 1200.
    const long long n = static_cast<long long>(m_cents.size());
    const long long octave = FloorDiv(degree, n);
    const long long step = degree - octave * n;
    return double(octave) * m_cents.back() + (step == 0 ? 0.0 : m_cents[std::size_t(step - 1)]);
}

bool CSCL_Import::KeyCents(int key, double& cents) const
{
    const long long offset = key - m_map.middle;
    // Without a pattern each key is its distance from the middle key in degrees.
    if (m_map.size == 0) {
        cents = DegreeCents(offset);
        return true;
    }
    const long long pattern = FloorDiv(offset, m_map.size);
    const int degree = m_map.keys[std::size_t(offset - pattern * m_map.size)];
    if (degree < 0)
        return false;
    // Each repetition of the pattern moves by the period, or by the cents of octaveDegree when one
    // is named.
    const double octave = m_map.octaveDegree == 0 ? m_cents.back() : DegreeCents(m_map.octaveDegree);
    cents = double(pattern) * octave + DegreeCents(degree);
    return true;
}

bool CSCL_Import::ApplyImport(CSingleScale& scale) const
{
    if (m_cents.empty())
        return false;
    double referenceCents = 0.0;
    // The reference key must map to a degree; its cents become the zero point for all keys.
    if (!KeyCents(m_map.reference, referenceCents))
        return false;
    for (int key = m_map.first; key <= m_map.last; ++key) {
        double cents = 0.0;
        if (!KeyCents(key, cents))
            continue;
        // A key 1200 cents above the reference sounds at twice referenceHz; keys that map to no
        // degree keep their old frequency.
        double hz = m_map.referenceHz * std::exp2((cents - referenceCents) / 1200.0);
        // Zero or NaN becomes the smallest positive normal double and overflow the largest, so
        // every written frequency is positive and finite.
        if (!(hz > 0.0))
            hz = std::numeric_limits<double>::min();
        else if (!std::isfinite(hz))
            hz = std::numeric_limits<double>::max();
        scale.SetNoteFrequency(MapNoteToTableIndex(key), hz);
    }
    scale.SetName(m_name);
    return true;
}

int CSCL_Import::MapNoteToTableIndex(int note) const
{
    // Keys from first..last already lie in 0..127, so ApplyImport never hits the clamp.
    return note < 0 ? 0 : (note > 127 ? 127 : note);
}

} // namespace TUN
