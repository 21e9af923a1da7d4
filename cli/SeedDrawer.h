#pragma once
// Seeds the user did not give are new random numbers (0..32767), drawn from
// the source of values the user asks for (UserRandom), never from the shared
// generator: two runs started within one millisecond, or a draw after the
// pipeline reseeded that generator, would otherwise repeat their seeds. The
// pipeline reseeds before every stage, so the seeds chosen make the same music
// however they were drawn.
#include <cstdint>
#include <optional>

class SeedDrawer {
public:
    // The given seed, or a new random one.
    int32_t Take(const std::optional<int32_t>& given);
};
