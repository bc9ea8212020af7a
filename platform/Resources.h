// Data embedded in the library at build time, found by name and type.
#pragma once

#include <cstddef>

namespace platform {

struct Resource {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// An empty resource when none has that name and type.
Resource FindResource(const char* name, const char* type);

} // namespace platform
