// The one way the plug-in reads a file: only a regular file is opened, the
// open never blocks (a FIFO or device path cannot stall the host), and the
// caller's size cap is checked before anything large is allocated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct RegularFileData {
    bool ok = false;
    std::vector<std::uint8_t> bytes; // the whole file when ok
    std::string error;               // why the file was refused when not ok
    bool missing = false;            // not ok because nothing is at path
};

// Reads the regular file at path whole. A FIFO, device, socket or folder is
// refused, and so is a file larger than maxBytes (it is not read).
RegularFileData ReadRegularFile(const std::string& path, std::uint64_t maxBytes);

} // namespace platform
