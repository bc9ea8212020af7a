// Private-profile (INI) files: "[section]" headers and "key=value" lines.
// Section and key names match without regard to ASCII letter case; names and
// values are trimmed of surrounding blanks. Every write rewrites the whole file
// through a temporary file in the same folder that is synced and renamed over
// the old one, so a crash leaves either the old or the new file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A file read once (a missing, unreadable or oversized file reads as empty),
// for several lookups.
class IniSnapshot {
public:
    explicit IniSnapshot(const std::string& file);
    // As IniReadString, from the snapshot.
    std::string Get(std::string_view section, std::string_view key, std::string_view defaultValue,
                    std::size_t bufferChars) const;

private:
    std::vector<std::string> mLines;
};

// Value of key in section, else defaultValue (also when the file is missing or
// unreadable). Like a C buffer of bufferChars characters, the result holds at
// most bufferChars - 1 characters; it also ends at an embedded NUL.
std::string IniReadString(std::string_view section, std::string_view key, std::string_view defaultValue,
                          const std::string& file, std::size_t bufferChars);

// Sets key in section to value, creating the file, the section or the key as
// needed. False when nothing was written: names or value that cannot be stored
// in a line (line breaks, "=" in a key, "]" in a section, empty names), an
// existing file that cannot be read, or a failed write.
bool IniWriteString(std::string_view section, std::string_view key, std::string_view value, const std::string& file);

// Removes every line of section but its header; creates the header when the
// section is missing. False when nothing was written.
bool IniClearSection(std::string_view section, const std::string& file);

} // namespace platform
