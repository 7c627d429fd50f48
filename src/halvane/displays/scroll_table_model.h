#pragma once
// The scroll window's rows as a table model: a fixed header row of column titles and the
// sample rows, newest on top.

#include <QAbstractTableModel>

#include <string>
#include <vector>

#include "app/table_view_rules.h"

namespace halvane::gui {

class ScrollTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // New columns and one empty row.
    void Reset(const std::vector<std::string>& headers);
    void Write(std::vector<std::string> row);
    // Replaces every row at once (a refill from the store).
    void Refill(const std::vector<std::vector<std::string>>& oldestFirst);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const app::ScrollRows& Rows() const { return rows_; }

private:
    std::vector<QString> headers_;
    app::ScrollRows rows_;
};

} // namespace halvane::gui
