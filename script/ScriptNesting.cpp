/*
 * Scans a script's text once, without parsing it, and stops at the first place where nesting or
 * conditional operators pass a limit. A stack holds one entry per open bracket with the
 * assignments, else-ifs and question marks counted at that level, and running totals sum them over
 * the open levels. Openers and operators raise the counts and are checked at once; semicolons and
 * closers only lower them. Brackets are not matched by kind: a closer ends whichever level is
 * innermost.
 */
#include "script/ScriptNesting.h"

#include "script/ScriptLexer.h"

#include <cctype>
#include <vector>

namespace {

// What one bracket level holds that adds to the parser's recursion.
struct Level {
    int m_Chained = 0;  // assignments and else-ifs since the level opened (else-ifs) or the statement began
    // Also included in m_Chained: the share that outlives a statement.
    int m_ElseIfs = 0;
    int m_Conditionals = 0;  // "?" in the current statement
};

class Scanner {
public:
    // The base level stands for the text outside brackets; it is never popped, so m_Levels.back()
    // is valid throughout.
    explicit Scanner(std::string_view text) : m_Lexer(text) { m_Levels.emplace_back(); }

    std::string Run()
    {
        while (!m_Lexer.AtEnd() && m_Fault.empty())
            Step();
        return m_Fault;
    }

private:
    // The base level adds no depth: "a = (b = (" gives 2 brackets + 2 assignments = 4.
    int Depth() const { return static_cast<int>(m_Levels.size()) - 1 + m_Chained; }

    void Check()
    {
        if (Depth() > ScriptNesting::kMaxDepth)
            m_Fault = "nesting deeper than " + std::to_string(ScriptNesting::kMaxDepth) + " levels at line " +
                      std::to_string(m_Lexer.Line());
        else if (m_Conditionals > ScriptNesting::kMaxConditionals)
            m_Fault = "more than " + std::to_string(ScriptNesting::kMaxConditionals) +
                      " conditional operators in one statement at line " + std::to_string(m_Lexer.Line());
    }

    void EndStatement()
    {
        Level& level = m_Levels.back();
        // Else-ifs stay until their level closes, since ";" and "}" also occur between the links
        // of one chain. With 4 chained, 1 of them an else-if, 3 are taken off.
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
        // A stray closer leaves the base level in place.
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
        const std::string_view word = m_Lexer.Word();
        if (word == "if" && m_LastWord == "else")
            Chain(true);
        m_LastWord = word;
    }

    void Step()
    {
        // A comment keeps the word before it (else /* ... */ if); a string ends it.
        switch (m_Lexer.SkipCommentOrString()) {
        case ScriptLexer::Skipped::Comment: return;
        case ScriptLexer::Skipped::String: m_LastWord = {}; return;
        case ScriptLexer::Skipped::Nothing: break;
        }
        const char c = m_Lexer.At();
        if (ScriptLexer::IsWordChar(c)) {
            // Returns without Advance(), as the lexer has already moved past the word.
            Word();
            return;
        }
        // Only white space may stand between "else" and "if" here; in "else { if" the brace counts
        // instead.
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
            // A block also ends the statement around it, on the level just returned to; ")" and
            // "]" leave theirs running.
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
            const char before = m_Lexer.Before();
            const char twoBefore = m_Lexer.Before(2);
            // In "a <= b" the characters before "=" are "<" and a space, a comparison; in "a <<=
            // b" both are "<", an assignment.
            const bool comparison = m_Lexer.At(1) == '=' || before == '=' || before == '!' ||
                                    ((before == '<' || before == '>') && twoBefore != before);
            if (!comparison)
                Chain(false);
            break;
        }
        default: break;
        }
        m_Lexer.Advance();
    }

    ScriptLexer m_Lexer;
    std::vector<Level> m_Levels;
    // Sums over m_Levels, to be changed together with the entries there.
    int m_Chained = 0;
    int m_Conditionals = 0;
    std::string_view m_LastWord;
    std::string m_Fault;
};

}  // namespace

std::string ScriptNesting::Check(std::string_view text) { return Scanner(text).Run(); }
