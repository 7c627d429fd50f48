/*
 * Moves a virtual clock along an instrument model by jumping to the model's next event instead of
 * waiting. Sending leaves the clock where it is; running advances it and gathers what the model
 * says, and the paced, question and interrupt helpers combine the two.
 */
#include "model_harness.h"

#include <algorithm>

#include "core/text_helpers.h"

namespace halvane::sim::testing {

std::string ModelHarness::RunFor(std::int64_t ms) {
    const std::int64_t deadline = now_ + ms;
    std::string out;
    while (true) {
        const auto next = model_.NextEventTime();
        if (!next || *next > deadline) {
            break;
        }
        // An event that is already due must not turn the clock back.
        now_ = std::max(now_, *next);
        out += model_.TakeOutput(now_);
    }
    now_ = deadline;
    out += model_.TakeOutput(now_);
    return out;
}

std::string ModelHarness::RunUntil(std::string_view marker, std::int64_t limitMs) {
    const std::int64_t deadline = now_ + limitMs;
    std::string out;
    while (out.find(marker) == std::string::npos) {
        const auto next = model_.NextEventTime();
        if (!next || *next > deadline) {
            // No event is left within the limit, so the clock goes straight to the deadline and
            // the marker may be missing.
            out += RunFor(deadline - now_);
            break;
        }
        now_ = std::max(now_, *next);
        out += model_.TakeOutput(now_);
    }
    return out;
}

std::string ModelHarness::SendPaced(std::string_view bytes, std::int64_t gapMs) {
    std::string out;
    for (char c : bytes) {
        Send(std::string_view(&c, 1));
        out += RunFor(gapMs);
    }
    return out;
}

std::string ModelHarness::Ask(std::string_view command, std::int64_t gapMs) {
    std::string line(command);
    line += "\r\n";
    std::string out;
    if (gapMs > 0) {
        out = SendPaced(line, gapMs);
    } else {
        Send(line);
    }
    out += RunUntil(">", 20000);
    // For "\r\n41237\r\n>" the break is at 0 and the prompt at 9, so the seven characters from 2
    // are trimmed to "41237".
    const auto open = out.find("\r\n");
    if (open == std::string::npos) {
        return "<no reply>";
    }
    const auto close = out.find('>', open + 2);
    if (close == std::string::npos) {
        return "<no reply>";
    }
    return std::string(TrimControls(std::string_view(out).substr(open + 2, close - open - 2)));
}

std::string ModelHarness::Interrupt() {
    Send("#");
    std::string out = RunFor(200);
    Send("\r\n");
    out += RunFor(1000);
    return out;
}

} // namespace halvane::sim::testing
