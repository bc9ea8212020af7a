/*
 * Scans the embedded table from its start until the entry with a null name, and returns the first
 * entry whose name and type both match exactly, case included.
 */
#include "platform/Resources.h"

#include <cstring>

#include "platform/EmbeddedResources.h"

namespace platform {

Resource FindResource(const char* name, const char* type)
{
    for (const EmbeddedResource* r = kEmbeddedResources; r->name; ++r)
        if (std::strcmp(r->name, name) == 0 && std::strcmp(r->type, type) == 0)
            return Resource{r->data, r->size};
    return Resource{};
}

} // namespace platform
