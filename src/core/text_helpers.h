#pragma once
// Text helpers for instrument replies, data lines and file lines alike.

#include <algorithm>
#include <iterator>
#include <string_view>

namespace halvane {

inline bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

inline bool Contains(std::string_view text, char part) {
    return text.find(part) != std::string_view::npos;
}

// True when `text` is one of `choices` (an array or list of texts).
template <typename Choices> bool IsOneOf(std::string_view text, const Choices& choices) {
    return std::find(std::begin(choices), std::end(choices), text) != std::end(choices);
}

// Removes every character up to and including the blank (control characters, TABs, CR)
// from both ends, as received lines and replies are trimmed.
inline std::string_view TrimControls(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace halvane
