// Paths of a slot's file (a wave table or a sample) as the file controls
// show and resolve them. A stored name may come from another system and use
// "\" between its folders.
#pragma once

#include <string>

namespace editor {

// The name a file field shows: the last part of the path (after its last
// "\" or "/") without its extension; empty for an empty path.
std::string ShownFileName(const std::string& path);
// The path with "\" read as a separator, for a relative name.
std::string NativeSlotPath(const std::string& path);
// The file a stored name stands for: the name itself when that is a regular
// file, else the name under the WAV folder when the folder is set, the name
// relative and that file exists; else the name unchanged. Reads the file
// system: never in a paint.
std::string ResolveSlotPath(const std::string& path, const std::string& wavFolder);

} // namespace editor
