#include "halvane/displays/chart_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStaticText>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "app/chart_legibility.h"
#include "app/table_view_rules.h"
#include "halvane/displays/chart_scale_dialog.h"
#include "halvane/displays/spaced_tickers.h"

namespace halvane::gui {

namespace {

const QColor kYellow(255, 255, 0);
const QColor kSilver(192, 192, 192);
// What the series are drawn on.
const app::Rgb kPlotBackground{0, 0, 64};

// Colours for series whose title names no known channel, bright on the dark chart.
const QColor kAutomaticColours[] = {
    QColor(255, 0, 0),     QColor(0, 255, 0),     QColor(255, 255, 0), QColor(0, 160, 255),
    QColor(255, 255, 255), QColor(255, 0, 255),   QColor(0, 255, 255), QColor(255, 128, 0),
    QColor(160, 160, 255), QColor(192, 192, 192),
};

// A legend entry with a check box in front: checked while its series is shown. A name
// longer than the room the window gives an entry is cut short with "…"; hovering over the
// entry shows it whole.
class CheckableLegendItem : public QCPPlottableLegendItem {
public:
    CheckableLegendItem(QCPLegend* legend, QCPAbstractPlottable* plottable)
        : QCPPlottableLegendItem(legend, plottable) {}

    void SetMaxTextWidth(int width) { maxTextWidth_ = width; }
    QString FullText() const { return mPlottable->name(); }
    // Cutting a name short and measuring it take text layout, and the chart's layout asks
    // for every entry's size at each redraw: both are kept until name, font or room change.
    const QString& ShownText() const {
        Measure();
        return measured_.Shown;
    }

protected:
    void draw(QCPPainter* painter) override {
        const int box = std::min(mRect.height() - 2, 11);
        const QRect boxRect(mRect.left(), mRect.top() + (mRect.height() - box) / 2, box, box);
        painter->setPen(QPen(QColor(64, 64, 64)));
        painter->setBrush(Qt::white);
        painter->drawRect(boxRect);
        if (mPlottable->visible()) {
            painter->setPen(QPen(Qt::black, 1.6));
            const QPolygonF tick{QPointF(boxRect.left() + 2, boxRect.center().y()),
                                 QPointF(boxRect.left() + box * 0.42, boxRect.bottom() - 2),
                                 QPointF(boxRect.right() - 1.5, boxRect.top() + 2)};
            painter->drawPolyline(tick);
        }
        // The line's sample, then the name.
        const QSize icon = mParentLegend->iconSize();
        const int iconLeft = mRect.left() + box + 4;
        const int middle = mRect.top() + mRect.height() / 2;
        // On the plot's own navy: the series' colours are chosen to stand out there, and
        // many would not on the legend's silver.
        painter->fillRect(QRect(iconLeft, middle - icon.height() / 2, icon.width(), icon.height()),
                          QColor(kPlotBackground.Red, kPlotBackground.Green, kPlotBackground.Blue));
        QPen line = mPlottable->pen();
        painter->setPen(line);
        painter->drawLine(QLineF(iconLeft, middle, iconLeft + icon.width() - 1, middle));
        painter->setFont(getFont());
        painter->setPen(QPen(getTextColor()));
        const int textLeft = iconLeft + icon.width() + mParentLegend->iconTextPadding();
        // Laid out once, not at every redraw; cut short to fit already.
        Measure();
        const QStaticText& text = measured_.Text;
        painter->drawStaticText(
            QPointF(textLeft, mRect.top() + (mRect.height() - text.size().height()) / 2.0), text);
    }
    QSize minimumOuterSizeHint() const override {
        Measure();
        return measured_.Size;
    }

private:
    struct Measured {
        QString Name;
        QFont Font;
        int MaxTextWidth = -1;
        QSize IconSize;
        int IconTextPadding = -1;
        QMargins Margins;
        QString Shown;
        QStaticText Text; // Shown, laid out
        QSize Size;
    };

