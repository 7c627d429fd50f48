#include "acquisition/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace halvane {

LineReader::LineReader(std::string_view text, std::size_t maxLineLength)
    : data_(text.data()), size_(text.size()), eof_(true),
      maxLineLength_(std::max<std::size_t>(maxLineLength, 1)), memory_(text) {}

LineReader::LineReader(std::FILE* file, std::size_t maxLineLength, std::size_t chunkSize)
    : file_(file), buffer_(std::max<std::size_t>(chunkSize, 16)),
      maxLineLength_(std::max<std::size_t>(maxLineLength, 1)) {
    data_ = buffer_.data();
}

bool LineReader::Rewind() {
    pos_ = 0;
    base_ = 0;
    skipRest_ = false;
    truncated_ = false;
    lineNumber_ = 0;
    errorCode_ = 0;
    if (!file_) {
        return true;
    }
    size_ = 0;
    eof_ = false;
    std::clearerr(file_);
    if (std::fseek(file_, 0, SEEK_SET) != 0) {
        errorCode_ = errno ? errno : EIO;
        return false;
    }
    return true;
}

// Moves the unread bytes to the front and reads more behind them. False when nothing
// more can be read (end of file or error).
bool LineReader::Refill() {
    if (!file_ || eof_ || errorCode_ != 0) {
        return false;
    }
    const std::size_t unread = size_ - pos_;
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, unread);
        base_ += pos_;
        pos_ = 0;
        size_ = unread;
    }
    if (size_ == buffer_.size()) {
        // A line longer than the buffer: grow, but never far beyond the line limit.
        const std::size_t wanted = std::min(buffer_.size() * 2, maxLineLength_ + 2);
        buffer_.resize(std::max(wanted, buffer_.size() + 1));
    }
    data_ = buffer_.data();
    const std::size_t got = std::fread(buffer_.data() + size_, 1, buffer_.size() - size_, file_);
    size_ += got;
    if (got == 0) {
        if (std::ferror(file_)) {
            errorCode_ = errno ? errno : EIO;
        } else {
            eof_ = true;
        }
        return false;
    }
    return true;
}

// After a cut line: drops bytes up to and including the next line end.
bool LineReader::SkipRestOfLongLine() {
    for (;;) {
        const char* start = data_ + pos_;
        const std::size_t n = size_ - pos_;
        const void* lf = std::memchr(start, '\n', n);
        const void* cr = std::memchr(start, '\r', lf ? static_cast<const char*>(lf) - start : n);
        const char* end = static_cast<const char*>(cr ? cr : lf);
        if (end) {
            pos_ = static_cast<std::size_t>(end - data_) + 1;
            if (*end == '\r') {
                if (pos_ == size_ && !eof_) {
                    Refill();
                }
                if (pos_ < size_ && data_[pos_] == '\n') {
                    ++pos_;
                }
            }
            skipRest_ = false;
            return true;
        }
        pos_ = size_;
        if (!Refill()) {
            skipRest_ = false;
            return errorCode_ == 0;
        }
    }
}

bool LineReader::Next(std::string_view& line) {
    truncated_ = false;
    if (skipRest_ && !SkipRestOfLongLine()) {
        return false;
    }
    for (;;) {
        const char* start = data_ + pos_;
        const std::size_t n = size_ - pos_;
        const std::size_t scan = std::min(n, maxLineLength_ + 1);
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', scan));
        const char* cr = static_cast<const char*>(std::memchr(start, '\r', lf ? lf - start : scan));
        if (cr) {
            const std::size_t crPos = static_cast<std::size_t>(cr - data_);
            if (crPos + 1 == size_ && !eof_) {
                // Whether an LF follows is in the next chunk.
                if (Refill() || errorCode_ == 0) {
                    continue;
                }
                return false;
            }
            const std::size_t length = crPos - pos_;
            if (length <= maxLineLength_) {
                line = std::string_view(data_ + pos_, length);
                pos_ = crPos + 1;
                if (pos_ < size_ && data_[pos_] == '\n') {
                    ++pos_;
                }
                ++lineNumber_;
                return true;
            }
        } else if (lf) {
            const std::size_t length = static_cast<std::size_t>(lf - start);
            if (length <= maxLineLength_) {
                line = std::string_view(start, length);
                pos_ += length + 1;
                ++lineNumber_;
                return true;
            }
        }
        if (n > maxLineLength_) {
            line = std::string_view(start, maxLineLength_);
            pos_ += maxLineLength_;
            skipRest_ = true;
            truncated_ = true;
            ++lineNumber_;
            return true;
        }
        if (eof_ || !file_) {
            if (n == 0) {
                return false;
            }
            line = std::string_view(start, n);
            pos_ = size_;
            ++lineNumber_;
            return true;
        }
        if (!Refill() && errorCode_ != 0) {
            return false;
        }
    }
}

} // namespace halvane
