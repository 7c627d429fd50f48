#pragma once
// The scroll window's rows as a table model: a fixed header row of column titles and the
// sample rows, newest on top. Rows keep their cells as the texts the view draws, made once
// when the row is written.

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "app/table_view_rules.h"

namespace halvane::gui {

class ScrollTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // New columns and one empty row.
    void Reset(const std::vector<std::string>& headers);
    void Write(const std::vector<std::string>& row);
    // Writes several rows at once, oldest first, as one change of the table.
    void WriteRows(const std::vector<std::vector<std::string>>& oldestFirst);
    // A full table keeps its row count while new rows push the oldest out: every row then
    // shows what the row `count` above it showed. Told to the listener instead of as
    // changed cells, so a view can move what it has drawn and paint only the new rows.
    void SetShiftListener(std::function<void(int count)> listener) { shifted_ = std::move(listener); }
    // Replaces every row at once (a refill from the store).
    void Refill(const std::vector<std::vector<std::string>>& oldestFirst);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text of a cell without going through QVariant; empty outside the rows.
    const QString& Text(int row, int column) const;

private:
    using Rows = app::BasicScrollRows<QString>;

    std::vector<QString> headers_;
    Rows rows_;
    std::function<void(int)> shifted_;
};

} // namespace halvane::gui
