#pragma once
// The simple display: the newest value of one channel in large type, for reading at a
// distance.

#include "halvane/displays/display_window_base.h"
#include "halvane/displays/reading_view.h"

namespace halvane::gui {

class TMDIFont : public DisplayWindowBase {
public:
    explicit TMDIFont(const DisplayContext& context, QWidget* parent = nullptr);

    void TakeSample() override;
    void ShowTaken() override;
    void ApplyColour(const QColor& colour) override;
    void ApplyFont(const QFont& font) override;

    int DataNumber() const { return dataNumber_; }
    ReadingView* Label() const { return label_; }

protected:
    void ChannelActionRun(int slot) override;
    void AddViewMenus(QMenu& popup) override { AddColourAndFontMenus(popup); }

private:
    void ShowColourAndFont();

    ReadingView* label_ = nullptr;
    int dataNumber_ = app::kNoChannel;
    bool unshown_ = false;
};

} // namespace halvane::gui
