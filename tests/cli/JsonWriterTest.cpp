// The JSON summary's text, byte for byte: indentation, texts of any bytes and
// the form of doubles are what this tool has always written.
#include "cli/JsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Document = JsonWriter::Document;

TEST(JsonWriter, WritesTheDocumentAsBefore)
{
    Document d = Document::object();
    d["text"] = JsonWriter::Text("Say \"hi\" \\ now\n\ttab\x01\x7f caf\xc3\xa9");
    // Bytes that are not UTF-8 are the Latin-1 characters of those bytes.
    d["latin1"] = JsonWriter::Text("M\xfcller \xe9t\xe9 \xff \xc3");
    d["count"] = 3;
    d["empty"] = Document::array();
    d["none"] = Document::object();
    Document numbers = Document::array();
    for (double v : {1.0, 0.75, 0.1 + 0.2, 1e5, 1e-4, 2000.0, -0.0, 1e300, std::numeric_limits<double>::quiet_NaN()})
        numbers.push_back(JsonWriter::Number(v));
    d["numbers"] = std::move(numbers);
    Document inner = Document::object();
    inner["a"] = JsonWriter::Text("");
    d["inner"] = Document::array({std::move(inner)});

    EXPECT_EQ(JsonWriter::Dump(d),
              "{\n"
              "  \"text\": \"Say \\\"hi\\\" \\\\ now\\n\\ttab\\u0001\\u007f caf\xc3\xa9\",\n"
              "  \"latin1\": \"M\xc3\xbcller \xc3\xa9t\xc3\xa9 \xc3\xbf \xc3\x83\",\n"
              "  \"count\": 3,\n"
              "  \"empty\": [],\n"
              "  \"none\": {},\n"
              "  \"numbers\": [\n"
              "    1.0,\n"
              "    0.75,\n"
              "    0.30000000000000004,\n"
              "    1e+05,\n"
              "    1e-04,\n"
              "    2000.0,\n"
              "    -0.0,\n"
              "    1e+300,\n"
              "    null\n"
              "  ],\n"
              "  \"inner\": [\n"
              "    {\n"
              "      \"a\": \"\"\n"
              "    }\n"
              "  ]\n"
              "}\n");
}

}  // namespace
