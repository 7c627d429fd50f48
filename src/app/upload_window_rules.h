#pragma once
// The rules of the upload window and its "Protocol Status" window apart from their
// widgets: the site information of the focused row, the memory panels, which rows an
// upload takes, and the transfer figures (bytes, rate, elapsed and estimated time left).

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "transfer/memory_upload.h"

namespace halvane::app {

// "Site Information" of the focused row; empty when no row has the focus.
std::string SiteInformationText(const std::vector<UploadListRow>& rows, std::optional<int> focused);

// "Memory Free" / "Memory Fitted": the figure as a decimal integer.
std::string MemoryPanelText(std::int64_t bytes);

// The "File Prefix" edit keeps at most 20 characters (UTF-8 text).
std::string LimitFilePrefix(std::string text);

// The rows an upload takes: the selected ones that exist, in list order.
std::set<int> RowsToUpload(const std::vector<UploadListRow>& rows, const std::vector<int>& selected);

struct TransferFigures {
    std::string received;  // bytes received
    std::string total;     // bytes of the file; "Unknown" until the sender says
    std::string rate;      // bytes per second, "0" until a second has passed
    std::string elapsed;   // "m:ss" (or "h:mm:ss")
    std::string remaining; // estimated time left, "Unknown" without a rate or a total
};

TransferFigures ComputeTransferFigures(std::uint64_t received, std::optional<std::uint64_t> total,
                                       std::int64_t elapsedMs);

// "m:ss" below an hour, "h:mm:ss" from then on.
std::string DurationText(std::int64_t seconds);

} // namespace halvane::app
