#pragma once
// The name of a unique part as both front ends show it: "A" for the first,
// on to "Z", then "AA", "AB", ... "AZ", "BA", ... "ZZ", "AAA" (the columns of
// a spreadsheet), so every index the model allows has a distinct name of
// capital letters. The window's tabs, grid and menus and the command-line
// tool's summaries all name unique parts with it.
#include <string>

// The name of unique part `index` (0 and up); "?" for a negative index.
std::string UniquePartName(int index);
