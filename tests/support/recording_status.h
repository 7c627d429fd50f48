#pragma once
// Status sinks for tests of engines that only report progress: one that keeps the texts
// and one that drops them.

#include <algorithm>
#include <string>
#include <vector>

#include "core/ui.h"

namespace halvane::test {

struct RecordingStatus : StatusSink {
    std::vector<std::string> panel0;
    std::vector<std::string> panel1; // and any later panel

    void SetStatus(int panel, const std::string& text) override {
        (panel == 0 ? panel0 : panel1).push_back(text);
    }
    bool Panel0Has(const std::string& text) const {
        return std::find(panel0.begin(), panel0.end(), text) != panel0.end();
    }
};

struct IgnoredStatus : StatusSink {
    void SetStatus(int, const std::string&) override {}
};

} // namespace halvane::test
