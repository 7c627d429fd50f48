#pragma once
// What the recorder needs of its open file beyond writing: cutting a line that was only
// half written back off, noticing that the file was removed while it was open, and
// saving what the open file still holds under a new name.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace halvane {

// Cuts the open file back to its first `size` bytes; false (errno set) when it cannot.
bool TruncateOpenFile(std::FILE* file, std::uint64_t size);

// The file is no longer in any folder: it, or the folder holding it, was removed while
// it was open. What was written lives on only as long as the file stays open.
bool OpenFileWasRemoved(std::FILE* file);

struct RescueResult {
    std::filesystem::path Path; // empty when nothing could be saved
    std::string Error;          // why not, naming the file and the reason
};

// Copies the first `size` bytes of the open `file` (opened for reading too) into a new
// file in `folder` named "RESCUE_" + `name` ("RESCUE_2_" + `name` ... when taken),
// creating the folder when it is missing. An existing file is never replaced.
RescueResult RescueOpenFile(std::FILE* file, std::uint64_t size, const std::filesystem::path& folder,
                            const std::string& name);

} // namespace halvane
