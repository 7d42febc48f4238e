// Kept in its own object so that a library with a generated table never
// pulls this one in; when both are linked, the generated one wins.
#include "platform/gui/resource_lookup.h"

__attribute__((weak)) const ResourceBlob* findResource(ResourceKind /*kind*/, int /*id*/) { return nullptr; }
