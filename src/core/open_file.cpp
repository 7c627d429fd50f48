/*
 * Opens files as stdio streams while keeping reads away from directories, pipes and devices, and
 * turns failures into messages. OpenFile takes a checked route for plain reads on POSIX and for
 * every mode on Windows; other POSIX modes go straight to fopen. A failure comes back as an empty
 * UniqueFile with the reason in errno, which the caller must save before another call changes it
 * and then hand to FileErrorText. That function looks at the path again, because a code such as
 * EINVAL does not say what kind of thing was refused.
 */
#include "core/open_file.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace halvane {
namespace {

#ifndef _WIN32

// True for "r" and "rb"; "r+" also writes, so it is left to fopen.
bool IsReadingMode(const char* mode) {
    return mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
}

// An empty text means a regular file, and FileErrorText relies on that to fall back to the errno
// reason.
const char* KindReason(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "it is a directory";
    }
    if (S_ISFIFO(mode)) {
        return "it is a FIFO (named pipe), not a regular file";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "it is a device, not a regular file";
    }
    if (S_ISSOCK(mode)) {
        return "it is a socket, not a regular file";
    }
    return S_ISREG(mode) ? "" : "it is not a regular file";
}

int RefusalErrno(mode_t mode) {
    return S_ISDIR(mode) ? EISDIR : EINVAL;
}

// The type is looked at before opening, so that a device is never opened at all, and
// again on the open descriptor, which a FIFO swapped in between cannot block because the
// open does not wait for a writer.
UniqueFile OpenRegularForReading(const std::filesystem::path& path, const char* mode) {
    struct stat before {};
    // A failed stat refuses nothing: the open below is still tried, and its errno is the one
    // reported.
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        errno = RefusalErrno(before.st_mode);
        return {};
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    struct stat opened {};
    int error = 0;
    if (::fstat(fd, &opened) != 0) {
        error = errno;
    } else if (!S_ISREG(opened.st_mode)) {
        error = RefusalErrno(opened.st_mode);
    } else {
        // Non-blocking mode was wanted for the open alone; clearing it gives the stream the
        // ordinary blocking reads that stdio expects.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
            error = errno;
        }
    }
    if (error == 0) {
        // On success the stream owns the descriptor and fclose closes it; on failure it is still
        // ours and is closed below.
        if (std::FILE* file = ::fdopen(fd, mode)) {
            return UniqueFile(file);
        }
        error = errno;
    }
    ::close(fd);
    // Set after close, which may change errno itself.
    errno = error;
    return {};
}

#else

// "NUL", "com1.txt", "Aux": the names Windows keeps for devices in every folder.
bool IsDeviceName(const std::filesystem::path& path) {
    std::string stem = PathText(path.filename());
    // Cuts at the first dot, so "com1.tar.gz" gives "com1"; without a dot, find returns npos and
    // the whole name stays.
    stem = stem.substr(0, stem.find('.'));
    for (char& c : stem) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
        stem == "CONOUT$") {
        return true;
    }
    // Exactly one digit from 1 to 9 must follow: "COM1" matches, while "COM0" and the
    // five-character "COM10" do not.
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
           stem[3] <= '9';
}

// Brings Windows errors down to errno values, so that callers and FileErrorText handle one kind of
// code on both systems; unlisted errors become EIO.
int ErrnoOfWindowsError(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    default:
        return EIO;
    }
}

// Files are opened with every sharing right, delete included, so that a file this program
// is reading can still be removed or renamed by others. Only files on a disk are
// opened: a device name such as "NUL", "COM1" or "AUX" is refused in every folder.
UniqueFile OpenSharedDiskFile(const std::filesystem::path& path, const char* mode) {
    const bool plus = std::strchr(mode, '+') != nullptr;
    DWORD access = 0;
    DWORD disposition = 0;
    int flags = 0;
    switch (mode[0]) {
    case 'r':
        access = GENERIC_READ | (plus ? GENERIC_WRITE : 0);
        disposition = OPEN_EXISTING;
        flags = plus ? _O_RDWR : _O_RDONLY;
        break;
    case 'w':
        access = GENERIC_WRITE | (plus ? GENERIC_READ : 0);
        disposition = CREATE_ALWAYS;
        flags = plus ? _O_RDWR : _O_WRONLY;
        break;
    case 'a':
        // Append access without general write access makes the system itself put each write at the
        // end of the file.
        access = FILE_APPEND_DATA | (plus ? GENERIC_READ : 0);
        disposition = OPEN_ALWAYS;
        flags = (plus ? _O_RDWR : _O_WRONLY) | _O_APPEND;
        break;
    default:
        errno = EINVAL;
        return {};
    }
    if (std::strchr(mode, 'b') != nullptr) {
        flags |= _O_BINARY;
    }
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // Asked first because CreateFileW reports a directory as access denied, which would reach the
    // caller as EACCES instead of EISDIR.
    if (!ec && std::filesystem::is_directory(status)) {
        errno = EISDIR;
        return {};
    }
    HANDLE handle =
        ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ErrnoOfWindowsError(::GetLastError());
        return {};
    }
    // CreateFileW can also open consoles, ports and pipes, so the kind is asked of the open handle
    // rather than judged from the name.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        errno = EINVAL;
        return {};
    }
    // Ownership moves up one layer at a time: once this succeeds, closing the descriptor closes
    // the handle too, and after _fdopen the stream owns both. Each failure path therefore closes
    // only the outermost layer.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd == -1) {
        ::CloseHandle(handle);
        errno = EIO;
        return {};
    }
    std::FILE* file = ::_fdopen(fd, mode);
    if (file == nullptr) {
        const int error = errno;
        ::_close(fd);
        // The saved value survives _close; EIO stands in when _fdopen left no code, so a failure
        // here never reports 0.
        errno = error != 0 ? error : EIO;
        return {};
    }
    return UniqueFile(file);
}

#endif

} // namespace

UniqueFile OpenFile(const std::filesystem::path& path, const char* mode) {
    // Clears any code left by earlier calls, so that a failure which sets none shows as "unknown
    // error" and not as an unrelated reason.
    errno = 0;
#ifdef _WIN32
    return OpenSharedDiskFile(path, mode);
#else
    if (IsReadingMode(mode)) {
        return OpenRegularForReading(path, mode);
    }
    return UniqueFile(std::fopen(path.c_str(), mode));
#endif
}

std::string NotRegularFileReason(const std::filesystem::path& path) {
#ifdef _WIN32
    if (IsDeviceName(path)) {
        return "it is a device, not a regular file";
    }
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) {
        return {};
    }
    return std::filesystem::is_directory(status) ? "it is a directory" : "it is not a regular file";
#else
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return {};
    }
    return KindReason(info.st_mode);
#endif
}

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path PathFromText(const std::string& text) {
    // The char8_t string makes the path constructor read the bytes as UTF-8; a plain std::string
    // would be read in the system's narrow encoding on Windows.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string FileErrorText(const char* what, const std::filesystem::path& path, int errorCode) {
    // The errno value arrives by parameter, so the file checks made here cannot overwrite it.
    std::string reason = NotRegularFileReason(path);
    if (reason.empty()) {
        reason = errorCode != 0 ? std::generic_category().message(errorCode) : std::string("unknown error");
    }
    return std::string(what) + " \"" + PathText(path) + "\": " + reason;
}

} // namespace halvane
