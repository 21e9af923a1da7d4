#include "script/ScriptNames.h"

#include "script/ScriptLexer.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// The names of the registered interface a message may quote (the longest is
// "UniquePart::GetScriptOrnamentationSeed"): a script's own names are reckoned
// at least this long.
constexpr int kRegisteredNames = 40;

// A bracket open at the cursor: for round ones, what their list holds.
struct Frame {
    char m_Kind = '(';
    int m_Line = 1;
    int m_Commas = 0;
    bool m_HasItem = false;
    size_t m_DefaultFrom = std::string::npos;  // where the current item's default value began
    int m_Defaults = 0;                        // characters of default values so far
};

struct List {
    int m_Line;
    int m_Items;
    int m_Defaults;
};

// A namespace or class: the names inside it are quoted with its name before them.
struct Scope {
    int m_Depth;   // the brace depth inside it
    int m_Length;  // its name and "::"
};

class Scanner {
public:
    explicit Scanner(std::string_view text) : m_Lexer(text) {}

    std::string Run()
    {
        while (!m_Lexer.AtEnd() && m_Fault.empty())
            Step();
        if (!m_Fault.empty())
            return m_Fault;
        // Lists still open at the end count as they stand.
        while (!m_Frames.empty()) {
            if (m_Frames.back().m_Kind == '{')
                m_Frames.pop_back();
            else
                CloseList();
        }
        const int longest = std::max(m_Longest, kRegisteredNames);
        for (const List& list : m_Lists) {
            const int allowed = ScriptNames::MaxListItems(longest, list.m_Defaults);
            if (list.m_Items <= allowed)
                continue;
            std::string fault = "a list of " + std::to_string(list.m_Items) + (list.m_Items == 1 ? " item" : " items") +
                                " at line " + std::to_string(list.m_Line) +
                                " is longer than the script engine can take (at most " + std::to_string(allowed) +
                                " with names of up to " + std::to_string(longest) + " characters";
            if (list.m_Defaults > 0)
                fault += " and " + std::to_string(list.m_Defaults) + " characters of default values";
            return fault + ")";
        }
        return {};
    }

private:
    Frame* Top() { return m_Frames.empty() ? nullptr : &m_Frames.back(); }

    void MarkItem()
    {
        if (Frame* top = Top())
            top->m_HasItem = true;
    }

    void EndDefault(Frame& frame)
    {
        if (frame.m_DefaultFrom == std::string::npos)
            return;
        frame.m_Defaults += static_cast<int>(m_Lexer.Pos() - frame.m_DefaultFrom);
        frame.m_DefaultFrom = std::string::npos;
    }

    void CloseList()
    {
        Frame frame = m_Frames.back();
        m_Frames.pop_back();
        EndDefault(frame);
        const int items = frame.m_HasItem ? frame.m_Commas + 1 : frame.m_Commas;
        if (items > 0)
            m_Lists.push_back({frame.m_Line, items, frame.m_Defaults});
    }

    void Name()
    {
        const int line = m_Lexer.Line();
        const std::string_view word = m_Lexer.Word();
        MarkItem();
        if (std::isdigit(static_cast<unsigned char>(word[0]))) {
            m_Chain = 0;  // a number
            m_AfterScope = false;
            return;
        }
        if (static_cast<int>(word.size()) > ScriptNames::kMaxIdentifier) {
            m_Fault = "an identifier longer than " + std::to_string(ScriptNames::kMaxIdentifier) +
                      " characters at line " + std::to_string(line);
            return;
        }
        const bool continues = m_AfterScope;
        m_Chain = (continues ? m_Chain : 0) + static_cast<int>(word.size());
        m_AfterScope = false;
        const int qualified = m_PathLength + m_Chain;
        m_Longest = std::max(m_Longest, qualified);
        if (qualified > ScriptNames::kMaxQualifiedName) {
            m_Fault = "a name longer than " + std::to_string(ScriptNames::kMaxQualifiedName) +
                      " characters with its namespaces at line " + std::to_string(line);
            return;
        }
        if (m_ExpectScope || (continues && m_Pending >= 0 && m_PendingOpen)) {
            m_Pending = m_Chain;
            m_PendingOpen = true;
            m_ExpectScope = false;
        } else {
            m_PendingOpen = false;
        }
        if (word == "namespace" || word == "class" || word == "interface" || word == "enum")
            m_ExpectScope = true;
    }

