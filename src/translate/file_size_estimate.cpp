/*
 * Predicts the size of a translated text from the size of the binary file and its channel setup.
 * The constructor works in dependent steps, from record size to record count to line length to
 * total, and the accessors return the stored results.
 */
#include "translate/file_size_estimate.h"

#include "translate/logged_file_format.h"

namespace halvane {
namespace {
// The estimate's own constants: the header it assumes and the text of a header.
constexpr std::int64_t kAssumedHeaderBytes = 424;
constexpr std::int64_t kHeaderTextPerChannel = 192;
constexpr std::int64_t kHeaderTextFixed = 673;
constexpr std::int64_t kLineFixed = 24;
constexpr std::int64_t kLinePerChannel = 7;
constexpr std::int64_t kLinePerSd = 6;
} // namespace

FileSizeEstimate::FileSizeEstimate(const FileSizeEstimateInput& input) : input_(input) {
    const auto channels = static_cast<std::int64_t>(input.calTypes.size());
    recordBytes_ = input.sampleMode == static_cast<unsigned>(SampleMode::Trip) ? 8 : 0;
    for (long long type : input.calTypes) {
        recordBytes_ += ValueBytesForCalType(type);
    }
    if (input.sdOutput) {
        recordBytes_ += 4 * channels;
    }
    // Prevents a division by zero and a negative count; a partial last record is dropped. Two
    // channels of type 2 in Cont mode without SD make 8 bytes, so 8424 file bytes give 1000
    // records.
    if (recordBytes_ > 0 && input.binaryFileSize > kAssumedHeaderBytes) {
        records_ = (input.binaryFileSize - kAssumedHeaderBytes) / recordBytes_;
    }
    lineBytes_ = kLineFixed + kLinePerChannel * channels + (input.sdOutput ? kLinePerSd * channels : 0);
    totalBytes_ = records_ * lineBytes_ + channels * kHeaderTextPerChannel + kHeaderTextFixed;
}

std::optional<double> FileSizeEstimate::SpanSeconds(int lines) const {
    if (input_.sampleMode == static_cast<unsigned>(SampleMode::Cont)) {
        if (input_.sampleRate == 0) {
            return std::nullopt;
        }
        return lines / input_.sampleRate;
    }
    if (input_.sampleMode == static_cast<unsigned>(SampleMode::Burst)) {
        if (input_.averageMode == static_cast<unsigned>(AverageMode::Fixed)) {
            return static_cast<double>(lines) * input_.sampleInterval;
        }
        if (input_.samplePeriod == 0) {
            return std::nullopt;
        }
        // The integer division counts complete bursts only: 25 lines with a period of 10 and an
        // interval of 60 give 2 * 60 = 120 seconds.
        return static_cast<double>(lines / static_cast<std::int64_t>(input_.samplePeriod)) *
               input_.sampleInterval;
    }
    return std::nullopt;
}

} // namespace halvane
