// The table of resources generated at build time.
#pragma once

#include <cstddef>

namespace platform {

struct EmbeddedResource {
    const char* name;
    const char* type;
    const unsigned char* data;
    std::size_t size;
};

// Ends with an entry whose name is null.
extern const EmbeddedResource kEmbeddedResources[];

} // namespace platform
