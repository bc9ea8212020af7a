// Replacing a file's whole content so that a crash or a full disk leaves
// either the old file or the new one, never a mix: the bytes go to a
// temporary file beside the target, are synced, and renamed over it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes data as the file's content. A symbolic link stays a link: its target
// is replaced. Only a regular file (or none) is replaced, keeping its
// permissions; a folder, FIFO or device is refused, and so is a file that
// may not be written or has no write permission at all. False when nothing
// was changed.
bool ReplaceFileContent(const std::string& path, std::string_view data);

} // namespace platform
