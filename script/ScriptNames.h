#pragma once
// The engine formats its messages (compile errors, and notes it makes even
// for scripts that build) in a buffer of 1,024 characters and crashes on a
// longer one; it also asserts that a type's name is shorter than 100
// characters. What it puts into such a message is at most a declaration: the
// return type, the qualified name and the parameter list's types and default
// values. A text whose names or lists could make a longer one is refused
// before the engine sees it. The limits are far beyond what a person writes.
#include <string>
#include <string_view>

class ScriptNames {
public:
    // Characters of one identifier.
    static constexpr int kMaxIdentifier = 64;
    // Characters of a name with the namespaces and classes it stands in (a::b::c).
    static constexpr int kMaxQualifiedName = 128;
    // Characters the declaration of a list of parameters or arguments may take at
    // most, reckoned generously (see Check): well below the engine's 1,024.
    static constexpr int kMaxDeclaration = 1000;

    // Empty when the text stays within the limits; otherwise what was too long and
    // where, e.g. "an identifier longer than 64 characters at line 3".
    static std::string Check(std::string_view text);

    // How many items a list may hold when the script's longest name has `longestName`
    // characters and the list's default values `defaults` characters (as written).
    static int MaxListItems(int longestName, int defaults);
};
