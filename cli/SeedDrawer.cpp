/*
 * Keeps a given seed, even 0, and otherwise draws one.
 */
#include "cli/SeedDrawer.h"

#include "base/UserRandom.h"

int32_t SeedDrawer::Take(const std::optional<int32_t>& given) { return given ? *given : UserRandomDraw(); }
