#pragma once
// Writes the data lines of a translation into numbered parts of a chosen number of lines,
// each part starting with its own copy of the text header.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "translate/text_output_file.h"

namespace halvane {

class PartWriter {
public:
    // `firstPart` is the translated file ("...000").
    explicit PartWriter(std::filesystem::path firstPart);

    // Creates the first part (replacing a file of that name) without writing anything.
    bool CreateFirst();
    // Lines per part; below 1 the translation is never split.
    void SetLinesPerFile(int lines) { linesPerFile_ = lines; }
    // Writes the header into the first part and keeps it for the top of every later part.
    bool WriteHeader(std::string header);
    // Writes one complete data line and counts it. The next part is started only when a
    // line follows a full part; a file of that name is replaced without asking.
    bool WriteLine(std::string_view line);
    bool Close();

    const std::vector<std::filesystem::path>& Parts() const { return parts_; }
    std::int64_t LinesWritten() const { return total_; }
    const std::string& Error() const { return error_; }

private:
    bool StartNextPart();
    bool WriteKeptHeader();

    std::filesystem::path firstPart_;
    std::string header_;
    int linesPerFile_ = 0;
    TextOutputFile file_;
    std::vector<std::filesystem::path> parts_;
    int partNumber_ = 1;
    int linesInPart_ = 0;
    bool partFull_ = false;
    std::int64_t total_ = 0;
    std::string error_;
};

} // namespace halvane
