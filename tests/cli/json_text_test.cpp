/*
 * Compares JsonWriter's layout and JsonString's escaping with complete expected texts, so a change
 * in a single space or comma shows up.
 */
#include "cli/json_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace halvane::cli {
namespace {

TEST(JsonWriter, PlacesCommasAndIndentsNestedValues) {
    std::ostringstream out;
    {
        // The inner scope destroys the writer before the text is read; the expected text includes
        // the final newline.
        JsonWriter json(out);
        json.BeginObject();
        json.Key("a").Integer(1);
        json.Key("list").BeginArray().String("x").Real(0.5).EndArray();
        json.Key("empty").BeginArray().EndArray();
        json.Key("none").BeginObject().EndObject();
        // The division gives infinity, which JSON cannot express, so null is expected.
        json.Key("bad").Real(1.0 / 0.0);
        json.EndObject();
    }
    EXPECT_EQ(out.str(), "{\n  \"a\": 1,\n  \"list\": [\n    \"x\",\n    0.5\n  ],\n  \"empty\": [],\n"
                         "  \"none\": {},\n  \"bad\": null\n}\n");
}

TEST(JsonString, EscapesControlsAndKeepsEightBitTextValid) {
    EXPECT_EQ(JsonString("a\"b\\c\t"), "\"a\\\"b\\\\c\\u0009\"");
    EXPECT_EQ(JsonString("\xc3\xa9"), "\"\xc3\xa9\""); // UTF-8 stays
    // The literal is split because C is a hex digit and would otherwise join the \xb0 escape.
    EXPECT_EQ(JsonString("\xb0"
                         "C"),
              "\"\xc2\xb0"
              "C\""); // Latin-1 degree sign
}

} // namespace
} // namespace halvane::cli
