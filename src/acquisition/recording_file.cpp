/*
 * Cuts, checks and copies a file through its open handle instead of its path, so nothing here
 * depends on the file still having a name. Truncation, and reading outside Windows, act on the
 * descriptor below the stream, so bytes still in the stream's buffer must be flushed first. The
 * rescue copy sets its path only after the new file has closed without error; every earlier exit
 * carries an error text instead.
 */
#include "acquisition/recording_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/open_file.h"

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace halvane {
namespace {

constexpr int kMaxRescueNames = 1000;
constexpr std::size_t kCopyChunk = 64 * 1024;

std::string RescueName(int attempt, const std::string& name) {
    return attempt == 1 ? "RESCUE_" + name : "RESCUE_" + std::to_string(attempt) + "_" + name;
}

// Reads `count` bytes at `offset` of the open file, whatever its stream position.
bool ReadAt(std::FILE* file, std::uint64_t offset, char* buffer, std::size_t count) {
#ifdef _WIN32
    // The seek moves the stream's own position, which the read then advances further.
    if (_fseeki64(file, static_cast<long long>(offset), SEEK_SET) != 0) {
        return false;
    }
    return std::fread(buffer, 1, count, file) == count;
#else
    std::size_t done = 0;
    while (done < count) {
        // pread takes its own offset and leaves the stream position alone, but may return fewer
        // bytes than asked, hence the loop.
        const ssize_t got =
            ::pread(fileno(file), buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // End of file before `count` bytes sets no errno, so one is supplied for the caller's
            // error text.
            if (got == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
#endif
}

} // namespace

bool TruncateOpenFile(std::FILE* file, std::uint64_t size) {
#ifdef _WIN32
    return _chsize_s(_fileno(file), static_cast<long long>(size)) == 0;
#else
    // Only the length changes: the file offset stays where it was.
    return ::ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
#endif
}

bool OpenFileWasRemoved(std::FILE* file) {
#ifdef _WIN32
    // An open file cannot be removed there.
    (void)file;
    return false;
#else
    struct stat status {};
    // A renamed file still has a link and does not count as removed, nor does one whose status
    // cannot be read.
    return ::fstat(fileno(file), &status) == 0 && status.st_nlink == 0;
#endif
}

RescueResult RescueOpenFile(std::FILE* file, std::uint64_t size, const std::filesystem::path& folder,
                            const std::string& name) {
    RescueResult result;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        result.Error = "Cannot create \"" + PathText(folder) + "\": " + ec.message();
        return result;
    }
    std::filesystem::path target;
    UniqueFile out;
    for (int attempt = 1; attempt <= kMaxRescueNames && !out; ++attempt) {
        target = folder / PathFromText(RescueName(attempt, name));
        // "x": never replace a file of that name.
        out = OpenFile(target, "wbx");
        // Only a name already taken leads to the next attempt; any other error would recur, so it
        // ends the search.
        if (!out && errno != EEXIST) {
            result.Error = FileErrorText("Cannot create", target, errno);
            return result;
        }
    }
    if (!out) {
        result.Error = "Cannot create a rescue file for \"" + name + "\" in \"" + PathText(folder) + "\"";
        return result;
    }
    std::vector<char> buffer(kCopyChunk);
    for (std::uint64_t done = 0; done < size;) {
        // The last chunk is the remainder: 150000 bytes are copied as 65536, 65536 and 18928.
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunk, size - done));
        if (!ReadAt(file, done, buffer.data(), count)) {
            result.Error = "Cannot read the recorded data back: " + std::string(std::strerror(errno));
            return result;
        }
        if (std::fwrite(buffer.data(), 1, count, out.get()) != count) {
            result.Error = FileErrorText("Cannot write", target, errno);
            return result;
        }
        done += count;
    }
    // Buffered data may fail to reach the disk only here, so both results count; release() keeps
    // the stream from being closed twice.
    if (std::fflush(out.get()) != 0 || std::fclose(out.release()) != 0) {
        result.Error = FileErrorText("Cannot write", target, errno);
        return result;
    }
    result.Path = target;
    return result;
}

} // namespace halvane
