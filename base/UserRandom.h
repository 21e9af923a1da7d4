#pragma once
// Random values the user asks for: the "R" buttons, "Randomize seeds" and
// "Randomize Algorithms", the new-project dialog's seeds, a new random unique
// part, the seeds the command-line tool draws when none is given. They come
// from a source of their own, seeded once from the system's entropy, that no
// stage ever reseeds: the stages reseed the one shared generator before every
// script, so a draw from that after a regeneration would replay the last
// stage's stream ("R" three times: 20045, 8115, 20045). The stages and every
// seeded song keep the shared generator as it was. Any thread.
#include <cstdint>

// A new random number 0..32767 (the range of the shared generator's draws).
int32_t UserRandomDraw();
// A new random 32-bit value, for seeding the shared generator before a draw made
// through the model (a new random unique part takes its scripts and seeds there).
uint32_t UserRandomValue();