    void Measure() const {
        const QString& name = mPlottable->name();
        const QFont font = getFont();
        if (measured_.MaxTextWidth == maxTextWidth_ && measured_.Name == name && measured_.Font == font &&
            measured_.IconSize == mParentLegend->iconSize() &&
            measured_.IconTextPadding == mParentLegend->iconTextPadding() && measured_.Margins == mMargins) {
            return;
        }
        const QFontMetrics metrics(font);
        measured_.Name = name;
        measured_.Font = font;
        measured_.MaxTextWidth = maxTextWidth_;
        measured_.IconSize = mParentLegend->iconSize();
        measured_.IconTextPadding = mParentLegend->iconTextPadding();
        measured_.Margins = mMargins;
        measured_.Shown = maxTextWidth_ > 0 ? metrics.elidedText(name, Qt::ElideRight, maxTextWidth_) : name;
        measured_.Text.setText(measured_.Shown);
        measured_.Text.setTextFormat(Qt::PlainText);
        measured_.Text.prepare(QTransform(), font);
        QSize size = QCPPlottableLegendItem::minimumOuterSizeHint() + QSize(15, 0);
        size.rwidth() -= metrics.horizontalAdvance(name) - metrics.horizontalAdvance(measured_.Shown);
        measured_.Size = size;
    }

    int maxTextWidth_ = 0;
    mutable Measured measured_;
};

} // namespace

ChartWindow::ChartWindow(const DisplayContext& context, app::DisplayKind kind, QWidget* parent)
    : DisplayWindowBase(context, kind, parent), scaleDialog_(context.ScaleDialog) {
    chart_ = new QCustomPlot(this);
    chart_->setObjectName(QStringLiteral("Chart1"));
    chart_->setAntialiasedElements(QCP::aeNone);
    chart_->setNoAntialiasingOnDrag(true);
    chart_->setPlottingHint(QCP::phFastPolylines, true);
    // A replot marks the chart for the next paint instead of painting and flushing the
    // window at once: the charts shown together reach the screen in one flush.
    chart_->setPlottingHint(QCP::phImmediateRefresh, false);
    // Nothing is drawn on the overlay (no selection rectangle): its own buffer would only be
    // cleared and laid over the chart at every redraw.
    if (QCPLayer* overlay = chart_->layer(QStringLiteral("overlay"))) {
        overlay->setMode(QCPLayer::lmLogical);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chart_);

    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, QColor(0, 64, 128));
    gradient.setColorAt(1, QColor(128, 128, 255));
    chart_->setBackground(QBrush(gradient));
    chart_->axisRect()->setBackground(QBrush(QColor(0, 0, 64)));
    for (QCPAxis* axis : chart_->axisRect()->axes()) {
        axis->setVisible(false);
        axis->grid()->setVisible(false);
    }

