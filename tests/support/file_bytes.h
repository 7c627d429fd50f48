#pragma once
// Whole files as bytes, for preparing inputs and checking outputs.

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace halvane::test {

// The file's bytes; nullopt when it cannot be opened.
inline std::optional<std::string> ReadFileIfPresent(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The file's bytes; empty when it cannot be opened.
inline std::string ReadFileBytes(const std::filesystem::path& path) {
    return ReadFileIfPresent(path).value_or(std::string());
}

// Writes `bytes` as the whole file, making its folder first; throws when that fails.
inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace halvane::test
