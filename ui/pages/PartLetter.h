#pragma once
// The name of a unique part as the window shows it (tabs, grid, menus): the
// core's UniquePartName, A..Z, AA, AB, ..., as the command-line tool names it.
#include <QString>

QString PartLetter(int index);
