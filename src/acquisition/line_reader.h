#pragma once
// Reads a text file line by line without a copy per line: lines are views into a chunk
// buffer, which stay valid until the buffer is refilled (OnBeforeRefill says when). Lines end in LF, CR LF or
// a lone CR; a last line without an end is still a line. A line longer than the limit is cut there and its
// rest skipped, so binary garbage without line ends cannot take all the memory.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

namespace halvane {

class LineReader {
public:
    static constexpr std::size_t kDefaultMaxLineLength = 16u << 20;

    // Lines of an in-memory text (views into `text`).
    explicit LineReader(std::string_view text, std::size_t maxLineLength = kDefaultMaxLineLength);
    // Lines of an open file, which the caller keeps open and closes.
    explicit LineReader(std::FILE* file, std::size_t maxLineLength = kDefaultMaxLineLength,
                        std::size_t chunkSize = 1u << 20);

    // The next line without its line end; false at the end of the text or on a read error.
    bool Next(std::string_view& line);
    // True when the line last returned was cut at the length limit.
    bool Truncated() const { return truncated_; }
    // Number of the line last returned, from 1.
    std::int64_t LineNumber() const { return lineNumber_; }
    // Bytes consumed so far, for progress reports.
    std::uint64_t Offset() const { return base_ + pos_; }
    // Set when reading the file failed; the errno value of the failure.
    bool Failed() const { return errorCode_ != 0; }
    int ErrorCode() const { return errorCode_; }

    // The bytes read ahead of the next line, for a caller that takes several lines at
    // once: they may end inside a line, and a CR at their end may be half of a CR LF.
    // Empty while the rest of a cut line is still to be skipped.
    std::string_view Unread() const {
        return skipRest_ ? std::string_view{} : std::string_view(data_ + pos_, size_ - pos_);
    }
    // Passes over the first `bytes` of Unread(): `lines` whole lines with their line ends,
    // none of them longer than MaxLineLength().
    void Skip(std::size_t bytes, std::int64_t lines) {
        pos_ += bytes;
        lineNumber_ += lines;
        truncated_ = false;
    }
    std::size_t MaxLineLength() const { return maxLineLength_; }

    // Starts again from the first line; false when the file cannot be repositioned.
    bool Rewind();

    // Called before the memory of lines already returned is reused, so that a caller may
    // keep views of some of them until then instead of copying every line. Lines of an
    // in-memory text stay where they are.
    void OnBeforeRefill(std::function<void()> handler) { beforeRefill_ = std::move(handler); }

private:
    bool Refill();
    bool SkipRestOfLongLine();

    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    const char* data_ = nullptr;
    std::size_t size_ = 0; // bytes of data_ in the window
    std::size_t pos_ = 0;
    std::uint64_t base_ = 0; // file offset of data_[0]
    bool eof_ = false;
    bool skipRest_ = false;
    bool truncated_ = false;
    std::int64_t lineNumber_ = 0;
    int errorCode_ = 0;
    std::size_t maxLineLength_;
    std::string_view memory_;
    std::function<void()> beforeRefill_;
};

} // namespace halvane
