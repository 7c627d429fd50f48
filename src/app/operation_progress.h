#pragma once
// What a page shows while it waits for the instrument: the current step in words and,
// where the steps are known, how far along it is (read step k of n, the baud rate being
// tried of the seven). Read from the link state, which the exchange keeps up to date.

#include <string>

#include "protocol/link_state.h"

namespace halvane::app {

struct OperationProgress {
    std::string text;
    int done = 0;
    int total = 0; // 0: how far along is not known (the bar only shows it is busy)
};

// `searchingBaud`: the operator chose "Dont Know"; `lastStatus`: the exchange's last
// progress text ("Getting File Table"), empty when there is none.
OperationProgress DescribeProgress(const TLinkState& link, bool compactFamily, bool searchingBaud,
                                   const std::string& lastStatus);

} // namespace halvane::app
