#pragma once
// Turns the records of a logged binary file into data lines: raw values scaled to
// engineering units, the pressure tare and the user calibration applied, the derived
// channels added, each line with its date and time.

#include <cstdint>
#include <string>
#include <vector>

#include "core/channel_store.h"
#include "core/instrument_config.h"
#include "core/ui.h"
#include "translate/binary_input.h"
#include "translate/logged_header_reader.h"

namespace halvane {

class PartWriter;
class TranslateQuestions;

// "dd/MM/yyyy HH:mm:ss.zzz" of a time in milliseconds since 30 December 1899. The time
// is written at midnight too, so every line has a date and a time field.
class RecordTimeText {
public:
    void Append(std::int64_t ms, std::string& out);

private:
    std::int64_t cachedDay_ = INT64_MIN;
    std::string cachedDate_;
};

// Appends the text of one channel value from its raw number to `out`: "0.000" for no
// data, otherwise (raw - offset) / gain, minus the tare on the pressure channel, through
// the user calibration when it applies; each step formatted with 7 significant digits
// and 3 decimals and the next step working on the number that text reads back as. False
// when the value cannot be converted (a zero gain, a number that is not finite).
bool AppendChannelValue(const LoggedChannel& channel, double raw, bool isPressure, double tare,
                        std::string& out);

enum class RecordStatus { Written, EndOfFile, Aborted, Failed };

struct RecordLoopContext {
    StatusSink& status;
    TranslateQuestions& questions;
    const StopToken& stop; // the operator's stop, looked at before each record
};

struct RecordLoopResult {
    RecordStatus status = RecordStatus::EndOfFile;
    std::int64_t records = 0;
    // The last record was cut short by the end of the file and not written.
    bool cutShort = false;
    std::string message;
};

class RecordTranslator {
public:
    // `store` holds the channels of this file (measured, then calculated) and receives
    // each record's values in its staging row.
    RecordTranslator(const LoggedFileHeader& header, ChannelStore& store, const TInstrumentConfig& config,
                     RecordLoopContext& context, BinaryInput& binary, PartWriter& writer);

    // Reads records until the end of the file, an abort or a failure.
    RecordLoopResult Run();

private:
    RecordStatus TranslateRecord(const std::string* tripStamp);
    bool AbortRequested() const { return ctx_.stop.Requested(); }

    const LoggedFileHeader& header_;
    ChannelStore& store_;
    const TInstrumentConfig& config_;
    RecordLoopContext& ctx_;
    BinaryInput& in_;
    PartWriter& writer_;

    std::int64_t recordMs_ = 0;
    std::int64_t stepMs_ = 0;
    bool haveRate_ = false;
    double tare_ = 0;
    bool sd_ = false;
    std::string line_;
    std::string tripStamp_;
    RecordTimeText timeText_;
    RecordLoopResult result_;
    std::vector<int> derivedSlots_;
};

} // namespace halvane
