#include "model/StructureVersion.h"

// Starts at 1, so that a cache stamped 0 (never computed) is always stale.
std::atomic<uint64_t> StructureVersion::s_Version{1};