    // The legend stands above the plot.
    QCPLegend* legend = chart_->legend;
    chart_->axisRect()->insetLayout()->take(legend);
    chart_->plotLayout()->insertRow(0);
    chart_->plotLayout()->addElement(0, 0, legend);
    chart_->plotLayout()->setRowStretchFactor(0, 0.001);
    chart_->plotLayout()->setRowSpacing(2);
    legend->setFillOrder(QCPLegend::foColumnsFirst);
    legend->setBrush(QBrush(kSilver));
    legend->setBorderPen(QPen(QColor(96, 96, 96)));
    legend->setMargins(QMargins(4, 2, 4, 2));
    legend->setIconSize(18, 8);
    legend->setMinimumMargins(QMargins(5, 4, 5, 0));
    // The legend shares its layout column with the plot, and an empty legend would narrow
    // that column to its own margins: only its height follows its entries. (A width of
    // QWIDGETSIZE_MAX itself would mean "as the entries want".)
    legend->setMaximumSize(QWIDGETSIZE_MAX / 2, QWIDGETSIZE_MAX);
    QFont legendFont(QStringLiteral("Arial"));
    legendFont.setPointSize(8);
    legend->setFont(legendFont);
    legend->setVisible(false);
    connect(chart_, &QCustomPlot::legendClick, this,
            [this](QCPLegend*, QCPAbstractLegendItem* item, QMouseEvent*) {
                if (auto* entry = dynamic_cast<QCPPlottableLegendItem*>(item)) {
                    for (std::size_t i = 0; i < series_.size(); ++i) {
                        if (series_[i].Plottable == entry->plottable()) {
                            ToggleSeries(static_cast<int>(i));
                        }
                    }
                }
            });
    connect(chart_, &QCustomPlot::axisClick, this,
            [this](QCPAxis* axis, QCPAxis::SelectablePart, QMouseEvent*) { AxisClicked(axis); });
    connect(chart_, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) { StartDrag(e); });
    connect(chart_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) {
        Drag(e);
        const QString full = LegendToolTipAt(e->pos());
        if (full.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(e->globalPosition().toPoint(), full, chart_);
        }
    });
    // Label steps follow the axes' lengths and stacked axes the width of their labels:
    // once a replot has shown either to be out of date, one more puts them right.
    connect(chart_, &QCustomPlot::afterReplot, this, [this] {
        if (FitAxesToLabels()) {
            if (++fitPasses_ <= 3) {
                chart_->replot(QCustomPlot::rpQueuedReplot);
            }
        } else {
            fitPasses_ = 0;
        }
    });
    connect(chart_, &QCustomPlot::mouseRelease, this, [this](QMouseEvent*) { dragging_ = false; });
    connect(chart_, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent*) {
        // A double click gives every axis back its automatic scaling.
        fixedAxes_.clear();
        RescaleAutomaticAxes();
        chart_->replot();
    });
    connect(chart_, &QCustomPlot::mouseWheel, this, [this](QWheelEvent*) {
        if (ScrollAxis() != nullptr) {
            fixedAxes_.insert(ScrollAxis());
        }
    });
    chart_->setInteraction(QCP::iRangeZoom, true);
}

QSize ChartWindow::ContentSize() const {
    return Kind() == app::DisplayKind::Profile ? QSize(400, 440) : QSize(520, 320);
}

void ChartWindow::AddViewMenus(QMenu& popup) {
    QMenu* chart = popup.addMenu(QStringLiteral("Chart"));
    QAction* copy = chart->addAction(QStringLiteral("&Copy"));
    copy->setStatusTip(QStringLiteral("Copy to Clipboard"));
    connect(copy, &QAction::triggered, this, [this] { CopyToClipboard(); });
    QAction* save = chart->addAction(QStringLiteral("&Save..."));
    save->setStatusTip(QStringLiteral("Save Chart"));
    connect(save, &QAction::triggered, this, [this] {
        const QString name = QFileDialog::getSaveFileName(
            this, QStringLiteral("Save Chart"), SaveChartStart(),
            QStringLiteral(
                "PNG image (*.png);;JPEG image (*.jpg *.jpeg);;Bitmap (*.bmp);;PDF document (*.pdf)"));
        if (!name.isEmpty()) {
            SaveTo(QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".png") : name);
        }
    });
}

void ChartWindow::SetLeastLabelStep(QCPAxis& axis, double step) {
    axis.setTicker(QSharedPointer<SpacedValueTicker>::create(&axis, step));
}

void ChartWindow::KeepLabelsInRange(QCPAxis& axis) {
    const auto* ticker = dynamic_cast<const SpacedValueTicker*>(axis.ticker().data());
    if (ticker == nullptr) {
        return;
    }
    const double least = 3.0 * ticker->LeastStep();
    const QCPRange range = axis.range();
    if (range.size() < least) {
        axis.setRange(range.center() - least / 2.0, range.center() + least / 2.0);
    }
}

void ChartWindow::CopyToClipboard() const {
    QApplication::clipboard()->setPixmap(chart_->toPixmap());
}

bool ChartWindow::SaveTo(const QString& fileName) const {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("pdf")) {
        return chart_->savePdf(fileName);
    }
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        return chart_->saveJpg(fileName);
    }
    if (suffix == QLatin1String("bmp")) {
        return chart_->saveBmp(fileName);
    }
    return chart_->savePng(fileName);
}

