#pragma once
// A small streaming JSON writer: objects, arrays, strings, numbers, indented
// two spaces. Strings are escaped so that any bytes a script or a project
// file holds give valid JSON: quotes, backslashes and control characters are
// escaped, valid UTF-8 passes through, and bytes that are not UTF-8 (project
// texts are single-byte characters) are written as the Latin-1 character of
// that byte.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
public:
    JsonWriter() = default;

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The key of the next value inside an object.
    void Key(std::string_view key);

    void String(std::string_view text);
    void Int(int64_t value);
    // Shortest text that reads back as the same double; NaN and infinities are null.
    void Double(double value);

    // Key and value at once.
    void Field(std::string_view key, std::string_view text) { Key(key); String(text); }
    void Field(std::string_view key, const char* text) { Key(key); String(text); }
    void Field(std::string_view key, int64_t value) { Key(key); Int(value); }
    void Field(std::string_view key, double value) { Key(key); Double(value); }

    // The text so far; complete once every object and array is closed (ends with a line feed).
    const std::string& Text() const { return m_Out; }

    // The quoted, escaped form of a text.
    static std::string Quote(std::string_view text);
    static std::string FormatDouble(double value);

private:
    struct Level {
        bool m_Object;
        int m_Count = 0;
    };
    void BeforeValue();
    void Open(char bracket, bool object);
    void Close(char bracket);
    void NewLine();

    std::string m_Out;
    std::vector<Level> m_Stack;
};
