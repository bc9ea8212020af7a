// The module library's catalogue: every module type's row, handed to the
// plug-in object at construction.
#pragma once

#include "core/ModuleCatalog.h"

const ModuleCatalog& ModuleRegistry();
