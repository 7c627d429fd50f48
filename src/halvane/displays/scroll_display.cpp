/*
 * Lists samples as table rows whose columns follow the chosen channels. RebuildView derives
 * layout_, resets the model, refills it from the store and sets the column widths. Between
 * rebuilds, TakeSample formats each new sample into pending_ and ShowTaken passes the waiting rows
 * to the model together. Column widths changed by the operator are saved to a file that each
 * rebuild reads back.
 */
#include "halvane/displays/scroll_display.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHeaderView>
#include <QVBoxLayout>

#include "app/column_widths_file.h"
#include "halvane/displays/table_look.h"

namespace halvane::gui {

namespace {

QFont GridFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    return font;
}

} // namespace

TMDIScroll::TMDIScroll(const DisplayContext& context, QWidget* parent)
    : DisplayWindowBase(context, app::DisplayKind::Scroll, parent) {
    setWindowTitle(QStringLiteral("Scroll Window"));
    model_ = new ScrollTableModel(this);
    grid_ = new ScrollGridView(*model_, this);
    grid_->setObjectName(QStringLiteral("AdvStringGrid1"));
    model_->SetShiftListener([this](int count) { grid_->ShowRowsShifted(count); });
    SetUpGrid(*grid_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    // The signal also fires for widths set by code, so settingWidths_ keeps LoadColumnWidths from
    // overwriting the file with the widths it is still working out.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!settingWidths_) {
            SaveColumnWidths();
        }
    });

    TakeColourAndFont(Qt::white, GridFont());
    ShowColourAndFont();
    model_->Reset({});
    OpenWith(grid_);
}

void TMDIScroll::ShowColourAndFont() {
    grid_->ForgetLayouts();
    ShowGridColourAndFont(*grid_, colour_, viewFont_, fontColour_);
}

void TMDIScroll::ChannelActionRun(int) {
    RebuildView();
}

void TMDIScroll::RebuildView() {
    dataUpdateFlag_ = ChannelMask() > 0 ? 1 : 0;
    // Set before the headers and rows are made, because both are shaped by it and must agree on
    // the columns.
    layout_ = app::ScrollLayout(Context().Config, ChannelMask());
    model_->Reset(app::ScrollHeaders(Context().Store, layout_));
    pending_.clear(); // the refill shows them
    InitialUpdate();
    // Follows the refill because fitting the columns measures the rows.
    LoadColumnWidths();
    LetMessagesRun();
}

void TMDIScroll::InitialUpdate() {
    if (dataUpdateFlag_ != 1) {
        return;
    }
    const ChannelStore& store = Context().Store;
    std::vector<std::vector<std::string>> rows;
    const int count = store.SampleCount();
    // A store with kMaxRows + 5 samples starts at sample 5, a shorter one at 0, so no row is built
    // just to be pushed out.
    const int first = std::max(0, count - app::ScrollRows::kMaxRows);
    rows.reserve(static_cast<std::size_t>(count - first));
    for (int sample = first; sample < count; ++sample) {
        rows.push_back(app::ScrollRow(store, sample, layout_));
    }
    model_->Refill(rows);
}

void TMDIScroll::TakeSample() {
    if (dataUpdateFlag_ != 1) {
        return;
    }
    const ChannelStore& store = Context().Store;
    if (store.SampleCount() > 0) {
        // Formatted now rather than when shown, so every sample taken between two showings keeps
        // its own row; the last data window shows only the newest.
        pending_.push_back(app::ScrollRow(store, store.SampleCount() - 1, layout_));
        if (pending_.size() > static_cast<std::size_t>(app::ScrollRows::kMaxRows)) {
            pending_.erase(pending_.begin()); // would be pushed out at once
        }
    }
}

void TMDIScroll::ShowTaken() {
    if (pending_.empty()) {
        return;
    }
    model_->WriteRows(pending_);
    pending_.clear();
}

void TMDIScroll::LoadColumnWidths() {
    const auto widths =
        app::ReadColumnWidths(Context().SetupFolder / app::kColumnSizesFileName, app::kScrollColumnSection);
    settingWidths_ = true;
    // Columns the file does not size fit their header and the newest rows.
    grid_->horizontalHeader()->setResizeContentsPrecision(50);
    // The widths are settled in three steps, each overriding the one before: fitted to the
    // contents, raised to a minimum, then replaced by the saved ones.
    grid_->resizeColumnsToContents();
    // The window usually opens before the first line, so its columns are also made wide
    // enough for what they will hold: a date, a time and readings of this width.
    const QFontMetrics cells(grid_->font());
    constexpr int kCellPadding = 14;
    for (int column = 0; column < model_->columnCount(); ++column) {
        const QString header = model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // Goes by the exact header text; any column not headed Date or Time is taken to hold a
        // reading.
        const QString sample = header == QLatin1String("Date")   ? QStringLiteral("00/00/0000")
                               : header == QLatin1String("Time") ? QStringLiteral("00:00:00")
                                                                 : QStringLiteral("-00000.000");
        // Only ever widens: a column fitted to 40 whose sample needs 52 becomes 52 + 14 = 66,
        // while one already at 90 stays.
        grid_->setColumnWidth(
            column, std::max(grid_->columnWidth(column), cells.horizontalAdvance(sample) + kCellPadding));
    }
    // A saved width wins even when narrower than the minimum above. Entries past the last column,
    // left from a layout with more channels, are passed over.
    for (const auto& [column, width] : widths) {
        if (column < model_->columnCount()) {
            grid_->setColumnWidth(column, width);
        }
    }
    // Cleared last, so that from here on a resize by the operator is saved again.
    settingWidths_ = false;
}

void TMDIScroll::SaveColumnWidths() {
    std::map<int, int> widths;
    for (int column = 0; column < model_->columnCount(); ++column) {
        // Widths are kept by position, not by channel: the width of column 3 later applies to
        // whichever channel stands there.
        widths[column] = grid_->columnWidth(column);
    }
    // A width that cannot be saved only costs the operator the next window's layout.
    (void)app::WriteColumnWidths(Context().SetupFolder / app::kColumnSizesFileName, app::kScrollColumnSection,
                                 widths);
}

void TMDIScroll::ApplyColour(const QColor& colour) {
    DisplayWindowBase::ApplyColour(colour);
    ShowColourAndFont();
}

void TMDIScroll::ApplyFont(const QFont& font) {
    DisplayWindowBase::ApplyFont(font);
    // Paints from viewFont_, so it follows the base call that takes the new font.
    ShowColourAndFont();
    LetMessagesRun();
}

} // namespace halvane::gui
