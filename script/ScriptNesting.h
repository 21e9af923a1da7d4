#pragma once
// The engine's parser and compiler recurse once per level of nesting, on the
// thread's stack and without a limit of their own: a few thousand nested
// brackets, chained assignments or else-ifs overflow the stack and kill the
// program, and a few hundred chained conditional operators take minutes to
// compile. No script a person writes comes near these limits, so a text past
// them is refused before the engine sees it.
#include <string>
#include <string_view>

class ScriptNesting {
public:
    // Brackets of any kind, chained assignments and else-if chains, counted together.
    static constexpr int kMaxDepth = 256;
    // Conditional operators ("?") open at one time.
    static constexpr int kMaxConditionals = 64;

    // Empty when the text stays within the limits; otherwise what was too deep
    // and where, e.g. "nesting deeper than 256 levels at line 3".
    static std::string Check(std::string_view text);
};
