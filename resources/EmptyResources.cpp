// An empty resource table, for programs that run the engine without the
// embedded data.
#include "platform/EmbeddedResources.h"

namespace platform {

const EmbeddedResource kEmbeddedResources[] = {
    {nullptr, nullptr, nullptr, 0},
};

} // namespace platform
