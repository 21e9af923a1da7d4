/*
 * Moves a cursor through the text, stepping over comments and literals whole. Moves go through
 * Advance, which keeps the line count right, except in Word. An unterminated comment or literal
 * runs to the end of the text.
 */
#include "script/ScriptLexer.h"

#include <cctype>

bool ScriptLexer::IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

void ScriptLexer::Advance()
{
    if (m_Pos >= m_Text.size())
        return;
    if (m_Text[m_Pos] == '\n')
        ++m_Line;
    ++m_Pos;
}

void ScriptLexer::SkipTo(std::string_view end)
{
    while (m_Pos < m_Text.size() && m_Text.substr(m_Pos, end.size()) != end)
        Advance();
    for (size_t i = 0; i < end.size() && m_Pos < m_Text.size(); ++i)
        Advance();
}

void ScriptLexer::SkipQuoted(char quote)
{
    Advance();
    while (m_Pos < m_Text.size() && m_Text[m_Pos] != quote) {
        // A backslash takes the next character with it, so in "a\"b" the inner quote does not
        // close the literal.
        if (m_Text[m_Pos] == '\\')
            Advance();
        if (m_Pos < m_Text.size())
            Advance();
    }
    if (m_Pos < m_Text.size())
        Advance();
}

ScriptLexer::Skipped ScriptLexer::SkipCommentOrString()
{
    const char c = At();
    if (c == '/' && At(1) == '/') {
        SkipTo("\n");
        return Skipped::Comment;
    }
    if (c == '/' && At(1) == '*') {
        SkipTo("*/");
        return Skipped::Comment;
    }
    // Tested before the plain quote, which would read the first two quotes as an empty string. The
    // opening three are passed first, or SkipTo would match them as the end.
    if (c == '"' && At(1) == '"' && At(2) == '"') {
        for (int i = 0; i < 3; ++i)
            Advance();
        SkipTo("\"\"\"");
        return Skipped::String;
    }
    if (c == '"' || c == '\'') {
        SkipQuoted(c);
        return Skipped::String;
    }
    return Skipped::Nothing;
}

std::string_view ScriptLexer::Word()
{
    const size_t start = m_Pos;
    while (m_Pos < m_Text.size() && IsWordChar(m_Text[m_Pos]))
        ++m_Pos;  // no line ends in a word
    return m_Text.substr(start, m_Pos - start);
}
