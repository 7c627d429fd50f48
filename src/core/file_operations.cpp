/*
 * Puts file contents on the disk durably and hides differences between Windows and POSIX. To
 * replace a file, a caller writes a new one in the same folder with WriteFileToDisk and then calls
 * MoveIntoPlace, so that the bytes are on the disk before the final name points to them. Failures
 * of these two come back as error codes.
 */
#include "core/file_operations.h"

#include <cerrno>
#include <cstdlib>

#include "core/open_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <thread>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace halvane {

bool FlushToDisk(std::FILE* file) {
    // Until fflush succeeds, bytes may still sit in the stream's buffer, where the system call
    // below cannot reach them; ferror also catches an earlier failed write.
    if (std::fflush(file) != 0 || std::ferror(file) != 0) {
        return false;
    }
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return ::fsync(::fileno(file)) == 0;
#endif
}

std::error_code WriteFileToDisk(const std::filesystem::path& path, std::string_view bytes) {
    UniqueFile file = OpenFile(path, "wb");
    if (!file) {
        // A zero code would read as success, so EIO is used when errno was not set.
        return {errno != 0 ? errno : EIO, std::generic_category()};
    }
    if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) ||
        !FlushToDisk(file.get())) {
        const int error = errno != 0 ? errno : EIO;
        return {error, std::generic_category()};
    }
    // Closing can fail too, so the file is released and closed by hand to get the result.
    if (std::fclose(file.release()) != 0) {
        return {errno != 0 ? errno : EIO, std::generic_category()};
    }
    return {};
}

#ifdef _WIN32

std::error_code MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // A virus scanner, an indexer or another program reading `to` without delete sharing
    // makes the move fail for a moment: try again for about a second.
    constexpr int kAttempts = 20;
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return {};
        }
        const DWORD error = ::GetLastError();
        const bool held =
            error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
        // The last attempt returns without waiting, so 20 attempts have 19 waits of 50 ms, 950 ms
        // in all. Other errors return at once.
        if (!held || attempt == kAttempts) {
            return {static_cast<int>(error), std::system_category()};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool SameFileName(std::string_view a, std::string_view b) {
    const std::wstring wideA = PathFromText(std::string(a)).wstring();
    const std::wstring wideB = PathFromText(std::string(b)).wstring();
    return ::CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                                  static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

std::optional<std::string> EnvironmentText(const char* name) {
    const std::wstring wideName = std::filesystem::path(name).wstring();
    const wchar_t* value = ::_wgetenv(wideName.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return PathText(std::filesystem::path(value));
}

void UseBinaryStandardOutput() {
    // Text already buffered is written out under the old mode before the switch.
    std::fflush(stdout);
    ::_setmode(_fileno(stdout), _O_BINARY);
}

#else

std::error_code MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (ec) {
        return ec;
    }
    // The rename itself is durable only once the folder's entry is on the disk.
    const std::filesystem::path folder = to.parent_path().empty() ? "." : to.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename is already done, so a folder that cannot be opened or flushed is not reported: an
    // error would mean that both files are unchanged.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return {};
}

bool SameFileName(std::string_view a, std::string_view b) {
    return a == b;
}

std::optional<std::string> EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Copied, because a later change to the environment may invalidate getenv's pointer.
    return std::string(value);
}

void UseBinaryStandardOutput() {}

#endif

} // namespace halvane
