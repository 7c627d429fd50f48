#pragma once
// The last data display: one row per chosen channel with the newest sample's date, time,
// reading (and standard deviation).

#include <QTableWidget>

#include "halvane/displays/display_window_base.h"

namespace halvane::gui {

class TMDILast : public DisplayWindowBase {
public:
    explicit TMDILast(const DisplayContext& context, QWidget* parent = nullptr);

    void TakeSample() override;
    void ShowTaken() override;
    void RebuildView();
    void ApplyColour(const QColor& colour) override;
    void ApplyFont(const QFont& font) override;
    // Every column whole, the "Reading" column included, for the chosen rows (or for up to
    // eight of the defined channels while none is chosen), whatever channel is chosen later.
    QSize ContentSize() const override;

    QTableWidget* Grid() const { return grid_; }
    int DataUpdateFlag() const { return dataUpdateFlag_; }
    int ResizeFlag() const { return resizeFlag_; }
    // Cell text, "" for an empty cell.
    QString Cell(int row, int column) const;

protected:
    void ChannelActionRun(int slot) override;
    void AddViewMenus(QMenu& popup) override { AddColourAndFontMenus(popup); }

private:
    void SetCell(int row, int column, const std::string& text);
    void SetHeaders(bool standardDeviation);
    void FitColumns();
    void ShowColourAndFont();

    QTableWidget* grid_ = nullptr;
    std::vector<int> slots_;
    bool standardDeviation_ = false;
    int dataUpdateFlag_ = 0;
    int resizeFlag_ = 0;
    bool unshown_ = false;
};

} // namespace halvane::gui
