#pragma once
// The letter of a unique part: 'A' for the first, then on through the
// character codes that follow ('Z', '[', ... 'a' ... '~'), as the classic
// "%c" with 'A' + index writes them for the first 62. Past '~' the letters go
// on from U+00A1, skipping the control and blank codes, so every index the
// model allows has a distinct, visible letter.
#include <QString>

QString PartLetter(int index);
