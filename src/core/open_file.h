#pragma once
// Opening files by a path that may hold any characters: the wide-character call on
// Windows, fopen elsewhere.

#include <cstdio>
#include <filesystem>
#include <memory>

namespace halvane {

struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file) {
            std::fclose(file);
        }
    }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// fopen for a filesystem path ("rb", "wb", "ab"); errno tells why it failed.
UniqueFile OpenFile(const std::filesystem::path& path, const char* mode);

} // namespace halvane
