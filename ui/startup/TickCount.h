#pragma once
// The system tick count in milliseconds (the monotonic clock), which the
// start-up dialogs and "R" buttons seed the generator from.
#include <cstdint>

uint32_t TickCount();
