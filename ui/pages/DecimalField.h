#pragma once
// How the pages read a number field: the first `maxChars` characters read as a
// decimal integer the way the C library's atoi reads it (leading blanks, an
// optional sign, then digits up to the first other character), 0 when the
// field holds no number. Digits past the int range hold at its ends instead
// of wrapping.
#include <QString>

#include <cstdint>
#include <optional>

class DecimalField {
public:
    static int32_t Read(const QString& text, int maxChars);
    // The same, but nothing when the field holds no number at all.
    static std::optional<int32_t> Parse(const QString& text, int maxChars);
};
