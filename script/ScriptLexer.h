#pragma once
// A cursor over a script's text for the checks made before the engine sees
// it: it steps over comments and string literals (plain, single-quoted and
// heredoc) as the engine's tokenizer does, counts lines, and reads words.
#include <cstddef>
#include <string_view>

class ScriptLexer {
public:
    explicit ScriptLexer(std::string_view text) : m_Text(text) {}

    bool AtEnd() const { return m_Pos >= m_Text.size(); }
    char At(size_t ahead = 0) const { return m_Pos + ahead < m_Text.size() ? m_Text[m_Pos + ahead] : '\0'; }
    // The character before the cursor, `back` places back ('\0' before the start).
    char Before(size_t back = 1) const { return m_Pos >= back ? m_Text[m_Pos - back] : '\0'; }
    size_t Pos() const { return m_Pos; }
    int Line() const { return m_Line; }

    void Advance();
    enum class Skipped { Nothing, Comment, String };
    // A comment or string literal at the cursor is stepped over whole; its text
    // holds nothing the checks count.
    Skipped SkipCommentOrString();
    // The word (letters, digits, underscores) at the cursor, stepped over; empty
    // when the cursor is not at one.
    std::string_view Word();

    static bool IsWordChar(char c);

private:
    void SkipTo(std::string_view end);
    void SkipQuoted(char quote);

    std::string_view m_Text;
    size_t m_Pos = 0;
    int m_Line = 1;
};
