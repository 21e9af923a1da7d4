#pragma once
// Rows of comma-separated values: a field that holds a comma, a quote, a
// line break or leading/trailing blanks is quoted, with quotes doubled, so
// any track name reads back as one cell. Lines end in CR LF.
#include <string>
#include <string_view>
#include <vector>

class CsvWriter {
public:
    void Row(const std::vector<std::string>& fields);
    const std::string& Text() const { return m_Out; }

    static std::string Field(std::string_view text);

private:
    std::string m_Out;
};
