#pragma once
// A main window without widgets: it records what the user-display rules ask of it, and
// "opens" windows as children so that a save after a load sees them.

#include <string>
#include <vector>

#include "app/display_opening.h"
#include "app/user_display.h"

namespace halvane::test {

using app::ChildWindowInfo;
using app::DisplayKind;
using app::MainWindowState;

class FakeDisplayHost : public app::DisplayHost {
public:
    explicit FakeDisplayHost(MainWindowState& state) : state_(state) {}

    void CloseDisplayWindows() override {
        ++closeCalls;
        std::erase_if(children, [](const ChildWindowInfo& c) { return c.Kind.has_value(); });
    }
    void OpenDisplayWindow(DisplayKind kind) override {
        ChildWindowInfo child;
        child.FormName = std::string(app::FormName(kind));
        child.Kind = kind;
        child.Values = state_.RestoreBuffer;
        app::TakeScreenNumber(state_);
        app::FinishOpening(state_);
        children.push_back(child);
    }
    std::vector<ChildWindowInfo> ChildWindowsBackToFront() const override { return children; }
    std::string UserDisplayCaption(int index) const override { return captions[index == 2 ? 1 : 0]; }
    void SetUserDisplayCaption(int index, const std::string& caption) override {
        captions[index == 2 ? 1 : 0] = caption;
    }

    std::vector<ChildWindowInfo> children;
    std::string captions[2] = {"User Display 1", "User Display 2"};
    int closeCalls = 0;

private:
    MainWindowState& state_;
};

} // namespace halvane::test
