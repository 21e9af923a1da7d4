#include "cli/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    size_t length = 0;
    uint32_t code = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        code = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        code = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void AppendUnicodeEscape(std::string& out, unsigned code)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
    out += buffer;
}

void AppendLatin1(std::string& out, unsigned char byte)
{
    // U+0080..U+00FF in UTF-8.
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
}

}  // namespace

std::string JsonWriter::Quote(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F)
                    AppendUnicodeEscape(out, c);
                else
                    out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            AppendLatin1(out, c);
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    out += '"';
    return out;
}

std::string JsonWriter::FormatDouble(double value)
{
    if (!std::isfinite(value))
        return "null";
    char buffer[64];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return "null";
    std::string text(buffer, ptr);
    // Keep doubles recognisable as such: 1 reads as an integer, 1.0 does not.
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

void JsonWriter::NewLine()
{
    m_Out += '\n';
    m_Out.append(m_Stack.size() * 2, ' ');
}

void JsonWriter::BeforeValue()
{
    if (m_Stack.empty())
        return;
    Level& level = m_Stack.back();
    // In an object the key already wrote the separator and the line break.
    if (level.m_Object)
        return;
    if (level.m_Count++ > 0)
        m_Out += ',';
    NewLine();
}

void JsonWriter::Key(std::string_view key)
{
    Level& level = m_Stack.back();
    if (level.m_Count++ > 0)
        m_Out += ',';
    NewLine();
    m_Out += Quote(key);
    m_Out += ": ";
}

void JsonWriter::Open(char bracket, bool object)
{
    BeforeValue();
    m_Out += bracket;
    m_Stack.push_back(Level{object});
}

void JsonWriter::Close(char bracket)
{
    const bool empty = m_Stack.back().m_Count == 0;
    m_Stack.pop_back();
    if (!empty)
        NewLine();
    m_Out += bracket;
    if (m_Stack.empty())
        m_Out += '\n';
}

void JsonWriter::BeginObject() { Open('{', true); }
void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::BeginArray() { Open('[', false); }
void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::String(std::string_view text)
{
    BeforeValue();
    m_Out += Quote(text);
}

void JsonWriter::Int(int64_t value)
{
    BeforeValue();
    m_Out += std::to_string(value);
}

void JsonWriter::Double(double value)
{
    BeforeValue();
    m_Out += FormatDouble(value);
}
