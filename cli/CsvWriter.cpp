/*
 * Builds CSV text in memory, a row at a time, with Field deciding per cell whether quotes are
 * needed.
 */
#include "cli/CsvWriter.h"

std::string CsvWriter::Field(std::string_view text)
{
    const bool needsQuotes =
        text.find_first_of(",\"\r\n") != std::string_view::npos ||
        (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' || text.back() == '\t'));
    if (!needsQuotes)
        return std::string(text);
    std::string out = "\"";
    // A cell holding say "hi" comes out as "say ""hi""", with the outer quotes added around this
    // loop.
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

void CsvWriter::Row(const std::vector<std::string>& fields)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_Out += ',';
        m_Out += Field(fields[i]);
    }
    m_Out += "\r\n";
}
