/*
 * Reads a patch text line by line into a Patch, splitting each non-comment line at its first '='
 * into a trimmed key and value. Header keys (name, pitched, span, velocity, controls, order) fill
 * fields directly, and "voice N" or "master N" become slot entries. Every other key is kept
 * unchecked as a value line, for ApplyPatch to resolve against the engine. Parsing goes on after a
 * bad line, so one run reports all of a file's errors, and ParsePatch's result counts only the
 * errors it added.
 */
#include "tools/bankbuild/PatchFile.h"

#include "platform/Text.h"

#include <charconv>
#include <utility>
#include <sstream>

namespace bankbuild {

namespace {

// Slot numbers run 0 to 17, matching the 18 entries of Patch::order.
constexpr int kSlots = 18;

std::string Trim(const std::string& s)
{
    return std::string(text::Trim(s, " \t\r\n"));
}

bool ParseInt(const std::string& s, int* out)
{
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, *out);
    // The whole string must be an integer; from_chars takes no leading '+' or blank, so " 3" fails
    // unless trimmed first.
    return r.ec == std::errc() && r.ptr == end && !s.empty();
}

// "voice 3" / "master 3": the slot number after the word.
bool ParseSlotKey(const std::string& key, const char* word, int* slot)
{
    const std::size_t n = std::char_traits<char>::length(word);
    // The word must be followed by a blank: "voices 3" or "voice3" fails here and ends up as a
    // value line.
    if (key.size() <= n || key.compare(0, n, word) != 0 || (key[n] != ' ' && key[n] != '\t'))
        return false;
    return ParseInt(Trim(key.substr(n)), slot);
}

} // namespace

void Diagnostics::Error(const std::string& file, int line, const std::string& text)
{
    errors.push_back(file + ":" + std::to_string(line) + ": " + text);
}

void Diagnostics::Warning(const std::string& file, int line, const std::string& text)
{
    warnings.push_back(file + ":" + std::to_string(line) + ": " + text);
}

int ProgramFromFileName(const std::string& path)
{
    // Only '/' is taken as a folder separator. "07-pad.patch" gives 7, while "7-pad.patch" or
    // "07pad.patch" gives -1.
    const std::size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.size() < 3 || base[2] != '-' || base[0] < '0' || base[0] > '9' || base[1] < '0' || base[1] > '9')
        return -1;
    return (base[0] - '0') * 10 + (base[1] - '0');
}

bool ParsePatch(const std::string& text, const std::string& file, Patch& patch, Diagnostics& diag)
{
    const std::size_t errorsBefore = diag.errors.size();
    patch.file = file;
    bool haveName = false;
    // Rejects a second line for the same slot, whether given as voice or master.
    bool slotSeen[kSlots] = {};
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // A comment starts at a '#' that begins the line or follows a blank, so
        // a source name ending in '#' (the Dual LFO's "LFO1#") can be given.
        std::size_t hash = raw.find('#');
        // A '#' glued to the text before it is skipped: in "x = LFO1# #note", the first '#' stays
        // in the value and the second starts the comment. A '#' at position 0 always starts one.
        while (hash != std::string::npos && hash > 0 && raw[hash - 1] != ' ' && raw[hash - 1] != '\t')
            hash = raw.find('#', hash + 1);
        const std::string line = Trim(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (line.empty())
            continue;
        // Splits at the first '=', so a value may itself contain '='.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            diag.Error(file, lineNo, "expected \"key = value\"");
            continue;
        }
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (key.empty() || value.empty()) {
            diag.Error(file, lineNo, "empty key or value");
            continue;
        }
        int slot = -1;
        if (key == "name") {
            // A second name is an error, but the later value still replaces the earlier one.
            if (haveName)
                diag.Error(file, lineNo, "second name");
            patch.name = value;
            haveName = true;
        } else if (key == "pitched") {
            if (value != "yes" && value != "no")
                diag.Error(file, lineNo, "pitched must be yes or no");
            // Any value other than "yes", including a bad one, leaves pitched false.
            patch.pitched = value == "yes";
        } else if (key == "span") {
            static constexpr std::pair<const char*, Patch::Span> kSpans[] = {{"full", Patch::Span::Full},
                                                                             {"low", Patch::Span::Low},
                                                                             {"high", Patch::Span::High},
                                                                             {"none", Patch::Span::None}};
            bool known = false;
            for (const auto& [word, span] : kSpans)
                if (value == word) {
                    patch.span = span;
                    known = true;
                }
            if (!known)
                diag.Error(file, lineNo, "span must be full, low, high or none");
        } else if (key == "velocity") {
            static constexpr std::pair<const char*, Patch::Velocity> kRules[] = {
                {"free", Patch::Velocity::Free}, {"loud", Patch::Velocity::Loud}, {"bright", Patch::Velocity::Bright}};
            bool known = false;
            for (const auto& [word, rule] : kRules)
                if (value == word) {
                    patch.velocity = rule;
                    known = true;
                }
            if (!known)
                diag.Error(file, lineNo, "velocity must be free, loud or bright");
        } else if (key == "controls") {
            static constexpr std::pair<const char*, Patch::Control> kControls[] = {
                {"wheel", Patch::kWheel}, {"aftertouch", Patch::kAftertouch}, {"breath", Patch::kBreath}};
            std::istringstream words(value);
            std::string word;
            // Words are ORed in as bits, so a repeated word is harmless; each unknown word is its
            // own error.
            while (words >> word) {
                bool known = false;
                for (const auto& [name, bit] : kControls)
                    if (word == name) {
                        patch.controls |= bit;
                        known = true;
                    }
                if (!known)
                    diag.Error(file, lineNo, "no control \"" + word + "\" (wheel, aftertouch, breath)");
            }
        } else if (key == "order") {
            std::istringstream nums(value);
            std::string word;
            int count = 0;
            bool seen[kSlots] = {};
            bool ok = true;
            while (nums >> word) {
                int s = -1;
                // Stops at the first bad word: too many entries, not an integer, out of range or
                // repeated.
                if (count >= kSlots || !ParseInt(word, &s) || s < 0 || s >= kSlots || seen[s]) {
                    ok = false;
                    break;
                }
                seen[s] = true;
                patch.order[count++] = s;
            }
            if (!ok || count != kSlots)
                diag.Error(file, lineNo, "order must list the slots 0 to 17, each once");
            // Only a complete list of all 18 slots sets hasOrder; "0 1 2" gives count 3, an error,
            // and no order.
            patch.hasOrder = ok && count == kSlots;
        } else if (ParseSlotKey(key, "voice", &slot) || ParseSlotKey(key, "master", &slot)) {
            if (slot < 0 || slot >= kSlots) {
                diag.Error(file, lineNo, "slot number outside 0 to 17");
            } else if (slotSeen[slot]) {
                diag.Error(file, lineNo, "slot " + std::to_string(slot) + " given twice");
            } else {
                slotSeen[slot] = true;
                // A slot is a master slot when its key starts with "master".
                patch.slots.push_back({lineNo, slot, key.compare(0, 6, "master") == 0, value});
            }
        } else {
            patch.values.push_back({lineNo, key, value});
        }
    }
    if (!haveName)
        diag.Error(file, lineNo > 0 ? lineNo : 1, "no name");
    return diag.errors.size() == errorsBefore;
}

} // namespace bankbuild
