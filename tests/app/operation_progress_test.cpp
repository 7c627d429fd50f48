// What a waiting page says it is doing, from the link state.
#include "app/operation_progress.h"

#include <gtest/gtest.h>

namespace halvane::app {
namespace {

// The counts are compared along with the text: done and total carry a fraction only where the
// length is known, and both stay 0 while writing or waking. The status is joined on after a colon,
// and an empty one leaves no colon behind, as in the compact reading row.
TEST(OperationProgress, SaysTheStepAndHowFarAlongWhereTheStepsAreKnown) {
    const struct {
        LinkPhase phase;
        int exchangeStep;
        int baudSearchIndex;
        int acknowledged;
        // Selects the length of the reading exchange: step 3 is counted against 26 when set, step
        // 40 against 41 when not.
        bool compact;
        bool searching;
        const char* status;
        const char* text;
        int done;
        int total;
    } cases[] = {
        {LinkPhase::Reading, 40, kInitialBaudSearchIndex, 1, false, false, "Getting File Table",
         "Reading the configuration, step 40 of 41: Getting File Table", 40, 41},
        {LinkPhase::Reading, 3, kInitialBaudSearchIndex, 1, true, false, "",
         "Reading the configuration, step 3 of 26", 3, 26},
        {LinkPhase::Writing, 41, kInitialBaudSearchIndex, 1, false, false, "Setting Clock",
         "Writing the settings to the instrument: Setting Clock", 0, 0},
        // "Dont Know": the rate being tried, counted through the seven.
        {LinkPhase::Idle, 0, 2, 0, false, true, "",
         "Looking for the instrument's baud rate: trying 57600 (2 of 7)", 2, 7},
        {LinkPhase::Idle, 0, 7, 0, false, true, "",
         "Looking for the instrument's baud rate: trying 2400 (7 of 7)", 7, 7},
        // Found: the search is over, whatever the index says.
        {LinkPhase::Idle, 0, 5, 1, false, true, "Interrupt OK", "Waking the instrument: Interrupt OK", 0, 0},
        {LinkPhase::Idle, 0, kInitialBaudSearchIndex, 0, false, false, "", "Waking the instrument", 0, 0},
    };
    // Only these four link fields vary by row; the rest keep their defaults. The text goes out
    // with a failed count because it is what tells the rows apart.
    for (const auto& c : cases) {
        TLinkState link;
        link.Phase = c.phase;
        link.ExchangeStep = c.exchangeStep;
        link.BaudSearchIndex = c.baudSearchIndex;
        link.InterruptAcknowledged = c.acknowledged;
        const OperationProgress p = DescribeProgress(link, c.compact, c.searching, c.status);
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(p.done, c.done) << c.text;
        EXPECT_EQ(p.total, c.total) << c.text;
    }
}

} // namespace
} // namespace halvane::app
