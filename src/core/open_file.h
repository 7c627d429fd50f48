#pragma once
// Opening files by a path that may hold any characters (the wide-character call on
// Windows, fopen elsewhere), and error texts that name the file and the operating
// system's reason.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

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
// Reading ("r" without "+") opens regular files only: a directory, FIFO or device is
// refused without waiting (a FIFO without a writer would block the open, and a device
// such as /dev/zero never ends), with errno EISDIR for a directory and EINVAL otherwise.
// On Windows every mode opens files on a disk only (device names such as "NUL" or "COM1"
// are refused with EINVAL), and files are shared for deletion, so that a file being read
// here can still be removed or renamed by others. FileErrorText gives the reason in words.
UniqueFile OpenFile(const std::filesystem::path& path, const char* mode);

// Why `path` cannot be read as a file: empty for a regular file and for a path that does
// not exist (opening it then tells why), else e.g. "it is a directory" or "it is a FIFO
// (named pipe), not a regular file".
std::string NotRegularFileReason(const std::filesystem::path& path);

// The path as UTF-8 text, for messages and file headers.
std::string PathText(const std::filesystem::path& path);

// A path from UTF-8 text (as PathText gives it).
std::filesystem::path PathFromText(const std::string& text);

// "<what> "<path>": <reason>", the reason of an errno value; when the path names
// something other than a regular file, that is the reason given.
std::string FileErrorText(const char* what, const std::filesystem::path& path, int errorCode);

} // namespace halvane
