#include "core/open_file.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace halvane {
namespace {

bool IsReadingMode(const char* mode) {
    return mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
}

#ifndef _WIN32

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
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
            error = errno;
        }
    }
    if (error == 0) {
        if (std::FILE* file = ::fdopen(fd, mode)) {
            return UniqueFile(file);
        }
        error = errno;
    }
    ::close(fd);
    errno = error;
    return {};
}

#endif

} // namespace

UniqueFile OpenFile(const std::filesystem::path& path, const char* mode) {
    errno = 0;
#ifdef _WIN32
    if (IsReadingMode(mode)) {
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            errno = std::filesystem::is_directory(status) ? EISDIR : EINVAL;
            return {};
        }
    }
    std::wstring wideMode;
    for (const char* c = mode; *c; ++c) {
        wideMode += static_cast<wchar_t>(*c);
    }
    return UniqueFile(_wfopen(path.c_str(), wideMode.c_str()));
#else
    if (IsReadingMode(mode)) {
        return OpenRegularForReading(path, mode);
    }
    return UniqueFile(std::fopen(path.c_str(), mode));
#endif
}

std::string NotRegularFileReason(const std::filesystem::path& path) {
#ifdef _WIN32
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
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string FileErrorText(const char* what, const std::filesystem::path& path, int errorCode) {
    std::string reason = NotRegularFileReason(path);
    if (reason.empty()) {
        reason = errorCode != 0 ? std::generic_category().message(errorCode) : std::string("unknown error");
    }
    return std::string(what) + " \"" + PathText(path) + "\": " + reason;
}

} // namespace halvane
