#pragma once
// Names of the files written beside another one: temporaries a file is written under
// until it is whole, markers, and kept partial files. They are the file's own name with a
// suffix, except where that would pass the longest name the file systems allow: then the
// name is shortened (never the final file's) and a short check code of the whole name
// keeps two long names apart. The result depends only on the file's name, so the next
// run of the same operation finds what an interrupted one left.

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace halvane {

// The longest file name, in bytes of its UTF-8 text: 255 bytes on Linux and macOS; 255
// UTF-16 units on Windows, which are never more than the UTF-8 bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// `file` with `suffix` (".part", ".tmp", ...) added to its name, in the same folder;
// shortened to fit as said above. `suffix` must be shorter than 32 bytes.
std::filesystem::path NameBeside(const std::filesystem::path& file, std::string_view suffix);

} // namespace halvane
