#pragma once
// A display window that only remembers what it was opened with and how often it was
// updated: enough for the main window's rules (placement, user displays, fan-out) to be
// checked before the real display windows exist.

#include <QString>

#include <functional>
#include <vector>

#include "app/display_opening.h"
#include "halvane/display_window.h"
#include "halvane/main_form.h"

namespace halvane::test {

class TestDisplay final : public gui::DisplayWindow {
public:
    TestDisplay(app::DisplayKind kind, app::ProgramState& state, std::vector<QString>* updates)
        : kind_(kind), updates_(updates) {
        values_ = state.Window.OpenedFromMenu ? app::DisplayRestoreBuffer{} : state.Window.RestoreBuffer;
        values_.ChannelMask = app::MaskToReplay(state.Window, kind, false, 0);
        screenNumber_ = app::TakeScreenNumber(state.Window);
    }
    app::DisplayKind Kind() const override { return kind_; }
    app::DisplayRestoreBuffer StoredValues() const override { return values_; }
    void DataUpdate() override {
        TakeSample();
        ShowTaken();
    }
    void TakeSample() override {
        if (updates_ != nullptr) {
            updates_->push_back(objectName());
        }
        ++taken_;
    }
    void ShowTaken() override {
        if (taken_ > 0) {
            ++showings_;
        }
        taken_ = 0;
    }
    // How often the window was shown something new.
    int Showings() const { return showings_; }
    int ScreenNumber() const { return screenNumber_; }

private:
    app::DisplayKind kind_;
    app::DisplayRestoreBuffer values_;
    std::vector<QString>* updates_;
    int screenNumber_ = 0;
    int taken_ = 0;
    int showings_ = 0;
};

inline gui::DisplayFactory TestDisplayFactory(app::DisplayKind kind, std::vector<QString>* updates) {
    return [kind, updates](gui::TMainForm& host) { return new TestDisplay(kind, host.State(), updates); };
}

} // namespace halvane::test
