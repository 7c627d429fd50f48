#pragma once
// Where fuzz targets whose readers take a file name write each input: a folder on a
// memory file system, so a file per input costs little.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace halvane::fuzz {

// HALVANE_FUZZ_SCRATCH (set by scripts/fuzz.sh, which removes it afterwards) or a
// folder of this process on a memory file system where there is one. libFuzzer ends
// with _Exit, so the process itself cannot clean up.
inline const std::filesystem::path& ScratchFolder(std::string_view target) {
    static const std::filesystem::path folder = [target] {
        if (const char* given = std::getenv("HALVANE_FUZZ_SCRATCH"); given && *given) {
            std::filesystem::create_directories(given);
            return std::filesystem::path(given);
        }
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        auto path = base / ("halvane_fuzz_" + std::string(target) + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

inline void WriteBytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

} // namespace halvane::fuzz
