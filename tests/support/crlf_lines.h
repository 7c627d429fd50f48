#pragma once
// Texts of lines that each end in CR LF, as the files and the instruments write them.

#include <string>
#include <vector>

namespace halvane::test {

// The lines of a text split at CR LF; a last piece without CR LF counts as a line.
inline std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find("\r\n", start);
        if (end == std::string::npos) {
            if (start < text.size()) {
                lines.push_back(text.substr(start));
            }
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
}

// The lines joined with CR LF after each.
inline std::string JoinCrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

} // namespace halvane::test
