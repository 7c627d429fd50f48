/*
 * Escapes 8-bit text for JSON and streams values with their commas and line breaks. Keys and
 * values pass through BeforeValue, which consults a stack holding one "still empty" mark per open
 * object or array. Callers must pair each Begin with its End and follow each Key with one value.
 */
#include "cli/json_text.h"

#include <cmath>

#include "cli/cli_support.h"

namespace halvane::cli {

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        // Unsigned, because where char is signed a byte from 0x80 up would be negative and pass
        // for a control character.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            std::size_t length = c >= 0xf0 && c < 0xf5 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
            // The length is held against the end of the text first, so the loop never reads past
            // it.
            bool valid = length > 0 && i + length <= text.size();
            for (std::size_t k = 1; valid && k < length; ++k) {
                valid = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
            }
            if (valid) {
                out.append(text.substr(i, length));
                i += length;
            } else {
                // Latin-1 byte as two UTF-8 bytes: 0xe9 gives 0xc3 (0xc0 | 3) and 0xa9 (0x80 |
                // 0x29).
                out += static_cast<char>(0xc0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3f));
                ++i;
            }
        }
    }
    return out + "\"";
}

JsonWriter::~JsonWriter() {
    if (finished_) {
        out_ << '\n';
    }
}

void JsonWriter::Indent() {
    out_ << '\n' << std::string(levels_.size() * 2, ' ');
}

void JsonWriter::BeforeValue() {
    // The key has already placed the comma and indentation, so its value stays on the same line.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!levels_.empty()) {
        if (!levels_.back()) {
            out_ << ',';
        }
        levels_.back() = false;
        Indent();
    }
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    out_ << '{';
    levels_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::Close(char bracket) {
    // Needs an open level. The mark is read before the pop, and the indentation comes after it, so
    // the bracket lines up with the line that opened it; an empty container closes as {} or [].
    const bool empty = levels_.back();
    levels_.pop_back();
    if (!empty) {
        Indent();
    }
    out_ << bracket;
    finished_ = levels_.empty();
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    return Close('}');
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    out_ << '[';
    levels_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    return Close(']');
}

JsonWriter& JsonWriter::Key(std::string_view name) {
    BeforeValue();
    out_ << JsonString(name) << ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
    BeforeValue();
    out_ << JsonString(text);
    return *this;
}

JsonWriter& JsonWriter::Integer(std::int64_t value) {
    BeforeValue();
    out_ << value;
    return *this;
}

JsonWriter& JsonWriter::Real(double value) {
    BeforeValue();
    // JSON has no notation for infinity or NaN.
    if (std::isfinite(value)) {
        out_ << FormatShortest(value);
    } else {
        out_ << "null";
    }
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ << (value ? "true" : "false");
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    out_ << "null";
    return *this;
}

} // namespace halvane::cli
