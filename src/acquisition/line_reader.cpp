#include "acquisition/line_reader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define HALVANE_LINE_END_SSE2 1
#endif

namespace halvane {
namespace {

// The first CR or LF in [p, end), or end: one pass over the bytes whatever the kind of
// line end, so lone-CR, LF and CR LF files read at the same rate.
const char* FindLineEnd(const char* p, const char* end) {
#ifdef HALVANE_LINE_END_SSE2
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        if (mask != 0) {
            return p + std::countr_zero(mask);
        }
        p += 16;
    }
#else
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time: a byte equal to CR or LF becomes zero after the XOR, and
        // the lowest flagged byte of the zero test is always a true one.
        constexpr std::uint64_t ones = 0x0101010101010101u;
        constexpr std::uint64_t highs = 0x8080808080808080u;
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const std::uint64_t a = word ^ (ones * '\r');
            const std::uint64_t b = word ^ (ones * '\n');
            const std::uint64_t found = ((a - ones) & ~a & highs) | ((b - ones) & ~b & highs);
            if (found != 0) {
                return p + std::countr_zero(found) / 8;
            }
            p += 8;
        }
    }
#endif
    for (; p != end; ++p) {
        if (*p == '\r' || *p == '\n') {
            return p;
        }
    }
    return end;
}

} // namespace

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
    if (beforeRefill_) {
        beforeRefill_();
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
        const char* const stop = data_ + size_;
        const char* end = FindLineEnd(start, stop);
        if (end != stop) {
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
        // Within `scan`, a line end leaves a line no longer than the limit.
        const char* const end = FindLineEnd(start, start + scan);
        if (end != start + scan) {
            const std::size_t length = static_cast<std::size_t>(end - start);
            if (*end == '\r') {
                if (pos_ + length + 1 == size_ && !eof_) {
                    // Whether an LF follows is in the next chunk.
                    if (Refill() || errorCode_ == 0) {
                        continue;
                    }
                    return false;
                }
                line = std::string_view(start, length);
                pos_ += length + 1;
                if (pos_ < size_ && data_[pos_] == '\n') {
                    ++pos_;
                }
            } else {
                line = std::string_view(start, length);
                pos_ += length + 1;
            }
            ++lineNumber_;
            return true;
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
