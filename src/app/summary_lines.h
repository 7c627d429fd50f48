#pragma once
// What the "Communications Established!" page shows for the configuration just read: its
// lines in page order with their texts and visibility, and the state of the buttons whose
// availability depends on the instrument. Plain rules, no widgets.

#include <string>
#include <vector>

#include "core/instrument_config.h"

namespace halvane::app {

struct SummaryLine {
    std::string Name; // "instrument", "link", "rate", ... (the page's object names)
    std::string Text;
    bool Visible = true;
};

struct SummaryView {
    std::vector<SummaryLine> Lines;
    bool UploadEnabled = true;
    bool ChangeBaudEnabled = true;
    bool ChangeBaudVisible = true;

    // The line of that name (a default line when there is none).
    SummaryLine Line(const std::string& name) const;
};

// `pressureIndex`: the store's PressureIndex (30 or more: no pressure channel);
// `readingsVerified`: the read asked its readings twice alike ("Verify readings").
SummaryView BuildSummaryView(const TInstrumentConfig& config, int pressureIndex, char thousandSeparator = ',',
                             bool readingsVerified = false);

// "Memory Free : ..." for either family.
std::string MemoryLineText(const TInstrumentConfig& config, char thousandSeparator = ',');

// The stored pressure tare as the pages show it: the instrument's reply keeps a ";" after
// the number ("0.000;"); shown as the number with its unit ("0.000 dBar"). Text that is no
// number is shown as it came.
std::string TareValueText(const std::string& tare);

// The text of the "Instrument Error!" page: the texts of the set bits in bit order.
std::string InstrumentErrorLabel(std::int32_t errors);

} // namespace halvane::app