    void Step()
    {
        switch (m_Lexer.SkipCommentOrString()) {
        case ScriptLexer::Skipped::Comment: return;
        case ScriptLexer::Skipped::String:
            MarkItem();
            m_Chain = 0;
            m_AfterScope = false;
            m_PendingOpen = false;
            return;
        case ScriptLexer::Skipped::Nothing: break;
        }
        const char c = m_Lexer.At();
        if (ScriptLexer::IsWordChar(c)) {
            Name();
            return;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            m_Lexer.Advance();
            return;
        }
        if (c == ':' && m_Lexer.At(1) == ':') {
            m_Chain += 2;
            m_AfterScope = true;
            MarkItem();
            m_Lexer.Advance();
            m_Lexer.Advance();
            return;
        }
        m_Chain = 0;
        m_AfterScope = false;
        m_PendingOpen = false;
        if (c != ')' && c != ']' && c != '}')
            MarkItem();
        switch (c) {
        case '{':
            if (m_Pending >= 0) {
                m_Scopes.push_back({m_Depth + 1, m_Pending + 2});
                m_PathLength += m_Pending + 2;
            }
            m_Pending = -1;
            m_ExpectScope = false;
            ++m_Depth;
            m_Frames.push_back({'{', m_Lexer.Line()});
            break;
        case '}':
            while (!m_Scopes.empty() && m_Scopes.back().m_Depth >= m_Depth) {
                m_PathLength -= m_Scopes.back().m_Length;
                m_Scopes.pop_back();
            }
            if (m_Depth > 0)
                --m_Depth;
            // Down to the brace it closes, whatever was left open inside.
            while (!m_Frames.empty() && m_Frames.back().m_Kind != '{')
                CloseList();
            if (!m_Frames.empty())
                m_Frames.pop_back();
            break;
        case ';':
            m_Pending = -1;
            m_ExpectScope = false;
            // In the head of a for loop: what follows is no default value.
            if (Frame* top = Top(); top && top->m_Kind == '(')
                EndDefault(*top);
            break;
        case '(':
        case '[': m_Frames.push_back({c, m_Lexer.Line()}); break;
        case ')':
        case ']': {
            // Down to the bracket it closes, whatever was left open inside (an unclosed
            // "[" in a default value must not hide the list's end).
            const char kind = c == ')' ? '(' : '[';
            const bool open =
                std::any_of(m_Frames.begin(), m_Frames.end(), [&](const Frame& frame) { return frame.m_Kind == kind; });
            while (open && !m_Frames.empty()) {
                const bool closes = m_Frames.back().m_Kind == kind;
                if (m_Frames.back().m_Kind == '{')
                    m_Frames.pop_back();
                else
                    CloseList();
                if (closes)
                    break;
            }
            break;
        }
        case ',':
            if (Frame* top = Top(); top && top->m_Kind == '(') {
                EndDefault(*top);
                ++top->m_Commas;
                top->m_HasItem = false;
            }
            break;
        case '=': {
            // A default value (or an assignment in an argument); not ==, !=, <= or >=.
            const char before = m_Lexer.Before();
            const bool comparison =
                m_Lexer.At(1) == '=' || before == '=' || before == '!' || before == '<' || before == '>';
            Frame* top = Top();
            if (!comparison && top && top->m_Kind == '(' && top->m_DefaultFrom == std::string::npos)
                top->m_DefaultFrom = m_Lexer.Pos() + 1;
            break;
        }
        default: break;
        }
        m_Lexer.Advance();
    }

    ScriptLexer m_Lexer;
    std::vector<Frame> m_Frames;
    std::vector<List> m_Lists;
    std::vector<Scope> m_Scopes;
    int m_Depth = 0;
    int m_PathLength = 0;
    int m_Chain = 0;             // characters of the name being read, with the scopes written before it
    bool m_AfterScope = false;   // a "::" was the last thing read
    bool m_ExpectScope = false;  // after "namespace", "class", ...: the next name opens a scope
    int m_Pending = -1;          // that name's length, until its "{" (or a ";")
    bool m_PendingOpen = false;  // the name is still being read (a::b)
    int m_Longest = 0;
    std::string m_Fault;
};

}  // namespace

int ScriptNames::MaxListItems(int longestName, int defaults)
{
    // Per item its type with "const", "@", "&inout" and ", "; around them the return
    // type, the qualified name and the words of the message. Default values are printed
    // token by token with a space after each: up to twice as long as written.
    const int room = kMaxDeclaration - (2 * longestName + 60) - 2 * defaults;
    return room > 0 ? room / (longestName + 16) : 0;
}

std::string ScriptNames::Check(std::string_view text) { return Scanner(text).Run(); }
