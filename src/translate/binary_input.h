#pragma once
// Buffered reading of a big-endian binary file. A read that finds fewer bytes than it
// needs takes what is left and fails, so the file is at its end afterwards.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halvane {

class BinaryInput {
public:
    BinaryInput() = default;
    ~BinaryInput();
    BinaryInput(const BinaryInput&) = delete;
    BinaryInput& operator=(const BinaryInput&) = delete;

    // Opens the file; on failure `error` names the file and the reason.
    bool Open(const std::filesystem::path& path, std::string& error);
    void Close();

    std::int64_t Size() const { return size_; }
    std::int64_t Position() const { return position_; }
    bool AtEnd();

    bool ReadBytes(std::uint8_t* out, std::size_t count);
    bool Skip(std::size_t count);
    std::optional<std::uint8_t> ReadU8();
    std::optional<std::uint16_t> ReadU16();
    std::optional<std::int16_t> ReadI16();
    std::optional<std::int32_t> ReadI32();
    std::optional<float> ReadF32();

private:
    bool Fill();

    std::FILE* file_ = nullptr;
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
    bool eof_ = false;
};

} // namespace halvane
