/*
 * Supplies the conversions and the field cursor that reply handlers read with. The number
 * functions throw ReplyFormatError with at most 40 characters of the text, while the cursor
 * advances through its own copy and runs to the end when a delimiter is missing.
 */
#include "protocol/reply_text.h"

#include <string>

#include "core/number_format.h"

namespace halvane {

std::string TrimReply(std::string_view text) {
    return std::string(TrimControls(text));
}

long long ReplyInteger(std::string_view text) {
    const auto value = ParseInteger(text);
    if (!value) {
        throw ReplyFormatError("not a whole number: '" + std::string(text.substr(0, 40)) + "'");
    }
    return *value;
}

double ReplyReal(std::string_view text) {
    const auto value = ParseNumber(text);
    if (!value) {
        throw ReplyFormatError("not a number: '" + std::string(text.substr(0, 40)) + "'");
    }
    return *value;
}

std::string_view TextCursor::Peek(std::string_view delim) const {
    const std::string_view rest = Rest();
    const std::size_t at = rest.find(delim);
    return at == std::string_view::npos ? rest : rest.substr(0, at);
}

std::string_view TextCursor::Take(std::string_view delim) {
    const std::string_view rest = Rest();
    const std::size_t at = rest.find(delim);
    if (at == std::string_view::npos) {
        pos_ = text_.size();
        return rest;
    }
    pos_ += at + delim.size();
    return rest.substr(0, at);
}

void TextCursor::DropThrough(std::string_view delim) {
    Take(delim);
}

void TextCursor::Skip(std::size_t count) {
    // The count is compared with what remains instead of added first, so a huge count cannot wrap
    // around. This relies on pos_ staying within the text.
    pos_ = count >= text_.size() - pos_ ? text_.size() : pos_ + count;
}

} // namespace halvane
