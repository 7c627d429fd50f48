#include "translate/text_output_file.h"

#include <cerrno>
#include <system_error>

namespace halvane {

TextOutputFile::~TextOutputFile() {
    Close();
}

void TextOutputFile::SetError(const char* what) {
    error_ = std::string(what) + " " + path_.string() + ": " + std::generic_category().message(errno);
}

bool TextOutputFile::Create(const std::filesystem::path& path) {
    Close();
    path_ = path;
    error_.clear();
#ifdef _WIN32
    file_ = _wfopen(path.c_str(), L"wb");
#else
    file_ = std::fopen(path.c_str(), "wb");
#endif
    if (!file_) {
        SetError("Cannot create");
        return false;
    }
    return true;
}

bool TextOutputFile::Write(std::string_view text) {
    if (!file_) {
        return false;
    }
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
        SetError("Cannot write");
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
        SetError("Cannot close");
    }
    return ok;
}

} // namespace halvane
