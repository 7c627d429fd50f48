#pragma once
// A Ui for tests: keeps every status text per panel and answers questions with a script.

#include <algorithm>
#include <string>
#include <vector>

#include "core/ui.h"

namespace halvane::test {

class RecordingUi final : public Ui {
public:
    void SetStatus(int panel, const std::string& text) override {
        if (panel < 0 || panel > 2) {
            return;
        }
        auto& log = panels_[panel];
        // Polling repeats "Waiting For Reply"; keep one entry per change.
        if (log.empty() || log.back() != text) {
            log.push_back(text);
        }
        current_[panel] = text;
    }
    void SetBusy(bool busy) override { busy_ = busy; }
    Answer Ask(const std::string&, const std::string&, Buttons) override { return Answer::Ok; }
    void ShowError(const std::string& text) override { errors_.push_back(text); }
    void ShowMessage(const std::string&, const std::string&) override {}

    const std::vector<std::string>& Log(int panel) const { return panels_[panel]; }
    const std::string& Current(int panel) const { return current_[panel]; }
    bool Showed(int panel, const std::string& text) const {
        const auto& log = panels_[panel];
        return std::find(log.begin(), log.end(), text) != log.end();
    }
    bool Busy() const { return busy_; }
    void Clear() {
        for (auto& log : panels_) {
            log.clear();
        }
    }

private:
    std::vector<std::string> panels_[3];
    std::string current_[3];
    std::vector<std::string> errors_;
    bool busy_ = false;
};

} // namespace halvane::test
