/*
 * Keeps the logged files in a vector in the order they were added and sums their contents whenever
 * the used space is asked for, so no running total has to be kept in step. Positions count from 1
 * and are checked through AtPosition before the vector is indexed with one less.
 */
#include "sim/logger_memory.h"

namespace halvane::sim {

std::int64_t LoggerMemory::UsedBytes() const {
    std::int64_t used = 0;
    for (const auto& f : files_) {
        used += static_cast<std::int64_t>(f.content.size());
    }
    return used;
}

// Only content bytes count against the total, not names or site text. A file that exactly fills
// the remaining space is accepted.
bool LoggerMemory::Add(LoggedFile file) {
    if (UsedBytes() + static_cast<std::int64_t>(file.content.size()) > total_) {
        return false;
    }
    files_.push_back(std::move(file));
    return true;
}

const LoggedFile* LoggerMemory::AtPosition(long long position) const {
    if (position < 1 || position > static_cast<long long>(files_.size())) {
        return nullptr;
    }
    return &files_[static_cast<std::size_t>(position - 1)];
}

const LoggedFile* LoggerMemory::Find(std::string_view name) const {
    for (const auto& f : files_) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

bool LoggerMemory::Rename(long long position, std::string name) {
    if (AtPosition(position) == nullptr) {
        return false;
    }
    files_[static_cast<std::size_t>(position - 1)].name = std::move(name);
    return true;
}

bool LoggerMemory::DropContent(long long position) {
    if (AtPosition(position) == nullptr) {
        return false;
    }
    files_[static_cast<std::size_t>(position - 1)].content.clear();
    return true;
}

} // namespace halvane::sim
