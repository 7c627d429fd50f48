#pragma once
// Names of the files a translation or conversion writes beside its input.

#include <filesystem>
#include <string>
#include <string_view>

namespace halvane {

// The path with everything after the first "." of its file name replaced by `extension`
// ("a/b.c/FILE.X.bin" -> "a/b.c/FILE.000"). A folder with a dot in its name is left
// alone; a file name without a dot gets "." and the extension.
std::filesystem::path ReplaceExtensionAfterFirstDot(const std::filesystem::path& path,
                                                    std::string_view extension);

// Extension of split part n (1, 2, ...): "001" ... "009", "010" ... "099", then the
// number itself ("100", "1000").
std::string PartExtension(int partNumber);

// "Do you really want to overwrite NAME?" with the file name alone, without its folder.
std::string OverwriteQuestion(const std::filesystem::path& path);

} // namespace halvane
