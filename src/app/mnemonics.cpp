/*
 * Gives out Alt keys in two sweeps over the captions. The first collects every letter already
 * marked, so that an early caption cannot take one that a later caption has; the second marks the
 * rest in order. Letters are compared in lower case.
 */
#include "app/mnemonics.h"

#include <cctype>
#include <optional>
#include <set>

namespace halvane::app {
namespace {

// The letter after a single "&" ("&&" is a literal ampersand).
std::optional<char> MarkedLetter(const std::string& caption) {
    // Stopping one short of the end leaves a trailing "&" unmarked and copes with an empty
    // caption.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') {
            continue;
        }
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
    }
    return std::nullopt;
}

bool IsLetter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

} // namespace

std::vector<std::string> AssignMnemonics(const std::vector<std::string>& captions) {
    std::set<char> used;
    for (const std::string& caption : captions) {
        if (const auto letter = MarkedLetter(caption)) {
            used.insert(*letter);
        }
    }
    std::vector<std::string> result = captions;
    for (std::string& caption : result) {
        // A caption with only "&&" has no marked letter but is left alone too.
        if (MarkedLetter(caption) || caption.find('&') != std::string::npos) {
            continue;
        }
        // For "Save" and "Stop", the first becomes "&Save"; "Stop" finds its word start taken and
        // becomes "S&top" in the second pass.
        std::optional<std::size_t> chosen;
        // Word starts first, then any letter or digit.
        for (int pass = 0; pass < 2 && !chosen; ++pass) {
            for (std::size_t i = 0; i < caption.size(); ++i) {
                const bool wordStart = i == 0 || caption[i - 1] == ' ';
                const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i])));
                if (IsLetter(caption[i]) && (pass == 1 || wordStart) && used.count(lower) == 0) {
                    chosen = i;
                    used.insert(lower);
                    break;
                }
            }
        }
        if (chosen) {
            caption.insert(*chosen, 1, '&');
        }
    }
    return result;
}

} // namespace halvane::app
