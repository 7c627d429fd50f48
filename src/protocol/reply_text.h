#pragma once
// Small text tools for instrument replies: trimming the way replies are stored, and a
// cursor that takes fields off the front of a reply. A missing delimiter always means
// "to the end of the text", so every loop built on the cursor consumes what it reads.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/text_helpers.h"

namespace halvane {

// Raised by reply handlers when a reply does not convert (a count, size or real that is
// no number); the exchange then records an unknown error and retries the step.
class ReplyFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised when a reply does not have the shape of an answer to its query (damaged on the
// line, cut short, or still to be confirmed): treated as no reply, nothing is stored.
class ReplyMisfit : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Strips leading and trailing blanks and control characters (everything up to ' ').
std::string TrimReply(std::string_view text);

// Whole numbers and reals of replies, with "." as decimal separator; throw
// ReplyFormatError when the text is no number.
long long ReplyInteger(std::string_view text);
double ReplyReal(std::string_view text);

class TextCursor {
public:
    explicit TextCursor(std::string_view text) : text_(text) {}

    std::string_view Rest() const { return std::string_view(text_).substr(pos_); }
    bool AtEnd() const { return pos_ >= text_.size(); }
    bool Contains(std::string_view part) const { return Rest().find(part) != std::string_view::npos; }

    // Text up to `delim` (or the rest), left in place.
    std::string_view Peek(std::string_view delim) const;
    // Text up to `delim` (or the rest), consumed together with `delim`.
    std::string_view Take(std::string_view delim);
    // Consumes through `delim`, or everything when it does not occur.
    void DropThrough(std::string_view delim);
    // Consumes `count` characters (fewer at the end).
    void Skip(std::size_t count);

private:
    std::string text_;
    std::size_t pos_ = 0;
};

} // namespace halvane
