/*
 * Shows a table with one row per chosen channel: its title, then its newest values. A changed
 * choice goes through RebuildView, which derives slots_, the headers and the titles from the mask
 * and the configuration. After that TakeSample only raises a flag, and ShowTaken reads the values
 * from the store when the window is next shown. Row n belongs to slots_[n] throughout, so the list
 * and the rows must change together.
 */
#include "halvane/displays/last_data_display.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>

#include "app/table_view_rules.h"
#include "halvane/displays/table_look.h"

namespace halvane::gui {

namespace {

QFont GridFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    return font;
}

} // namespace

TMDILast::TMDILast(const DisplayContext& context, QWidget* parent)
    : DisplayWindowBase(context, app::DisplayKind::LastData, parent) {
    setWindowTitle(QStringLiteral("Last Data Window"));
    grid_ = new QTableWidget(1, 4, this);
    grid_->setObjectName(QStringLiteral("AdvStringGrid1"));
    SetUpGrid(*grid_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);

    // The colour and font are taken before they are shown, and the font is in place before
    // FitColumns measures text with it.
    TakeColourAndFont(Qt::white, GridFont());
    ShowColourAndFont();
    SetHeaders(false);
    FitColumns();
    OpenWith(grid_);
}

void TMDILast::SetHeaders(bool standardDeviation) {
    QStringList headers;
    for (const std::string& h : app::LastDataHeaders(standardDeviation)) {
        headers << QString::fromStdString(h);
    }
    // The count goes first because labels are only applied to columns that exist; the number of
    // headers depends on whether the standard deviation is shown.
    grid_->setColumnCount(static_cast<int>(headers.size()));
    grid_->setHorizontalHeaderLabels(headers);
}

void TMDILast::SetCell(int row, int column, const std::string& text) {
    QTableWidgetItem* item = grid_->item(row, column);
    // clearContents deletes the items, so after a rebuild the first write to a cell has to create
    // one; the table then owns it.
    if (item == nullptr) {
        item = new QTableWidgetItem;
        grid_->setItem(row, column, item);
    }
    item->setText(QString::fromStdString(text));
}

QString TMDILast::Cell(int row, int column) const {
    const QTableWidgetItem* item = grid_->item(row, column);
    return item != nullptr ? item->text() : QString();
}

void TMDILast::FitColumns() {
    grid_->resizeColumnsToContents();
}

QSize TMDILast::ContentSize() const {
    const QFontMetrics cells(grid_->font());
    const QFontMetrics header(grid_->horizontalHeader()->font());
    const ChannelStore& store = Context().Store;
    int widestTitle = 0;
    // Measures every defined channel, not just the chosen ones, so that a longer title picked
    // later still fits.
    for (int slot = 0; slot < store.ChannelCount(); ++slot) {
        widestTitle = std::max(
            widestTitle, cells.horizontalAdvance(QString::fromStdString(app::ChannelTitle(store, slot))));
    }
    // What the columns hold once data arrive: a date, a time and readings of this width.
    const int sample[] = {widestTitle, cells.horizontalAdvance(QStringLiteral("00/00/0000")),
                          cells.horizontalAdvance(QStringLiteral("00:00:00")),
                          cells.horizontalAdvance(QStringLiteral("-00000.000")),
                          cells.horizontalAdvance(QStringLiteral("-00000.000"))};
    constexpr int kCellPadding = 14;
    int width = 2 * grid_->frameWidth();
    for (int column = 0; column < grid_->columnCount(); ++column) {
        const QTableWidgetItem* head = grid_->horizontalHeaderItem(column);
        // The widest of three wins: the column as it stands, its header text, and the sample text
        // for its position. Columns past the end of the sample list go by the first two.
        int needed =
            std::max(grid_->columnWidth(column),
                     header.horizontalAdvance(head != nullptr ? head->text() : QString()) + kCellPadding);
        if (column < static_cast<int>(std::size(sample))) {
            needed = std::max(needed, sample[column] + kCellPadding);
        }
        width += needed;
    }
    // With nothing chosen, 12 defined channels give room for 8 rows and no defined channel still
    // gives 1; once channels are chosen, their own number counts, even above 8.
    const int rows =
        slots_.empty() ? std::clamp(store.ChannelCount(), 1, 8) : static_cast<int>(slots_.size());
    const int height = 2 * grid_->frameWidth() + grid_->horizontalHeader()->minimumHeight() +
                       rows * grid_->verticalHeader()->defaultSectionSize();
    return {width, height};
}

void TMDILast::ChannelActionRun(int) {
    // The rebuild must come first: it sets dataUpdateFlag_, without which TakeSample marks nothing
    // to show, and slots_, which ShowTaken walks.
    RebuildView();
    if (app::ShowsNewestOnChoice(Kind(), Context().State, Context().Store.SampleCount())) {
        DataUpdate();
    }
}

void TMDILast::RebuildView() {
    dataUpdateFlag_ = ChannelMask() > 0 ? 1 : 0;
    standardDeviation_ = app::ShowsStandardDeviation(Context().Config);
    slots_ = app::ChosenSlots(ChannelMask());
    // Emptied before the rows are reused, or a row could show the previous channel's reading
    // beside the new title until the next update.
    grid_->clearContents();
    // One empty row stays when no channel is chosen.
    grid_->setRowCount(std::max<int>(1, static_cast<int>(slots_.size())));
    SetHeaders(standardDeviation_);
    for (std::size_t row = 0; row < slots_.size(); ++row) {
        SetCell(static_cast<int>(row), 0, app::ChannelTitle(Context().Store, slots_[row]));
    }
    FitColumns();
    // Makes the next ShowTaken fit the columns again, this time with values in them.
    resizeFlag_ = 0;
    LetMessagesRun();
}

void TMDILast::TakeSample() {
    unshown_ = dataUpdateFlag_ == 1;
}

// The rows show the newest sample however many came since they were last shown; a cell
// whose text is unchanged is not repainted.
void TMDILast::ShowTaken() {
    if (unshown_) {
        unshown_ = false;
        for (std::size_t row = 0; row < slots_.size(); ++row) {
            const std::vector<std::string> values =
                app::LastDataValues(Context().Store, slots_[row], standardDeviation_);
            for (std::size_t column = 0; column < values.size(); ++column) {
                // Column 0 holds the title, so values[0] goes to column 1.
                SetCell(static_cast<int>(row), static_cast<int>(column) + 1, values[column]);
            }
        }
        // Fits the columns once per rebuild, so they do not shift with each reading; a wider value
        // that comes later does not widen its column.
        if (resizeFlag_ == 0) {
            FitColumns();
            resizeFlag_ = 1;
        }
    }
}

void TMDILast::ShowColourAndFont() {
    ShowGridColourAndFont(*grid_, colour_, viewFont_, fontColour_);
}

void TMDILast::ApplyColour(const QColor& colour) {
    DisplayWindowBase::ApplyColour(colour);
    // Paints from colour_, so it follows the base call that takes the new colour.
    ShowColourAndFont();
}

void TMDILast::ApplyFont(const QFont& font) {
    DisplayWindowBase::ApplyFont(font);
    ShowColourAndFont();
    LetMessagesRun();
}

} // namespace halvane::gui
