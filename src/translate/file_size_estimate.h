#pragma once
// The estimate a translation shows before it starts: how large the translated text will
// be and, for a chosen number of spreadsheet lines per part, how large each part is and
// how much time it spans ("Select File Size").

#include <cstdint>
#include <optional>
#include <vector>

namespace halvane {

struct FileSizeEstimateInput {
    std::int64_t binaryFileSize = 0;
    unsigned sampleMode = 2;
    unsigned averageMode = 0;
    bool sdOutput = false;
    double sampleRate = 0;
    unsigned sampleInterval = 0;
    unsigned samplePeriod = 0;
    // Calibration type of each channel, in channel order.
    std::vector<long long> calTypes;
};

class FileSizeEstimate {
public:
    explicit FileSizeEstimate(const FileSizeEstimateInput& input);

    // Bytes of one record as the estimate counts them; 0 when no channel has bytes.
    std::int64_t RecordBytes() const { return recordBytes_; }
    std::int64_t RecordCount() const { return records_; }
    // Estimated length of one translated line.
    std::int64_t LineBytes() const { return lineBytes_; }
    // "Total File Size": estimated bytes of the whole translation.
    std::int64_t TotalBytes() const { return totalBytes_; }
    // "File Size, Bytes" for `lines` spreadsheet lines.
    std::int64_t SplitFileBytes(int lines) const { return static_cast<std::int64_t>(lines) * lineBytes_; }
    // "Time, Seconds" for `lines` spreadsheet lines; nullopt leaves the panel unchanged
    // (modes without a regular time step, or a rate or period of zero).
    std::optional<double> SpanSeconds(int lines) const;

private:
    FileSizeEstimateInput input_;
    std::int64_t recordBytes_ = 0;
    std::int64_t records_ = 0;
    std::int64_t lineBytes_ = 0;
    std::int64_t totalBytes_ = 0;
};

} // namespace halvane
