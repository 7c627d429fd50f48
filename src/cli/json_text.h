#pragma once
// JSON output of the command line: text values as JSON strings, and a small streaming
// writer that places commas and indentation so commands only name keys and values.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace halvane::cli {

// Instrument replies and data files are 8-bit texts: bytes that do not form UTF-8 are
// taken as Latin-1, so the result is always valid JSON.
std::string JsonString(std::string_view text);

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}
    // Ends the output with a line break once the outermost value is closed.
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The key of the next value inside an object.
    JsonWriter& Key(std::string_view name);

    JsonWriter& String(std::string_view text);
    JsonWriter& Integer(std::int64_t value);
    // Finite numbers in their shortest text; anything else as null.
    JsonWriter& Real(double value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

private:
    void BeforeValue();
    void Indent();
    JsonWriter& Close(char bracket);

    std::ostream& out_;
    // Per open object or array: whether it has no member yet.
    std::vector<bool> levels_;
    bool afterKey_ = false;
    bool finished_ = false;
};

} // namespace halvane::cli
