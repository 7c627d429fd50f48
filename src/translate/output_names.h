#pragma once
// Names of the files a translation or conversion writes beside its input.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace halvane {

// The path with everything after the first "." of its file name replaced by `extension`
// ("a/b.c/FILE.X.bin" -> "a/b.c/FILE.000"). A folder with a dot in its name is left
// alone; a file name without a dot gets "." and the extension.
std::filesystem::path ReplaceExtensionAfterFirstDot(const std::filesystem::path& path,
                                                    std::string_view extension);

// Extension of split part n (1, 2, ...): "001" ... "009", "010" ... "099", then the
// number itself ("100", "1000").
std::string PartExtension(int partNumber);

// The number of the part `path` is, when it is part 1, 2, ... of a translation whose first
// part is `firstPart` (same folder, same name before the first ".", the part's extension);
// 0 otherwise. The first part itself is not counted.
int PartNumberOf(const std::filesystem::path& path, const std::filesystem::path& firstPart);

// Numbered parts (1, 2, ...) of `firstPart` that exist, by ascending number.
std::vector<std::filesystem::path> ExistingParts(const std::filesystem::path& firstPart);

// The name a part is written under until it is complete: "FILE.001" -> "FILE.001.partial".
std::filesystem::path TemporaryPartName(const std::filesystem::path& part);

// Before the parts of a finished translation take their names, a marker beside the first
// part ("FILE.000.commit") records how many parts are renamed and whether older parts
// beyond them go. A kill between the marker and its removal is finished by the next
// translation to the same first part, so the outputs are never a mix of two runs.
std::filesystem::path CommitMarkerName(const std::filesystem::path& firstPart);
bool WriteCommitMarker(const std::filesystem::path& firstPart, int partCount, bool removeOlderParts);
// Finishes an interrupted renaming recorded by the marker (temporary parts take their
// names, older parts beyond the count go) and removes the marker; nothing without one.
void FinishInterruptedCommit(const std::filesystem::path& firstPart);

// Removes what a translation to `firstPart` cut short by a crash or a kill left under
// temporary names (first part and numbered parts). Files that cannot be removed stay.
void RemoveTemporaryParts(const std::filesystem::path& firstPart);

// "Do you really want to overwrite NAME?" with the file name alone, without its folder.
std::string OverwriteQuestion(const std::filesystem::path& path);

} // namespace halvane
