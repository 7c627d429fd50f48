#pragma once
// The instrument's logger memory: named files with their site text, start time and
// bytes, in the order they were logged.

#include "core/date_time.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvane::sim {

struct LoggedFile {
    std::string name;
    std::string site;
    DateTime start = 0.0;
    std::string content;
};

class LoggerMemory {
public:
    explicit LoggerMemory(std::int64_t totalBytes) : total_(totalBytes) {}

    std::int64_t TotalBytes() const { return total_; }
    std::int64_t UsedBytes() const;
    const std::vector<LoggedFile>& Files() const { return files_; }
    bool Empty() const { return files_.empty(); }

    // False (and nothing stored) when the file does not fit.
    bool Add(LoggedFile file);
    void Erase() { files_.clear(); }
    // 1-based position in the table; nullptr when out of range.
    const LoggedFile* AtPosition(long long position) const;
    const LoggedFile* Find(std::string_view name) const;

    // For awkward file tables in tests: a new name, or no content, for the file at
    // `position` (1-based). False when there is no such file.
    bool Rename(long long position, std::string name);
    bool DropContent(long long position);

private:
    std::int64_t total_;
    std::vector<LoggedFile> files_;
};

} // namespace halvane::sim
