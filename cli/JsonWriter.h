#pragma once
// The JSON text of a document built with nlohmann-json, written as this tool has
// always written it: indented two spaces, ending in a line feed, and any bytes a
// script or a project file holds giving valid JSON. Quotes, backslashes and
// control characters (and DEL) are escaped, valid UTF-8 passes through, and bytes
// that are not UTF-8 (project texts are single-byte characters) are written as
// the Latin-1 character of that byte. Doubles are written as the shortest text
// that reads back as the same number, with ".0" when it would read as an integer.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

class JsonWriter {
public:
    // Keys stay in the order they were added.
    using Document = nlohmann::ordered_json;

    // A text as a string value; see above for bytes that are not UTF-8.
    static Document Text(std::string_view text);
    // A number of seconds or a factor; NaN and infinities are written as null.
    static Document Number(double value) { return Document(value); }
    // The document's text.
    static std::string Dump(const Document& document);
};
