/*
 * Turns written sample rows into table cells and tells the attached view how the table changed.
 * Incoming strings become QString once, in Texts, and painting then reads them by reference
 * through Text. A write passes through up to three stages: filling the blank row left by a reset,
 * growing the table, then shifting a full one, each with its own notice to the view.
 */
#include "halvane/displays/scroll_table_model.h"

#include <algorithm>

namespace halvane::gui {

namespace {

// Text returns a reference, so a cell that does not exist needs a string that outlives the call.
const QString kNoText;

std::vector<QString> Texts(const std::vector<std::string>& cells) {
    std::vector<QString> texts;
    texts.reserve(cells.size());
    for (const std::string& cell : cells) {
        texts.push_back(QString::fromStdString(cell));
    }
    return texts;
}

} // namespace

void ScrollTableModel::Reset(const std::vector<std::string>& headers) {
    beginResetModel();
    headers_ = Texts(headers);
    rows_.Reset();
    endResetModel();
}

void ScrollTableModel::Write(const std::vector<std::string>& row) {
    WriteRows({row});
}

void ScrollTableModel::WriteRows(const std::vector<std::vector<std::string>>& oldestFirst) {
    auto next = oldestFirst.begin();
    if (next == oldestFirst.end()) {
        return;
    }
    // The blank row already counts as a row, so the first sample changes it in place instead of
    // inserting one.
    if (rows_.FirstDataUpdate()) {
        rows_.Write(Texts(*next++));
        emit dataChanged(index(0, 0), index(0, columnCount() - 1));
    }
    // Rows that grow the table are inserted together.
    const auto remaining = static_cast<int>(oldestFirst.end() - next);
    // With two places left and five rows remaining, growth is 2 and the other 3 go through the
    // shift loop below.
    const int growth = std::min(remaining, std::max(0, Rows::kMaxRows - rows_.RowCount()));
    if (growth > 0) {
        // Newest is row 0, so the block goes in at the top; the range must be announced before
        // rowCount changes.
        beginInsertRows({}, 0, growth - 1);
        for (int i = 0; i < growth; ++i) {
            rows_.Write(Texts(*next++));
        }
        endInsertRows();
    }
    // The rest push the oldest rows out of a full table, which keeps its row count.
    int shift = 0;
    for (; next != oldestFirst.end(); ++next, ++shift) {
        rows_.DropOldest();
        rows_.Write(Texts(*next));
    }
    if (shift == 0) {
        return;
    }
    if (shifted_) {
        shifted_(shift);
    } else {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

void ScrollTableModel::Refill(const std::vector<std::vector<std::string>>& oldestFirst) {
    beginResetModel();
    rows_.Reset();
    for (const auto& row : oldestFirst) {
        rows_.Write(Texts(row));
    }
    endResetModel();
}

int ScrollTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.RowCount();
}

int ScrollTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

const QString& ScrollTableModel::Text(int row, int column) const {
    if (row < 0 || row >= rows_.RowCount() || column < 0) {
        return kNoText;
    }
    // A row may hold fewer cells than there are columns, so the column is checked against the row
    // itself.
    const std::vector<QString>& cells = rows_.Row(row);
    return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)]
                                                           : kNoText;
}

QVariant ScrollTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    return Text(index.row(), index.column());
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
