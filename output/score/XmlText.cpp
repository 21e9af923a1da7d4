/*
 * Appends XML to one string, m_Text, and passes it to the sink on Flush. Open and Close change the
 * depth that indents every line, so they must be called in pairs. Element text and attribute
 * values go through AppendEscaped, while tags, ready-made attributes and whole lines are written
 * as given.
 */
#include "output/score/XmlText.h"

#include "base/Utf8.h"

#include <charconv>
#include <cstdint>

namespace {

// Whether a byte stands for itself in XML text and attribute values.
constexpr bool Plain(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"'; }

}  // namespace

void XmlText::AppendEscaped(std::string& out, std::string_view text)
{
    // Most texts are plain: taken in one piece.
    size_t plain = 0;
    while (plain < text.size() && Plain(static_cast<unsigned char>(text[plain])))
        ++plain;
    out.append(text.substr(0, plain));
    for (size_t i = plain; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                // Tab, line feed and carriage return are the only codes below 0x20 that XML 1.0
                // allows.
                if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                    out += static_cast<char>(c);
                break;  // other control codes have no place in XML
            }
            ++i;
            continue;
        }
        // A length of 0 means that no UTF-8 sequence starts here, and the byte is then read as
        // Latin-1.
        uint32_t code = 0;
        const size_t length = Utf8Sequence(text, i, code);
        if (length == 0) {
            // A byte of an older single-byte text: U+0080..U+00FF.
            if (c >= 0xA0) {
                // The two-byte UTF-8 form: 0xE9 becomes 0xC3 0xA9. Bytes 0x80 to 0x9F would be
                // control codes and are dropped.
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
            ++i;
            continue;
        }
        const bool allowed = !(code >= 0x7F && code <= 0x9F) && code != 0xFFFE && code != 0xFFFF;
        if (allowed)
            out.append(text.substr(i, length));
        // Skips the whole sequence even when it was dropped, so its remaining bytes are not read
        // as Latin-1.
        i += length;
    }
}

std::string XmlText::Attribute(std::string_view name, std::string_view value)
{
    std::string out = " ";
    out.append(name);
    out += "=\"";
    AppendEscaped(out, value);
    out += '"';
    return out;
}

std::string XmlText::Attribute(std::string_view name, long long value)
{
    return Attribute(name, std::to_string(value));
}

void XmlText::AppendNumber(long long number)
{
    // Enough for any 64-bit number, which takes at most 20 characters with its sign.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
    m_Text.append(digits, ec == std::errc() ? end : digits);
}

void XmlText::Flush()
{
    // Without a sink the text stays, to be fetched with Data or Take.
    if (m_Sink && !m_Text.empty()) {
        // The sink gets a view of m_Text that holds only during the call, so it must use or copy
        // the text before returning.
        m_Sink(m_Text);
        m_Text.clear();
    }
}

void XmlText::Open(std::string_view tag, std::string_view attributes)
{
    Indent();
    m_Text += '<';
    m_Text.append(tag);
    m_Text.append(attributes);
    m_Text += ">\n";
    ++m_Depth;
}

void XmlText::Close(std::string_view tag)
{
    // Lowered before indenting, so that the end tag lines up with its start tag. The depth must
    // not fall below 0, since Indent casts it to an unsigned count.
    --m_Depth;
    Indent();
    m_Text += "</";
    m_Text.append(tag);
    m_Text += ">\n";
}

void XmlText::Element(std::string_view tag, std::string_view text, std::string_view attributes)
{
    Indent();
    m_Text += '<';
    m_Text.append(tag);
    m_Text.append(attributes);
    m_Text += '>';
    AppendEscaped(m_Text, text);
    m_Text += "</";
    m_Text.append(tag);
    m_Text += ">\n";
}

void XmlText::Element(std::string_view tag, long long number, std::string_view attributes)
{
    Indent();
    m_Text += '<';
    m_Text.append(tag);
    m_Text.append(attributes);
    m_Text += '>';
    AppendNumber(number);
    m_Text += "</";
    m_Text.append(tag);
    m_Text += ">\n";
}

void XmlText::Empty(std::string_view tag, std::string_view attributes)
{
    Indent();
    m_Text += '<';
    m_Text.append(tag);
    m_Text.append(attributes);
    m_Text += "/>\n";
}

void XmlText::Line(std::string_view text)
{
    Indent();
    m_Text.append(text);
    m_Text += '\n';
}
