/*
 * Converts paths to and from UTF-8 text, independent of the system's narrow encoding, and words
 * file errors.
 */
#include "acquisition/file_io.h"

#include <cerrno>
#include <system_error>

namespace halvane {

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path PathFromText(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string FileErrorText(const char* what, const std::filesystem::path& path, int errorCode) {
    // Code 0 means no error to generic_category, so it gets its own text.
    std::string reason =
        errorCode != 0 ? std::generic_category().message(errorCode) : std::string("unknown error");
    return std::string(what) + " \"" + PathText(path) + "\": " + reason;
}

} // namespace halvane
