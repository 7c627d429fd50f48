/*
 * Holds the checks and texts of the translation dialogs: it parses the lines per part and the
 * start time, and words size estimates and progress.
 */
#include "app/translate_dialog_rules.h"

#include "core/number_format.h"

namespace halvane::app {

std::optional<int> ParseSpreadsheetLines(std::string_view text) {
    long long value = 0;
    int digits = 0;
    for (const char ch : text) {
        if (ch == ' ') {
            continue;
        }
        // Digits are counted before the value grows, which bounds it ahead of the range check.
        // Leading zeros count too, and a sign is rejected.
        if (ch < '0' || ch > '9' || ++digits > kSpreadsheetLinesLimit.MostDigits()) {
            return std::nullopt;
        }
        // Spaces are skipped wherever they stand, so "1 000" reads as 1000.
        value = value * 10 + (ch - '0');
    }
    if (digits == 0 || !kSpreadsheetLinesLimit.Admits(value)) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

FileSizePanels ComputeFileSizePanels(const FileSizeEstimate& estimate, int lines) {
    FileSizePanels panels;
    panels.totalFileSize = std::to_string(estimate.TotalBytes());
    panels.fileSizeBytes = std::to_string(estimate.SplitFileBytes(lines));
    // Without a time span the field keeps its initial value.
    if (const auto span = estimate.SpanSeconds(lines)) {
        panels.timeSeconds = FormatGeneral(*span);
    }
    return panels;
}

StartTimeCheck CheckStartTimeText(std::string_view text) {
    StartTimeCheck check;
    check.value = ParseDateTime(text);
    if (!check.value) {
        check.message =
            "'" + std::string(text) + "' is not a valid date and time.\nEnter it as dd/MM/yyyy HH:mm:ss.";
    }
    return check;
}

int ProgressPercent(std::int64_t done, std::int64_t total) {
    if (total <= 0 || done <= 0) {
        return 0;
    }
    if (done >= total) {
        return 100;
    }
    // Rounds down, so 999 of 1000 gives 99 and 100 appears only once everything is done. The cases
    // above keep out a zero total and negative counts.
    return static_cast<int>(done * 100 / total);
}

std::string TranslationProgressText(int ordinal, int count, std::string_view fileName, std::int64_t records,
                                    std::int64_t bytesRead, std::int64_t bytesTotal) {
    // With 400 of 1000 bytes read this gives, for example, "Translating 2 of 5, a.bin: 1 record,
    // 40%".
    return "Translating " + std::to_string(ordinal) + " of " + std::to_string(count) + ", " +
           std::string(fileName) + ": " + std::to_string(records) +
           (records == 1 ? " record, " : " records, ") +
           std::to_string(ProgressPercent(bytesRead, bytesTotal)) + "%";
}

} // namespace halvane::app
