#pragma once
// Seeds the user did not give are drawn as the new-project dialog draws
// them: the shared generator is seeded from the clock, then each missing
// seed is one draw (0..32767). The pipeline reseeds before every stage, so
// these draws never change the music of the seeds chosen.
#include <cstdint>
#include <optional>

class SeedDrawer {
public:
    // The given seed, or the next draw (seeding the generator from the clock first).
    int32_t Take(const std::optional<int32_t>& given);

private:
    bool m_Seeded = false;
};
