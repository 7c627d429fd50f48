#pragma once
// The setup wizard walked in one go with answers given beforehand (the command line's
// "setup"): the same pages, in the same flow, each page's answers given to the page as the
// operator's clicks, an answer for a page the flow does not pass or for a control the page
// hides refused. And how "Finish Setup" went, judged once for both front ends.

#include <optional>
#include <string>
#include <vector>

#include "app/setup_pages.h"
#include "protocol/exchange_cycle.h"

namespace halvane::app {

// The operator's answers on the pages; an answer left open keeps what the page shows.
struct SetupRequest {
    std::optional<SamplingChoice> mode; // choosing a mode, as a click on it
    std::optional<std::string> rate;    // a rate item: "0.5" .. "16"
    // Burst page of family A.
    std::optional<int> burstSamples;
    std::optional<int> burstIntervalMinutes;
    std::optional<bool> averageOnly; // "Or just the average?"
    // Burst page of the Vesk tide gauge: B1 .. B5.
    std::optional<int> burstSelection;
    // Time page.
    std::optional<bool> syncClock;
    std::optional<bool> delayStart;         // the "Delay Start Time" box
    std::optional<DateTime> delayStartTime; // the picker (minutes)
    // Units page; it always opens on metric, pressure output.
    bool imperial = false;
    bool applyToPressure = false;
    // Profile page.
    std::optional<double> profileStart;
    std::optional<double> profileInterval;
    // Site page.
    std::optional<std::string> siteInfo;
    std::optional<double> latitude;
    // Tare page.
    TareRequest tare = TareRequest::None;
};

struct SetupWalkResult {
    // Empty when every answer could be given; otherwise why not, and nothing is changed.
    std::string error;
    std::vector<std::string> pages; // captions of the pages passed, in order
    bool Ok() const { return error.empty(); }
};

// "Change Setup" through the last page: clears the tare and erase requests, then passes
// the pages the instrument's flow leads through with these answers. `burstChosen` is the
// program's BurstChosen (the command line keeps its own).
SetupWalkResult ApplySetup(const SetupRequest& request, InstrumentState& state, int& burstChosen);
SetupWalkResult ApplySetup(const SetupRequest& request, InstrumentState& state);

// How the write and the read-back of "Finish Setup" went.
struct FinishSetupVerdict {
    // The instrument fell silent (or the operator stopped it): nothing read back can be
    // shown; the comms wizard's failure page follows.
    bool linkLost = false;
    // Write steps the instrument did not take (refused, or never acknowledged).
    std::vector<int> notTaken;
    bool writeIncomplete = false; // the write did not run to its end
    // Read steps that got no usable reply: what the summary shows may not be the
    // instrument's.
    bool readIncomplete = false;

    bool Succeeded() const { return !linkLost && !writeIncomplete && notTaken.empty() && !readIncomplete; }
    // "the instrument did not take every setting (write steps 3, 7)" or "".
    std::string WriteProblem() const;
    // "the settings could not all be read back" or "".
    std::string ReadProblem() const;
};
FinishSetupVerdict JudgeFinishSetup(const SequenceResult& write, const SequenceResult& read);

} // namespace halvane::app
