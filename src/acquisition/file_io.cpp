#include "acquisition/file_io.h"

#include <cerrno>
#include <system_error>

namespace halvane {

UniqueFile OpenFile(const std::filesystem::path& path, const char* mode) {
    errno = 0;
#ifdef _WIN32
    std::wstring wideMode;
    for (const char* c = mode; *c; ++c) {
        wideMode += static_cast<wchar_t>(*c);
    }
    return UniqueFile(_wfopen(path.c_str(), wideMode.c_str()));
#else
    return UniqueFile(std::fopen(path.c_str(), mode));
#endif
}

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path PathFromText(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string FileErrorText(const char* what, const std::filesystem::path& path, int errorCode) {
    std::string reason =
        errorCode != 0 ? std::generic_category().message(errorCode) : std::string("unknown error");
    return std::string(what) + " \"" + PathText(path) + "\": " + reason;
}

} // namespace halvane
