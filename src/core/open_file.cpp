#include "core/open_file.h"

#include <cerrno>
#include <string>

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

} // namespace halvane
