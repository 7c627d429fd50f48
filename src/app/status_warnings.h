#pragma once
// The warnings the engines show in status panel 0 while they read, translate or convert
// ("Calculation Error", "Invalid Data Format"), as values a front end can count and
// phrase without matching texts.

#include <array>
#include <optional>
#include <string_view>

#include "acquisition/data_file_reader.h"
#include "core/ui.h"

namespace halvane::app {

enum class StatusWarning { CalculationError, InvalidDataFormat };

inline constexpr std::array<StatusWarning, 2> kStatusWarnings{StatusWarning::CalculationError,
                                                              StatusWarning::InvalidDataFormat};

// "Calculation Error", "Invalid Data Format".
const char* StatusWarningText(StatusWarning warning);
// The warning a status text shows; nullopt for any other text.
std::optional<StatusWarning> StatusWarningOf(std::string_view statusText);
// The warning status panel 0 shows for a problem found in a data file.
StatusWarning StatusWarningOf(DataFileIssue issue);

// How often each warning was shown.
class WarningCounts {
public:
    void Add(StatusWarning warning, int times = 1) { counts_[Index(warning)] += times; }
    int Of(StatusWarning warning) const { return counts_[Index(warning)]; }
    bool Any() const { return counts_[0] + counts_[1] > 0; }
    bool operator==(const WarningCounts&) const = default;

private:
    static std::size_t Index(StatusWarning warning) { return static_cast<std::size_t>(warning); }
    std::array<int, 2> counts_{};
};

// The warnings of every problem a data file reading found.
WarningCounts CountWarnings(const DataFileResult& result);

// Passes every status text on and counts the warnings shown in panel 0.
class WarningCountingStatus final : public StatusSink {
public:
    explicit WarningCountingStatus(StatusSink& next) : next_(next) {}
    void SetStatus(int panel, const std::string& text) override;

    const WarningCounts& Counts() const { return counts_; }
    // The counts so far, starting again from nothing.
    WarningCounts Take();

private:
    StatusSink& next_;
    WarningCounts counts_;
};

} // namespace halvane::app