void ChartWindow::PaintAxisYellow(QCPAxis& axis) {
    const QPen pen(kYellow);
    axis.setBasePen(pen);
    axis.setTickPen(pen);
    axis.setSubTickPen(pen);
    axis.setTickLabelColor(kYellow);
    axis.setLabelColor(kYellow);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    axis.setTickLabelFont(font);
    axis.setLabelFont(font);
    axis.grid()->setVisible(false);
}

QPen ChartWindow::SeriesPen(const std::string& title, int index) const {
    const app::SeriesStyle style = app::StyleForTitle(title);
    const QColor automatic = kAutomaticColours[index % std::size(kAutomaticColours)];
    const app::Rgb chosen =
        style.Colour ? *style.Colour : app::Rgb{automatic.red(), automatic.green(), automatic.blue()};
    // A dim line on the navy plot is lightened until it can be told from it; a dotted
    // line shows half its length, so it is drawn wider and brighter.
    const app::Rgb shown = app::WithContrast(
        chosen, kPlotBackground, style.Dotted ? app::kDottedLineContrast : app::kSolidLineContrast);
    QPen pen(QColor(shown.Red, shown.Green, shown.Blue));
    pen.setStyle(style.Dotted ? Qt::DotLine : Qt::SolidLine);
    pen.setWidthF(style.Dotted ? 2.0 : 1.0);
    return pen;
}

void ChartWindow::AddLegendEntry(QCPAbstractPlottable* plottable) {
    QCPLegend* legend = chart_->legend;
    if (QCPPlottableLegendItem* item = legend->itemWithPlottable(plottable)) {
        legend->removeItem(item);
    }
    auto* entry = new CheckableLegendItem(legend, plottable);
    legend->addItem(entry);
    entry->setTextColor(Qt::black);
}

void ChartWindow::FixLegendWrap() {
    QCPLegend* legend = chart_->legend;
    // An entry never wider than the window: its check box, line sample and margins first.
    const int room =
        std::max(40, width() - 20 - 15 - legend->iconSize().width() - legend->iconTextPadding() - 30);
    for (int i = 0; i < legend->itemCount(); ++i) {
        if (auto* entry = dynamic_cast<CheckableLegendItem*>(legend->item(i))) {
            entry->SetMaxTextWidth(room);
        }
    }
    int widest = 1;
    for (int i = 0; i < legend->itemCount(); ++i) {
        // A wrapped legend's grid has empty cells.
        if (const QCPAbstractLegendItem* item = legend->item(i)) {
            widest = std::max(widest, item->minimumOuterSizeHint().width());
        }
    }
    legend->setWrap(std::max(1, (width() - 20) / (widest + legend->columnSpacing())));
}

QString ChartWindow::LegendToolTipAt(const QPoint& position) const {
    const QCPLegend* legend = chart_->legend;
    if (!legend->visible()) {
        return {};
    }
    for (int i = 0; i < legend->itemCount(); ++i) {
        const auto* entry = dynamic_cast<const CheckableLegendItem*>(legend->item(i));
        if (entry != nullptr && entry->outerRect().contains(position) &&
            entry->ShownText() != entry->FullText()) {
            return entry->FullText();
        }
    }
    return {};
}

QString ChartWindow::LegendText(int index) const {
    const auto* entry =
        dynamic_cast<const CheckableLegendItem*>(chart_->legend->itemWithPlottable(Series(index)));
    return entry != nullptr ? entry->ShownText() : QString();
}

