#pragma once
// Builds an XML document as text, one element per line, indented by depth.
// Text and attribute values are escaped and made valid XML 1.0 in UTF-8:
// bytes that are not UTF-8 are read as Latin-1 (as the project's texts of
// older files are), and characters XML cannot hold (control codes) are dropped.
#include <string>
#include <string_view>

class XmlText {
public:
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

    // ` name="value"`, the value escaped.
    static std::string Attribute(std::string_view name, std::string_view value);
    static std::string Attribute(std::string_view name, long long value);
    // Appends `text` escaped and made valid.
    static void AppendEscaped(std::string& out, std::string_view text);

    const std::string& Data() const { return m_Text; }
    std::string Take() { return std::move(m_Text); }

private:
    void Indent();

    std::string m_Text;
    int m_Depth = 0;
};
