// File names and paths of the menus' file dialogs, on strings of any length.
// Paths use "/"; a "\" in a path read from elsewhere also counts as a
// separator.
#pragma once

#include <string>

namespace editor {

// A program name as a proposed file name: each of < > : " / \ | ? * becomes
// "_", so that the name neither leaves the folder nor trips another desktop.
std::string ProposedFileName(const std::string& name);

// The text before the path's last "/" or "\": its folder ("/" for a file at
// the root); empty when the path has no separator.
std::string FolderOf(const std::string& path);

// The text after the last "." of the path's file name, without the dot; empty
// when the file name has none.
std::string ExtensionOf(const std::string& path);

// The path with "." and the extension appended when its file name has none
// (a save dialog's default extension).
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

// The folder of the library that holds the editor (the plug-in's folder),
// where the menus' file dialogs start; empty when it cannot be found.
std::string PluginFolder();

} // namespace editor
