#include "halvane/displays/scroll_table_model.h"

namespace halvane::gui {

void ScrollTableModel::Reset(const std::vector<std::string>& headers) {
    beginResetModel();
    headers_.clear();
    for (const std::string& h : headers) {
        headers_.push_back(QString::fromStdString(h));
    }
    rows_.Reset();
    endResetModel();
}

void ScrollTableModel::Write(std::vector<std::string> row) {
    if (rows_.FirstDataUpdate()) {
        rows_.Write(std::move(row));
        emit dataChanged(index(0, 0), index(0, columnCount() - 1));
        return;
    }
    if (rows_.NextWriteDropsOldest()) {
        const int oldest = rows_.RowCount() - 1;
        beginRemoveRows({}, oldest, oldest);
        rows_.DropOldest();
        endRemoveRows();
    }
    beginInsertRows({}, 0, 0);
    rows_.Write(std::move(row));
    endInsertRows();
}

void ScrollTableModel::Refill(const std::vector<std::vector<std::string>>& oldestFirst) {
    beginResetModel();
    rows_.Reset();
    for (const auto& row : oldestFirst) {
        rows_.Write(row);
    }
    endResetModel();
}

int ScrollTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.RowCount();
}

int ScrollTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant ScrollTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_.RowCount()) {
        return {};
    }
    const std::vector<std::string>& row = rows_.Row(index.row());
    const auto column = static_cast<std::size_t>(index.column());
    return column < row.size() ? QString::fromStdString(row[column]) : QString();
}

QVariant ScrollTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        static_cast<std::size_t>(section) < headers_.size()) {
        return headers_[static_cast<std::size_t>(section)];
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) {
        return section + 1;
    }
    return {};
}

} // namespace halvane::gui
