#pragma once
// A Ui for tests: keeps every status text per panel, the errors and messages shown and
// the busy cursor, and answers every question with Ok.

#include <algorithm>
#include <string>
#include <vector>

#include "core/ui.h"

namespace halvane::test {

class RecordingUi final : public Ui {
public:
    void SetStatus(int panel, const std::string& text) override {
        if (panel < 0 || panel >= kPanels) {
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
    void ShowMessage(const std::string&, const std::string& text) override { messages_.push_back(text); }

    // What the panel shows now ("" before anything was shown there).
    const std::string& Current(int panel) const { return current_[panel]; }
    // Every change of the panel, in order.
    const std::vector<std::string>& Log(int panel) const { return panels_[panel]; }
    bool Showed(int panel, const std::string& text) const {
        const auto& log = panels_[panel];
        return std::find(log.begin(), log.end(), text) != log.end();
    }
    const std::vector<std::string>& Errors() const { return errors_; }
    const std::vector<std::string>& Messages() const { return messages_; }
    bool Busy() const { return busy_; }
    // Forgets the status logs (not what the panels show now).
    void Clear() {
        for (auto& log : panels_) {
            log.clear();
        }
    }

private:
    static constexpr int kPanels = 3;
    std::vector<std::string> panels_[kPanels];
    std::string current_[kPanels];
    std::vector<std::string> errors_;
    std::vector<std::string> messages_;
    bool busy_ = false;
};

} // namespace halvane::test
