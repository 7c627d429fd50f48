#pragma once
// A text file written in pieces, each piece handed to the operating system before Write
// returns, so that what was written stays on disk if the program stops. Nothing is
// forced to the disk itself (no sync): that would cost far more than the guarantee needs.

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

    // Creates the file, replacing one of the same name. Messages name it `shownName` when
    // that is given (a file written under a temporary name).
    bool Create(const std::filesystem::path& path, const std::filesystem::path& shownName = {});
    bool Write(std::string_view text);
    bool Close();
    bool IsOpen() const;
    // The file name and the operating system's reason for the last failure.
    const std::string& Error() const { return error_; }

private:
    void SetError(const char* what, int error);

#ifdef _WIN32
    std::FILE* file_ = nullptr;
#else
    int fd_ = -1;
#endif
    std::filesystem::path path_;
    std::filesystem::path shownName_;
    std::string error_;
};

} // namespace halvane
