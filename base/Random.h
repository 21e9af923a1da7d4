#pragma once
// The one process-wide pseudo-random generator. Its arithmetic is part of the
// music: a stored project only sounds the same with the same stream of draws.
// Only the user-interface thread draws or seeds.
#include <cstdint>

// One step: state = state * 214013 + 2531011 (mod 2^32); answers bits 16..30 (0..32767).
int RandomDraw();
// Sets the generator state.
void RandomSeed(uint32_t value);
// The generator state, for tests and for saving a stream position.
uint32_t RandomState();

// Makes the seed the current seed and seeds the generator with it (before each stage script).
void SetSeed(int32_t seed);
// The seed of the stage being run; 0 at start.
int32_t CurrentSeed();
// Seeds the generator again with the current seed ("void ResetSeed()" of the scripts).
void ReseedFromCurrentSeed();