QString ChartWindow::SaveChartStart() const {
    const QString folder = QString::fromStdString(Context().DataFolder.string());
    const QString name = windowTitle() + QStringLiteral(".png");
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

bool ChartWindow::FitAxesToLabels() {
    bool again = false;
    for (QCPAxis* axis : chart_->axisRect()->axes()) {
        if (const auto* value = dynamic_cast<const SpacedValueTicker*>(axis->ticker().data())) {
            again |= axis->visible() && value->Stale();
        } else if (const auto* time = dynamic_cast<const SpacedDateTimeTicker*>(axis->ticker().data())) {
            again |= axis->visible() && time->Stale();
        }
    }
    if (series_.empty()) {
        return again;
    }
    // A title longer than its axis is cut short with "…": the legend and the scale dialog
    // name the series whole.
    for (SeriesEntry& s : series_) {
        const int length = AxisLength(*s.Axis);
        if (!s.Axis->visible() || s.TitleLength == length) {
            continue;
        }
        s.TitleLength = length;
        const QString shown = QFontMetrics(s.Axis->labelFont())
                                  .elidedText(s.Plottable->name(), Qt::ElideRight, std::max(0, length - 4));
        if (s.Axis->label() != shown) {
            s.Axis->setLabel(shown);
            again = true;
        }
    }
    // Each stacked value axis as wide (or, below the profile, as high) as its labels and
    // title need, and never closer than the standard spacing.
    const bool vertical = series_.front().Axis->orientation() == Qt::Vertical;
    std::vector<int> room;
    for (SeriesEntry& s : series_) {
        const QCPAxis& axis = *s.Axis;
        if (axis.visible() || s.Room == 0) {
            const QFontMetrics labels(axis.tickLabelFont());
            int extent = labels.height();
            if (vertical) {
                extent = 0;
                for (const QString& text : axis.tickVectorLabels()) {
                    extent = std::max(extent, labels.horizontalAdvance(text));
                }
            }
            s.Room = axis.tickLengthOut() + axis.tickLabelPadding() + extent + axis.labelPadding() +
                     QFontMetrics(axis.labelFont()).height() + 4;
        }
        room.push_back(s.Room);
    }
    const std::vector<int> offsets =
        app::StackedAxisOffsets(room, vertical ? app::kGraphAxisSpacing : app::kProfileAxisSpacing);
    const int shown = app::StackedAxesThatFit(offsets, AxesAndPlotExtent(vertical));
    for (std::size_t q = 0; q < series_.size(); ++q) {
        QCPAxis& axis = *series_[q].Axis;
        const bool fits = static_cast<int>(q) < shown;
        if (axis.visible() != fits) {
            // A hidden axis would still work out its ticks and labels at every redraw.
            axis.setVisible(fits);
            axis.setTicks(fits);
            axis.setTickLabels(fits);
            again = true;
        }
        if (fits && axis.offset() != offsets[q]) {
            axis.setOffset(offsets[q]);
            again = true;
        }
    }
    const int margin = shown > 0 ? offsets[static_cast<std::size_t>(shown)]
                                 : (vertical ? app::kGraphEmptyLeftMargin : app::kProfileEmptyBottomMargin);
    QMargins margins = chart_->axisRect()->margins();
    if ((vertical ? margins.left() : margins.bottom()) != margin) {
        if (vertical) {
            margins.setLeft(margin);
        } else {
            margins.setBottom(margin);
        }
        chart_->axisRect()->setMargins(margins);
        again = true;
    }
    return again;
}

int ChartWindow::AxesAndPlotExtent(bool verticalAxes) const {
    if (!chart_->isVisible()) {
        return std::numeric_limits<int>::max() / 2; // not laid out yet: a size says nothing
    }
    const QMargins outer = chart_->plotLayout()->margins();
    const QMargins inner = chart_->axisRect()->margins();
    if (verticalAxes) {
        return chart_->width() - outer.left() - outer.right() - inner.right();
    }
    // Below the legend, when it shows, and the plot's top margin.
    int legend = 0;
    if (chart_->legend->visible()) {
        legend = chart_->legend->minimumOuterSizeHint().height() + chart_->plotLayout()->rowSpacing();
    }
    return chart_->height() - outer.top() - outer.bottom() - legend - inner.top();
}

void ChartWindow::resizeEvent(QResizeEvent* event) {
    DisplayWindowBase::resizeEvent(event);
    FixLegendWrap();
}

void ChartWindow::RemoveSeries() {
    for (const SeriesEntry& s : series_) {
        chart_->removePlottable(s.Plottable);
    }
    for (const SeriesEntry& s : series_) {
        fixedAxes_.erase(s.Axis);
        chart_->axisRect()->removeAxis(s.Axis);
    }
    series_.clear();
    chart_->legend->clearItems();
}

void ChartWindow::ChannelActionRun(int) {
    RebuildView();
}

void ChartWindow::RebuildView() {
    dataUpdateFlag_ = ChannelMask() > 0 ? 1 : 0;
    RemoveSeries();
    BuildSeries(app::ChosenSlots(ChannelMask()));
    chart_->legend->setVisible(!series_.empty());
    FixLegendWrap();
    // InitialUpdate: the whole store, oldest first.
    if (dataUpdateFlag_ == 1 && TakesPoints()) {
        AddSamples(0, Context().Store.SampleCount() - 1);
    }
    RescaleAutomaticAxes();
    // The axes that fit, before the first drawing.
    (void)FitAxesToLabels();
    unshown_ = false;
    chart_->replot();
}

void ChartWindow::TakeSample() {
    if (dataUpdateFlag_ == 1 && TakesPoints()) {
        const int newest = Context().Store.SampleCount() - 1;
        if (newest >= 0) {
            AddSamples(newest, newest);
            unshown_ = true;
        }
    }
}

void ChartWindow::ShowTaken() {
    if (!unshown_) {
        return;
    }
    unshown_ = false;
    RescaleAutomaticAxes();
    // One replot however many samples were taken since the last one.
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

int ChartWindow::PointCount(int index) const {
    const QCPAbstractPlottable* p = Series(index);
    if (const auto* graph = dynamic_cast<const QCPGraph*>(p)) {
        return graph->data()->size();
    }
    if (const auto* curve = dynamic_cast<const QCPCurve*>(p)) {
        return curve->data()->size();
    }
    return 0;
}

void ChartWindow::ToggleSeries(int index) {
    QCPAbstractPlottable* p = Series(index);
    p->setVisible(!p->visible());
    chart_->replot();
}

void ChartWindow::AxisClicked(QCPAxis* axis) {
    if (axis == nullptr || IsDateTimeAxis(axis) || scaleDialog_ == nullptr) {
        return;
    }
    // A series' axis may show its title cut short; the dialog names it whole.
    QString title = axis->label();
    for (const SeriesEntry& s : series_) {
        if (s.Axis == axis) {
            title = s.Plottable->name();
        }
    }
    scaleDialog_->Ask(title);
    if (scaleDialog_->Automatic()) {
        fixedAxes_.erase(axis);
        RescaleAutomaticAxes();
    } else {
        int low = std::min(scaleDialog_->Minimum(), scaleDialog_->Maximum());
        int high = std::max(scaleDialog_->Minimum(), scaleDialog_->Maximum());
        if (low == high) {
            high = low + 1; // an empty range would leave the axis as it was
        }
        fixedAxes_.insert(axis);
        axis->setRange(low, high);
    }
    chart_->replot();
}

void ChartWindow::StartDrag(QMouseEvent* event) {
    QCPAxis* axis = ScrollAxis();
    if (event->button() != Qt::MiddleButton || axis == nullptr) {
        return;
    }
    dragging_ = true;
    dragStart_ = event->pos();
    dragStartRange_ = axis->range();
}

void ChartWindow::Drag(QMouseEvent* event) {
    QCPAxis* axis = ScrollAxis();
    if (!dragging_ || axis == nullptr || !(event->buttons() & Qt::MiddleButton)) {
        return;
    }
    fixedAxes_.insert(axis);
    const bool horizontal = axis->orientation() == Qt::Horizontal;
    // Measured against the range the drag started from, so the plot follows the mouse.
    axis->setRange(dragStartRange_);
    const double shift = axis->pixelToCoord(horizontal ? dragStart_.x() : dragStart_.y()) -
                         axis->pixelToCoord(horizontal ? event->pos().x() : event->pos().y());
    axis->setRange(dragStartRange_.lower + shift, dragStartRange_.upper + shift);
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

} // namespace halvane::gui
