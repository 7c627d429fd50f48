/*
 * Writes a text file through a C stream on Windows and a raw descriptor elsewhere. Create closes
 * what was open and empties the target, Write pushes each piece on, and Close gives up the handle
 * and may be called again without harm. A failing system call turns errno into the text behind
 * Error(). A failed Write leaves the file open, so Close or the destructor still has work to do.
 */
#include "translate/text_output_file.h"

#include <cerrno>
#include <system_error>

#include "core/open_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace halvane {

TextOutputFile::~TextOutputFile() {
    Close();
}

void TextOutputFile::SetError(const char* what, int error) {
    error_ = std::string(what) + " " + PathText(shownName_.empty() ? path_ : shownName_) + ": " +
             std::generic_category().message(error);
}

#ifdef _WIN32

bool TextOutputFile::IsOpen() const {
    return file_ != nullptr;
}

bool TextOutputFile::Create(const std::filesystem::path& path, const std::filesystem::path& shownName) {
    Close();
    path_ = path;
    shownName_ = shownName;
    error_.clear();
    errno = 0;
    file_ = OpenFile(path, "wb").release();
    if (!file_) {
        SetError("Cannot create", errno);
        return false;
    }
    return true;
}

bool TextOutputFile::Write(std::string_view text) {
    if (!file_) {
        return false;
    }
    // fwrite alone may leave the text in the C library's buffer; fflush hands it on before success
    // is reported.
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
        SetError("Cannot write", errno);
        return false;
    }
    return true;
}

bool TextOutputFile::Close() {
    if (!file_) {
        return true;
    }
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!ok) {
        SetError("Cannot close", errno);
    }
    return ok;
}

#else

bool TextOutputFile::IsOpen() const {
    return fd_ >= 0;
}

bool TextOutputFile::Create(const std::filesystem::path& path, const std::filesystem::path& shownName) {
    Close();
    path_ = path;
    shownName_ = shownName;
    error_.clear();
    do {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        SetError("Cannot create", errno);
        return false;
    }
    return true;
}

bool TextOutputFile::Write(std::string_view text) {
    if (fd_ < 0) {
        return false;
    }
    // One write per piece: the text is with the operating system when this returns.
    while (!text.empty()) {
        const ssize_t n = ::write(fd_, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            SetError("Cannot write", errno);
            return false;
        }
        // write may take part of the text: 4 of 10 bytes leave 6 for the next round.
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool TextOutputFile::Close() {
    if (fd_ < 0) {
        return true;
    }
    const bool ok = ::close(fd_) == 0;
    // errno is copied before other code can change it. close is not retried on EINTR, since the
    // descriptor may already be free and reused.
    const int error = errno;
    fd_ = -1;
    if (!ok) {
        SetError("Cannot close", error);
    }
    return ok;
}

#endif

} // namespace halvane
