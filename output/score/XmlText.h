#pragma once
// Builds an XML document as text, one element per line, indented by depth (tabs).
// Text and attribute values are escaped and made valid XML 1.0 in UTF-8:
// bytes that are not UTF-8 are read as Latin-1 (as the project's texts of
// older files are), and characters XML cannot hold (control codes) are dropped.
//
// With a sink, the text is handed on in pieces (FlushIfOver, Flush), so that a
// long document never has to be held whole.
#include <functional>
#include <string>
#include <string_view>

class XmlText {
public:
    using Sink = std::function<void(std::string_view)>;

    XmlText() = default;
    explicit XmlText(Sink sink) : m_Sink(std::move(sink)) {}

    // `attributes` is written as given, already made with Attribute().
    void Open(std::string_view tag, std::string_view attributes = {});
    void Close(std::string_view tag);
    // <tag attributes>text</tag> on one line.
    void Element(std::string_view tag, std::string_view text, std::string_view attributes = {});
    void Element(std::string_view tag, long long number, std::string_view attributes = {});
    // <tag attributes/>
    void Empty(std::string_view tag, std::string_view attributes = {});
    // A line as given (a declaration or doctype).
    void Line(std::string_view text);

    // Hands the text so far to the sink when it holds more than `bytes` (with a sink).
    void FlushIfOver(size_t bytes)
    {
        if (m_Sink && m_Text.size() > bytes)
            Flush();
    }
    void Flush();

    // ` name="value"`, the value escaped.
    static std::string Attribute(std::string_view name, std::string_view value);
    static std::string Attribute(std::string_view name, long long value);
    // Appends `text` escaped and made valid.
    static void AppendEscaped(std::string& out, std::string_view text);

    // The text not yet handed to a sink.
    const std::string& Data() const { return m_Text; }
    std::string Take() { return std::move(m_Text); }

private:
    // One tab per level: the score of a long song is mostly its indentation otherwise.
    void Indent() { m_Text.append(static_cast<size_t>(m_Depth), '\t'); }
    void AppendNumber(long long number);

    std::string m_Text;
    int m_Depth = 0;
    Sink m_Sink;
};
