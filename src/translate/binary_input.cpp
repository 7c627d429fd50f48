/*
 * Serves raw bytes and big-endian numbers from a file through one buffer, whose unread part lies
 * between begin_ and end_. The typed readers and Skip go through ReadBytes, which calls Fill when
 * that part is too short. position_ counts the bytes consumed, not the bytes already fetched from
 * the file.
 */
#include "translate/binary_input.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/open_file.h"

namespace halvane {
namespace {
// Upper limit of the buffer, 262144 bytes. A file of 10000 bytes gets a buffer of 10001, one of
// 100 bytes gets 4096.
constexpr std::size_t kBufferSize = 1 << 18;
} // namespace

BinaryInput::~BinaryInput() {
    Close();
}

bool BinaryInput::Open(const std::filesystem::path& path, std::string& error) {
    Close();
    file_ = OpenFile(path, "rb").release();
    if (!file_) {
        error = FileErrorText("Cannot open", path, errno);
        return false;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    size_ = ec ? 0 : static_cast<std::int64_t>(size);
    // A small file gets a buffer of its size: zeroing the full buffer would cost more
    // than reading it.
    buffer_.resize(static_cast<std::size_t>(std::clamp<std::int64_t>(size_ + 1, 4096, kBufferSize)));
    begin_ = end_ = 0;
    position_ = 0;
    eof_ = false;
    return true;
}

void BinaryInput::Close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

// Needs free space behind the unread bytes: with a full buffer fread would be asked for zero bytes
// and the input would count as ended. ReadBytes therefore calls it only with fewer unread bytes
// than the buffer holds.
bool BinaryInput::Fill() {
    if (eof_ || !file_) {
        return false;
    }
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    if (got == 0) {
        eof_ = true;
        return false;
    }
    end_ += got;
    return true;
}

bool BinaryInput::AtEnd() {
    return begin_ == end_ && !Fill();
}

// A null `out` discards the bytes. A count of 600000 with a full-size buffer drains 262144 bytes
// twice, and the last 75712 then fit the normal path.
bool BinaryInput::ReadBytes(std::uint8_t* out, std::size_t count) {
    while (end_ - begin_ < count) {
        if (count > buffer_.size()) {
            // Larger than the buffer: copy what there is and read on.
            const std::size_t have = end_ - begin_;
            if (out) {
                std::memcpy(out, buffer_.data() + begin_, have);
                out += have;
            }
            begin_ = end_;
            position_ += static_cast<std::int64_t>(have);
            count -= have;
        }
        if (!Fill()) {
            // The leftover counts as consumed, so the position ends where the data ends.
            position_ += static_cast<std::int64_t>(end_ - begin_);
            begin_ = end_;
            return false;
        }
    }
    if (out) {
        std::memcpy(out, buffer_.data() + begin_, count);
    }
    begin_ += count;
    position_ += static_cast<std::int64_t>(count);
    return true;
}

bool BinaryInput::Skip(std::size_t count) {
    return ReadBytes(nullptr, count);
}

std::optional<std::uint8_t> BinaryInput::ReadU8() {
    std::uint8_t b = 0;
    if (!ReadBytes(&b, 1)) {
        return std::nullopt;
    }
    return b;
}

std::optional<std::uint16_t> BinaryInput::ReadU16() {
    std::uint8_t b[2];
    if (!ReadBytes(b, 2)) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

std::optional<std::int16_t> BinaryInput::ReadI16() {
    const auto v = ReadU16();
    if (!v) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(*v);
}

std::optional<std::int32_t> BinaryInput::ReadI32() {
    std::uint8_t b[4];
    if (!ReadBytes(b, 4)) {
        return std::nullopt;
    }
    // Widened before the shift, because a byte of 128 or more shifted by 24 as an int would reach
    // the sign bit.
    const std::uint32_t u =
        (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
    return static_cast<std::int32_t>(u);
}

std::optional<float> BinaryInput::ReadF32() {
    std::uint8_t b[4];
    if (!ReadBytes(b, 4)) {
        return std::nullopt;
    }
    const std::uint32_t u =
        (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
    return std::bit_cast<float>(u);
}

} // namespace halvane
