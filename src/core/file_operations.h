#pragma once
// The file-system behaviours that differ between Windows and POSIX, in one place: replacing
// a file atomically and durably, flushing to the disk, comparing file names as the file
// system does, reading the environment as UTF-8 text and binary standard output.
// Every writer that replaces a file goes through MoveIntoPlace (not "ReplaceFile": a
// Windows header macro).

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace halvane {

// Flushes the stream and the operating system's buffers to the disk (fflush, then fsync
// or _commit); false with errno set when either fails.
bool FlushToDisk(std::FILE* file);

// Writes `bytes` into `path` (created or emptied) and flushes it to the disk.
std::error_code WriteFileToDisk(const std::filesystem::path& path, std::string_view bytes);

// Puts `from` in the place of `to` in one step, `to` replaced if it exists: a reader sees
// the old file or the new one, never a mix or no file. Both must be in the same folder and
// `from` already flushed. POSIX: rename, then the folder is flushed. Windows: MoveFileExW
// with replace and write-through (never a copy and delete), retried for about a second
// while another program holds `to` open without delete sharing. On failure both files are
// left as they were.
std::error_code MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether two file names (not paths) name the same file in one folder: case-insensitive on
// Windows, exact elsewhere. UTF-8 text.
bool SameFileName(std::string_view a, std::string_view b);

// An environment variable as UTF-8 text (read as wide characters on Windows, so no
// character outside the code page is lost); nullopt when it is not set.
std::optional<std::string> EnvironmentText(const char* name);

// Standard output without the CR LF translation of Windows' text mode, so files written
// to it are byte-identical on every platform. Does nothing elsewhere.
void UseBinaryStandardOutput();

} // namespace halvane
