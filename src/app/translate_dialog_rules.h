#pragma once
// What the translation's dialogs compute and refuse, apart from their widgets: the
// "Select File Size" panels, the "Set Date / Time" text check and the progress text a
// running translation shows in status panel 0.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/field_limits.h"
#include "core/date_time.h"
#include "translate/file_size_estimate.h"

namespace halvane::app {

// The number in the masked "Spreadsheet lines" edit (digits, blanks where the mask is
// not filled); nullopt for no number or a number outside kSpreadsheetLinesLimit (refused
// with SpreadsheetLinesRefusal()).
std::optional<int> ParseSpreadsheetLines(std::string_view text);

struct FileSizePanels {
    std::string totalFileSize; // "Total File Size"
    std::string fileSizeBytes; // "File Size, Bytes"
    // "Time, Seconds"; nullopt leaves the panel as it was.
    std::optional<std::string> timeSeconds;
};

FileSizePanels ComputeFileSizePanels(const FileSizeEstimate& estimate, int lines);

struct StartTimeCheck {
    std::optional<DateTime> value;
    std::string message; // why the text was refused
};

// The "Set Date / Time" edit: a day-first date and a time ("dd/MM/yyyy HH:mm:ss").
StartTimeCheck CheckStartTimeText(std::string_view text);

// Whole percent of `done` in `total` (0 when the total is unknown), at most 100.
int ProgressPercent(std::int64_t done, std::int64_t total);

// Status panel 0 while a file is translated: "Translating 2 of 3, NAME: 512 records, 40%".
std::string TranslationProgressText(int ordinal, int count, std::string_view fileName, std::int64_t records,
                                    std::int64_t bytesRead, std::int64_t bytesTotal);

} // namespace halvane::app
