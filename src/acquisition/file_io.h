#pragma once
// Opening files by a path that may hold any characters, and error texts that name the
// file and the operating system's reason.

#include <filesystem>
#include <string>

#include "core/open_file.h"

namespace halvane {

// The path as UTF-8 text, for messages and file headers.
std::string PathText(const std::filesystem::path& path);

// A path from UTF-8 text (as PathText gives it).
std::filesystem::path PathFromText(const std::string& text);

// "<what> "<path>": <reason>", with the reason of an errno value.
std::string FileErrorText(const char* what, const std::filesystem::path& path, int errorCode);

} // namespace halvane
