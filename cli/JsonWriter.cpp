#include "cli/JsonWriter.h"

#include "base/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// The shortest text that reads back as the same double, with ".0" when it would
// read as an integer: as this tool has always written doubles. (nlohmann-json
// writes 1e+05 as 100000.0, 0.0001 where this wrote 1e-04, and now and then one
// digit more.)
std::string FormatDouble(double value)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

// Rewrites every number of nlohmann-json's text that is a double (it always has
// a '.' or an exponent; integers have neither) in the form above. Numbers stand
// only outside strings; nlohmann-json's doubles read back exactly.
std::string RewriteDoubles(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == '"')
                inString = false;
            ++i;
            continue;
        }
        if (c == '"') {
            inString = true;
            out += c;
            ++i;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            out += c;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && std::string_view("+-.0123456789eE").find(text[end]) != std::string_view::npos)
            ++end;
        const std::string_view number(text.data() + i, end - i);
        double value = 0;
        if (number.find_first_of(".eE") != std::string_view::npos &&
            std::from_chars(number.data(), number.data() + number.size(), value).ec == std::errc())
            out += FormatDouble(value);
        else
            out.append(number);
        i = end;
    }
    return out;
}

}  // namespace

JsonWriter::Document JsonWriter::Text(std::string_view text)
{
    std::string utf8;
    utf8.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t code = 0;
        const size_t length = c < 0x80 ? 1 : Utf8Sequence(text, i, code);
        if (length == 0) {
            // U+0080..U+00FF in UTF-8.
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
            ++i;
        } else {
            utf8.append(text.substr(i, length));
            i += length;
        }
    }
    return Document(std::move(utf8));
}

std::string JsonWriter::Dump(const Document& document)
{
    // Every text went through Text, so nothing is replaced here; "replace" only keeps
    // a stray byte from throwing.
    const std::string text = RewriteDoubles(document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
    std::string out;
    out.reserve(text.size() + 1);
    // nlohmann-json leaves DEL as it is; it has always been escaped here. A 0x7F byte
    // stands only inside a string and is never part of a longer UTF-8 sequence.
    for (const char c : text) {
        if (c == '\x7f')
            out += "\\u007f";
        else
            out += c;
    }
    out += '\n';
    return out;
}
