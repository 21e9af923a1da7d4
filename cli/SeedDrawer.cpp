#include "cli/SeedDrawer.h"

#include "base/Random.h"

#include <chrono>

int32_t SeedDrawer::Take(const std::optional<int32_t>& given)
{
    if (given)
        return *given;
    if (!m_Seeded) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        RandomSeed(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
        m_Seeded = true;
    }
    return RandomDraw();
}
