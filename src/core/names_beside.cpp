#include "core/names_beside.h"

#include <cstdint>
#include <string>

#include "core/open_file.h"

namespace halvane {
namespace {

// FNV-1a: a fixed code for a name, so the same file always gets the same temporary name.
std::uint32_t NameCode(std::string_view text) {
    std::uint32_t code = 2166136261u;
    for (const char c : text) {
        code ^= static_cast<unsigned char>(c);
        code *= 16777619u;
    }
    return code;
}

std::string Hex8(std::uint32_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
        value >>= 4;
    }
    return text;
}

} // namespace

std::filesystem::path NameBeside(const std::filesystem::path& file, std::string_view suffix) {
    const std::string name = PathText(file.filename());
    if (name.size() + suffix.size() <= kMaxFileNameBytes) {
        return file.parent_path() / PathFromText(name + std::string(suffix));
    }
    const std::string tag = "~" + Hex8(NameCode(name));
    std::size_t keep = kMaxFileNameBytes - suffix.size() - tag.size();
    // Never cut a character of several bytes in two.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    return file.parent_path() / PathFromText(name.substr(0, keep) + tag + std::string(suffix));
}

} // namespace halvane
