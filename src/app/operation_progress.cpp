/*
 * Turns the link state into one line of progress by taking the first case that fits: a
 * configuration read, writing, the baud search, and waking as the fallback. Writing and waking
 * leave the total at 0, since their steps are not counted.
 */
#include "app/operation_progress.h"

#include <algorithm>

#include "protocol/link_operations.h"
#include "protocol/protocol_engine.h"

namespace halvane::app {

OperationProgress DescribeProgress(const TLinkState& link, bool compactFamily, bool searchingBaud,
                                   const std::string& lastStatus) {
    OperationProgress progress;
    // With "Getting File Table" as status the text ends in ": Getting File Table"; without a
    // status there is no colon.
    const auto withStatus = [&lastStatus](std::string text) {
        return lastStatus.empty() ? text : text + ": " + lastStatus;
    };
    const int rates = static_cast<int>(kBaudSearchRates.size());
    if (const auto read = ReadProgressOf(link, FamilyFromCompact(compactFamily))) {
        progress.total = read->total;
        progress.done = read->done;
        progress.text = withStatus("Reading the configuration, step " + std::to_string(progress.done) +
                                   " of " + std::to_string(progress.total));
    } else if (link.Phase == LinkPhase::Writing) {
        progress.text = withStatus("Writing the settings to the instrument");
    } else if (searchingBaud && link.InterruptAcknowledged == 0 && link.BaudSearchIndex >= 1 &&
               link.BaudSearchIndex <= rates) {
        // The index counts from 1: 2 shows the rate at position 1 as "2 of 7". The range test
        // above keeps the lookup inside the table.
        progress.total = rates;
        progress.done = link.BaudSearchIndex;
        progress.text = "Looking for the instrument's baud rate: trying " +
                        std::to_string(kBaudSearchRates[static_cast<std::size_t>(link.BaudSearchIndex - 1)]) +
                        " (" + std::to_string(progress.done) + " of " + std::to_string(rates) + ")";
    } else {
        progress.text = withStatus("Waking the instrument");
    }
    return progress;
}

} // namespace halvane::app
