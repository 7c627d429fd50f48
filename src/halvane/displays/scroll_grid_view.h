#pragma once
// The scroll window's grid. Every sample moves each visible row down by one, so every
// visible cell is painted again with each sample: the cells are drawn here straight from
// the model's texts as plain single-line text, whose layouts are kept between paints,
// instead of through an item delegate and the style for each cell. Header, scroll bars and
// column sizing stay the table view's own.

#include <QHash>
#include <QStaticText>
#include <QTableView>

namespace halvane::gui {

class ScrollTableModel;

class ScrollGridView : public QTableView {
public:
    explicit ScrollGridView(ScrollTableModel& model, QWidget* parent = nullptr);

    // Forgets every text layout, after a change of font.
    void ForgetLayouts() { layouts_.clear(); }
    // Every row of a full table moved down by `count` rows: what is drawn moves down with
    // them and only the rows that came in at the top are painted.
    void ShowRowsShifted(int count);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QStaticText& Layout(const QString& text);

    const ScrollTableModel& model_;
    QHash<QString, QStaticText> layouts_;
};

} // namespace halvane::gui
