#pragma once
// Reading UTF-8 where a writer must tell well-formed text from bytes it has to
// replace or escape (the JSON summary, the score's XML).
#include <cstddef>
#include <cstdint>
#include <string_view>

// The length of the well-formed UTF-8 sequence of two to four bytes that starts
// at text[i], with its code point in `code`; 0 when none starts there (an ASCII
// byte, a stray continuation byte, a cut-off sequence, an overlong form, a
// surrogate or a code point past U+10FFFF).
size_t Utf8Sequence(std::string_view text, size_t i, uint32_t& code);
