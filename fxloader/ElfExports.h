// Reads a shared library's dynamic symbol table from its file, without
// loading it (its start-up code does not run).
#pragma once

#include <string>

namespace fxloader {

// True when the file at path is a regular file holding an ELF shared object
// of this process's width and machine whose dynamic symbol table defines the
// global function `name`.
bool ExportsFunction(const std::string& path, const char* name);

} // namespace fxloader
