#pragma once
// The scroll display: one row per sample, newest on top, with date, time and the chosen
// channels' readings (and their standard deviations in burst sampling with averaging).

#include "halvane/displays/display_window_base.h"
#include "halvane/displays/scroll_grid_view.h"
#include "halvane/displays/scroll_table_model.h"

namespace halvane::gui {

class TMDIScroll : public DisplayWindowBase {
public:
    explicit TMDIScroll(const DisplayContext& context, QWidget* parent = nullptr);

    // Rows are kept until shown, then written to the table together.
    void TakeSample() override;
    void ShowTaken() override;
    void RebuildView();
    void ApplyColour(const QColor& colour) override;
    void ApplyFont(const QFont& font) override;
    // Date, time and a few readings side by side, and a dozen rows.
    QSize ContentSize() const override { return {480, 280}; }

    ScrollGridView* Grid() const { return grid_; }
    const ScrollTableModel& Model() const { return *model_; }
    int DataUpdateFlag() const { return dataUpdateFlag_; }

protected:
    void ChannelActionRun(int slot) override;
    void AddViewMenus(QMenu& popup) override { AddColourAndFontMenus(popup); }

private:
    void InitialUpdate();
    void ShowColourAndFont();
    void LoadColumnWidths();
    void SaveColumnWidths();

    ScrollGridView* grid_ = nullptr;
    ScrollTableModel* model_ = nullptr;
    app::TableLayout layout_;
    int dataUpdateFlag_ = 0;
    bool settingWidths_ = false;
    std::vector<std::vector<std::string>> pending_; // taken, not yet shown; oldest first
};

} // namespace halvane::gui
