#pragma once
// Writes the data lines of a translation into numbered parts of a chosen number of lines,
// each part starting with its own copy of the text header.
//
// A translation can be run again from its binary and HDR files, so its lines are written
// in large blocks rather than one by one. Every part is written under a temporary name
// and keeps it until the translation ends: Commit then gives the parts their names,
// replacing the files of an earlier translation; Discard (or destruction without Commit)
// removes them. A translation stopped by a crash or a kill therefore leaves the earlier
// outputs as they were, beside temporary files that the next translation of the same
// name removes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "translate/text_output_file.h"

namespace halvane {

class PartWriter {
public:
    // `firstPart` is the translated file ("...000"); `inputs` are never replaced or removed.
    explicit PartWriter(std::filesystem::path firstPart, std::vector<std::filesystem::path> inputs = {});
    ~PartWriter();
    PartWriter(const PartWriter&) = delete;
    PartWriter& operator=(const PartWriter&) = delete;

    // Creates the first part under its temporary name without writing anything.
    bool CreateFirst();
    // Lines per part; below 1 the translation is never split.
    void SetLinesPerFile(int lines) { linesPerFile_ = lines; }
    // Writes the header into the first part and keeps it for the top of every later part.
    bool WriteHeader(std::string header);
    // Writes one complete data line and counts it. The next part is started only when a
    // line follows a full part.
    bool WriteLine(std::string_view line);

    // Writes out what is buffered, closes the part and gives every part its name, in
    // order, replacing a file of that name. After a failed write the part it went to is
    // dropped and only the parts finished before it are kept. With `removeOlderParts`, numbered parts of an
    // earlier translation beyond the last part written are removed afterwards.
    bool Commit(bool removeOlderParts);
    // Closes the part being written and removes every temporary part; Parts() is then empty.
    void Discard();

    // The parts' names, the first part first: those started, and after Commit those that
    // took their names.
    const std::vector<std::filesystem::path>& Parts() const { return parts_; }
    std::int64_t LinesWritten() const { return total_; }
    const std::string& Error() const { return error_; }

private:
    // Gives the temporary parts their names and removes older parts beyond them.
    bool RenameParts(bool removeOlderParts);
    bool StartPart(const std::filesystem::path& part);
    bool StartNextPart();
    bool WriteOut();
    bool ClosePart();
    bool IsInput(const std::filesystem::path& path) const;

    std::filesystem::path firstPart_;
    std::vector<std::filesystem::path> inputs_;
    std::string header_;
    int linesPerFile_ = 0;
    TextOutputFile file_;
    std::string buffer_;
    std::vector<std::filesystem::path> parts_;
    int partNumber_ = 1;
    int linesInPart_ = 0;
    bool partFull_ = false;
    bool finished_ = false;
    bool writeFailed_ = false;
    std::int64_t total_ = 0;
    std::string error_;
};

} // namespace halvane
