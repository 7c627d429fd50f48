/*
 * Turns list rows, byte counts and times into the row sets and texts the upload windows show,
 * without touching any state. Input that is missing or out of range ends in an empty text, a
 * dropped row, a zero or "Unknown" instead of an error. ComputeTransferFigures works out the rate
 * first, because the time left depends on it, and formats both times through DurationText.
 */
#include "app/upload_window_rules.h"

#include <cstdio>

#include "transfer/upload_names.h"

namespace halvane::app {

std::string SiteInformationText(const std::vector<UploadListRow>& rows, std::optional<int> focused) {
    if (!focused || *focused < 0 || *focused >= static_cast<int>(rows.size())) {
        return {};
    }
    return rows[static_cast<std::size_t>(*focused)].site;
}

std::string MemoryPanelText(std::int64_t bytes) {
    return std::to_string(bytes);
}

std::string LimitFilePrefix(std::string text) {
    // Characters, not bytes: a UTF-8 character is never cut in two.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue a character, so only the others are counted; the
        // text is cut just before the first character beyond the limit.
        if ((byte & 0xC0) != 0x80 && ++characters > kMaxFilePrefixLength) {
            text.resize(i);
            break;
        }
    }
    return text;
}

std::set<int> RowsToUpload(const std::vector<UploadListRow>& rows, const std::vector<int>& selected) {
    std::set<int> taken;
    for (const int row : selected) {
        if (row >= 0 && row < static_cast<int>(rows.size())) {
            taken.insert(row);
        }
    }
    return taken;
}

std::string DurationText(std::int64_t seconds) {
    if (seconds < 0) {
        seconds = 0;
    }
    char text[32];
    // 3599 seconds give "59:59" and 3600 give "1:00:00".
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    }
    return text;
}

TransferFigures ComputeTransferFigures(std::uint64_t received, std::optional<std::uint64_t> total,
                                       std::int64_t elapsedMs) {
    TransferFigures f;
    f.received = std::to_string(received);
    f.total = total ? std::to_string(*total) : "Unknown";
    // The average over the whole transfer: 5000 bytes in 2500 ms give 2000. The one-second floor
    // also keeps zero and negative times out of the division.
    const std::uint64_t rate =
        elapsedMs >= 1000 ? received * 1000 / static_cast<std::uint64_t>(elapsedMs) : 0;
    f.rate = std::to_string(rate);
    f.elapsed = DurationText(elapsedMs / 1000);
    if (total && rate > 0) {
        // The counts are unsigned, so a file that outgrows its announced total must count as 0
        // left; the subtraction would wrap to a huge number.
        const std::uint64_t left = *total > received ? *total - received : 0;
        // Rounds up, so 2500 bytes left at 1000 per second show "0:03" and the time reaches zero
        // only when nothing is left.
        f.remaining = DurationText(static_cast<std::int64_t>((left + rate - 1) / rate));
    } else {
        f.remaining = "Unknown";
    }
    return f;
}

} // namespace halvane::app
