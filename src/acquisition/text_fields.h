#pragma once
// Text handling shared by the data-line parsers, the file readers and the recorder. Data
// lines are TAB-separated and taken apart front to back: the text before the first TAB
// is the field, and the field goes together with its TAB.

#include <string_view>

#include "core/text_helpers.h"

namespace halvane {

inline constexpr char kTab = '\t';
inline constexpr char kEtx = '\x03';
inline constexpr const char* kInvalidDataFormat = "Invalid Data Format";

// The text before the first `mark`; all of `text` when there is none.
inline std::string_view TextBefore(std::string_view text, std::string_view mark) {
    const auto pos = text.find(mark);
    return pos == std::string_view::npos ? text : text.substr(0, pos);
}

// The text after the first `mark`, skipping `skip` further characters; empty when there
// is no mark.
inline std::string_view TextAfter(std::string_view text, std::string_view mark, std::size_t skip = 0) {
    const auto pos = text.find(mark);
    if (pos == std::string_view::npos) {
        return {};
    }
    const std::size_t start = pos + mark.size() + skip;
    return start >= text.size() ? std::string_view{} : text.substr(start);
}

// Takes the field before the first TAB out of `rest`, together with the TAB. When no TAB
// is left there is no further field: the result is empty and `rest` stays as it is.
inline std::string_view TakeField(std::string_view& rest) {
    const auto tab = rest.find(kTab);
    if (tab == std::string_view::npos) {
        return {};
    }
    const std::string_view field = rest.substr(0, tab);
    rest.remove_prefix(tab + 1);
    return field;
}

// Drops everything up to and including the first TAB (nothing when there is none).
inline void SkipField(std::string_view& rest) {
    const auto tab = rest.find(kTab);
    if (tab != std::string_view::npos) {
        rest.remove_prefix(tab + 1);
    }
}

} // namespace halvane
