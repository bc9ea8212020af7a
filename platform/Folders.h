// The user's folders and small file-system helpers.
#pragma once

#include <string>

namespace platform {

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; empty
// when no home folder is known.
std::string LocalAppDataFolder();

// XDG_DOCUMENTS_DIR from user-dirs.dirs in $XDG_CONFIG_HOME (else ~/.config),
// with $HOME expanded; $HOME when it is not set there.
std::string DocumentsFolder();

// The user's home folder: $HOME, else the password database; may be empty.
std::string HomeFolder();

// Creates path and any missing parents; true when path is a folder afterwards.
bool CreateFolder(const std::string& path);

// True when something that is not a folder exists at path.
bool FileExists(const std::string& path);

bool FolderExists(const std::string& path);

// folder + "/" + name, without doubling a trailing separator.
std::string JoinPath(const std::string& folder, const std::string& name);

// Drops `folder` and the separators after it from the start of `path` when
// path lies in it. "/" and "\" both count as separators, so paths stored with
// either match; the folder must match up to a separator, letter case included.
void MakeRelativePath(std::string& path, const std::string& folder);

} // namespace platform
