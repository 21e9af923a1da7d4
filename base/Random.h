#pragma once
// The one process-wide pseudo-random generator. Its arithmetic is part of the
// music: a stored project only sounds the same with the same stream of draws.
// Only the core thread (the user-interface thread, or the window's long-task
// thread while it holds the UI thread's loan) draws from or seeds it; an item
// made on a stage worker draws from a stream of its own (RunCapture).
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

// While one lives, the calling thread seeds and draws a stream of its own
// (state 1, current seed 0 at first) instead of the process-wide one: an
// item made on a stage worker, which starts from its own seeds.
class OwnRandomStream {
public:
    OwnRandomStream();
    ~OwnRandomStream();
    OwnRandomStream(const OwnRandomStream&) = delete;
    OwnRandomStream& operator=(const OwnRandomStream&) = delete;

    uint32_t m_State = 1;
    int32_t m_Seed = 0;
    bool m_Used = false;      // set by every seed, draw or look at the state
    bool m_Seeded = false;    // set by every seed
    bool m_Unseeded = false;  // a draw or a look at the seed before any seed: it would
                              // have continued another stream

private:
    OwnRandomStream* m_Previous;
};
