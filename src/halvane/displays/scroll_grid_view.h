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
    void ForgetLayouts() {
        layouts_.clear();
        olderLayouts_.clear();
    }
    // Text layouts kept between paints, and how many one generation of them may hold.
    qsizetype KeptLayouts() const { return layouts_.size() + olderLayouts_.size(); }
    qsizetype LayoutLimit() const;
    // Every row of a full table moved down by `count` rows: what is drawn moves down with
    // them and only the rows that came in at the top are painted.
    void ShowRowsShifted(int count);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QStaticText& Layout(const QString& text);

    const ScrollTableModel& model_;
    // Readings change with every sample, so a layout is kept only while its text is
    // painted: two generations, each of at most LayoutLimit() layouts; a text not painted
    // while a whole generation filled up is forgotten.
    QHash<QString, QStaticText> layouts_;
    QHash<QString, QStaticText> olderLayouts_;
};

} // namespace halvane::gui
