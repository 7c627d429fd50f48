#pragma once
// A text file written in pieces, each piece handed to the operating system before Write
// returns, so that what was written stays on disk if the program stops.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace halvane {

class TextOutputFile {
public:
    TextOutputFile() = default;
    ~TextOutputFile();
    TextOutputFile(const TextOutputFile&) = delete;
    TextOutputFile& operator=(const TextOutputFile&) = delete;

    // Creates the file, replacing one of the same name.
    bool Create(const std::filesystem::path& path);
    bool Write(std::string_view text);
    bool Close();
    bool IsOpen() const { return file_ != nullptr; }
    // The file name and the operating system's reason for the last failure.
    const std::string& Error() const { return error_; }

private:
    void SetError(const char* what);

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    std::string error_;
};

} // namespace halvane
