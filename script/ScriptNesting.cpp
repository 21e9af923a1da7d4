#include "script/ScriptNesting.h"

#include <cctype>
#include <vector>

namespace {

// What one bracket level holds that adds to the parser's recursion.
struct Level {
    int m_Chained = 0;  // assignments and else-ifs since the level opened (else-ifs) or the statement began
    int m_ElseIfs = 0;
    int m_Conditionals = 0;  // "?" in the current statement
};

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

class Scanner {
public:
    explicit Scanner(std::string_view text) : m_Text(text) { m_Levels.emplace_back(); }

    std::string Run()
    {
        while (m_Pos < m_Text.size() && m_Fault.empty())
            Step();
        return m_Fault;
    }

private:
    char At(size_t pos) const { return pos < m_Text.size() ? m_Text[pos] : '\0'; }

    void Advance()
    {
        if (m_Text[m_Pos] == '\n')
            ++m_Line;
        ++m_Pos;
    }

    void SkipTo(std::string_view end)
    {
        while (m_Pos < m_Text.size() && m_Text.substr(m_Pos, end.size()) != end)
            Advance();
        for (size_t i = 0; i < end.size() && m_Pos < m_Text.size(); ++i)
            Advance();
    }

    void SkipQuoted(char quote)
    {
        Advance();
        while (m_Pos < m_Text.size() && m_Text[m_Pos] != quote) {
            if (m_Text[m_Pos] == '\\')
                Advance();
            if (m_Pos < m_Text.size())
                Advance();
        }
        if (m_Pos < m_Text.size())
            Advance();
    }

    int Depth() const { return static_cast<int>(m_Levels.size()) - 1 + m_Chained; }

    void Check()
    {
        if (Depth() > ScriptNesting::kMaxDepth)
            m_Fault = "nesting deeper than " + std::to_string(ScriptNesting::kMaxDepth) + " levels at line " +
                      std::to_string(m_Line);
        else if (m_Conditionals > ScriptNesting::kMaxConditionals)
            m_Fault = "more than " + std::to_string(ScriptNesting::kMaxConditionals) +
                      " conditional operators in one statement at line " + std::to_string(m_Line);
    }

    void EndStatement()
    {
        Level& level = m_Levels.back();
        m_Chained -= level.m_Chained - level.m_ElseIfs;
        level.m_Chained = level.m_ElseIfs;
        m_Conditionals -= level.m_Conditionals;
        level.m_Conditionals = 0;
    }

    void Open()
    {
        m_Levels.emplace_back();
        Check();
    }

    void Close()
    {
        if (m_Levels.size() > 1) {
            m_Chained -= m_Levels.back().m_Chained;
            m_Conditionals -= m_Levels.back().m_Conditionals;
            m_Levels.pop_back();
        }
    }

    void Chain(bool elseIf)
    {
        Level& level = m_Levels.back();
        ++level.m_Chained;
        if (elseIf)
            ++level.m_ElseIfs;
        ++m_Chained;
        Check();
    }

    void Word()
    {
        const size_t start = m_Pos;
        while (m_Pos < m_Text.size() && IsIdentifierChar(m_Text[m_Pos]))
            Advance();
        const std::string_view word = m_Text.substr(start, m_Pos - start);
        if (word == "if" && m_LastWord == "else")
            Chain(true);
        m_LastWord = word;
    }

    void Step()
    {
        const char c = m_Text[m_Pos];
        if (c == '/' && At(m_Pos + 1) == '/') {
            SkipTo("\n");
            return;
        }
        if (c == '/' && At(m_Pos + 1) == '*') {
            SkipTo("*/");
            return;
        }
        if (c == '"' && At(m_Pos + 1) == '"' && At(m_Pos + 2) == '"') {
            for (int i = 0; i < 3; ++i)
                Advance();
            SkipTo("\"\"\"");
            m_LastWord = {};
            return;
        }
        if (c == '"' || c == '\'') {
            SkipQuoted(c);
            m_LastWord = {};
            return;
        }
        if (IsIdentifierChar(c)) {
            Word();
            return;
        }
        if (!std::isspace(static_cast<unsigned char>(c)))
            m_LastWord = {};
        switch (c) {
        case '(':
        case '[':
        case '{': Open(); break;
        case ')':
        case ']':
        case '}':
            Close();
            if (c == '}')
                EndStatement();
            break;
        case ';': EndStatement(); break;
        case '?':
            ++m_Levels.back().m_Conditionals;
            ++m_Conditionals;
            Check();
            break;
        case '=': {
            // An assignment, plain or compound; not ==, !=, <= or >= (but <<= and >>= are).
            const char before = m_Pos > 0 ? m_Text[m_Pos - 1] : '\0';
            const char twoBefore = m_Pos > 1 ? m_Text[m_Pos - 2] : '\0';
            const bool comparison = At(m_Pos + 1) == '=' || before == '=' || before == '!' ||
                                    ((before == '<' || before == '>') && twoBefore != before);
            if (!comparison)
                Chain(false);
            break;
        }
        default: break;
        }
        Advance();
    }

    std::string_view m_Text;
    size_t m_Pos = 0;
    int m_Line = 1;
    std::vector<Level> m_Levels;
    int m_Chained = 0;
    int m_Conditionals = 0;
    std::string_view m_LastWord;
    std::string m_Fault;
};

}  // namespace

std::string ScriptNesting::Check(std::string_view text) { return Scanner(text).Run(); }
