#pragma once
// What the graph and profile windows share: one chart filling the window with the
// gradient background, a legend at the top whose check boxes show and hide series, the
// "Chart" menu (copy, save), scrolling with the middle button, and the chart scale dialog
// on an axis click.

#include <qcustomplot.h>

#include <set>
#include <vector>

#include "app/chart_view_rules.h"
#include "halvane/displays/display_window_base.h"

namespace halvane::gui {

class TChartScaleDlg;

// Value axes label no finer than this.
constexpr double kValueLabelStep = 0.1;

class ChartWindow : public DisplayWindowBase {
public:
    // Appends the newest sample's points to the series; the chart is drawn again only
    // when shown.
    void TakeSample() override;
    void ShowTaken() override;
    // Room for the legend, two value axes and date-time labels that do not crowd.
    QSize ContentSize() const override;
    // After a change of the chosen channels: series and axes anew, then the whole store.
    void RebuildView();

    QCustomPlot* Chart() const { return chart_; }
    int DataUpdateFlag() const { return dataUpdateFlag_; }
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    QCPAbstractPlottable* Series(int index) const {
        return series_.at(static_cast<std::size_t>(index)).Plottable;
    }
    QCPAxis* SeriesAxis(int index) const { return series_.at(static_cast<std::size_t>(index)).Axis; }
    int PointCount(int index) const;
    // The axis click: the scale dialog for every axis but a date-time one.
    void AxisClicked(QCPAxis* axis);
    bool AxisScalesItself(QCPAxis* axis) const { return fixedAxes_.count(axis) == 0; }
    // Shows or hides a series as its legend check box does.
    void ToggleSeries(int index);
    void CopyToClipboard() const;
    // The full series name when the legend entry under `position` shows it cut short.
    QString LegendToolTipAt(const QPoint& position) const;
    // The text the legend entry of a series shows.
    QString LegendText(int index) const;
    // Where "Save..." starts: the window's name in the data folder.
    QString SaveChartStart() const;
    // Saves by the name's extension: .png, .jpg/.jpeg, .bmp or .pdf.
    bool SaveTo(const QString& fileName) const;

protected:
    ChartWindow(const DisplayContext& context, app::DisplayKind kind, QWidget* parent);

    struct SeriesEntry {
        int Slot = app::kNoChannel;
        QCPAbstractPlottable* Plottable = nullptr;
        QCPAxis* Axis = nullptr;
        // Pixels the axis took across when last shown: a hidden axis computes no labels.
        int Room = 0;
        // The axis length its title was last cut to: a redraw at the same length keeps it.
        int TitleLength = -1;
    };

    void ChannelActionRun(int slot) override;
    void AddViewMenus(QMenu& popup) override;
    void resizeEvent(QResizeEvent* event) override;

    // Whether the window takes points at all (the profile needs a pressure channel).
    virtual bool TakesPoints() const { return true; }
    virtual void BuildSeries(const std::vector<int>& chosen) = 0;
    // Adds sample `first` .. `last` of each series' slot, oldest first.
    virtual void AddSamples(int first, int last) = 0;
    // Sets the range of every axis that scales itself.
    virtual void RescaleAutomaticAxes() = 0;
    // The axis a middle-button drag and the wheel move.
    virtual QCPAxis* ScrollAxis() const = 0;
    virtual bool IsDateTimeAxis(QCPAxis*) const { return false; }

    // Axis look shared by every axis of both charts: yellow line, labels and title.
    static void PaintAxisYellow(QCPAxis& axis);
    // Line colour and style of a series by its title; automatic colours otherwise.
    QPen SeriesPen(const std::string& title, int index) const;
    // Labels no closer than `step`: an axis showing two decimals over a range of a few
    // hundredths would otherwise repeat the same label.
    static void SetLeastLabelStep(QCPAxis& axis, double step);
    // After an automatic rescale: a range narrower than three such steps (a quiet sensor)
    // widens about its centre, so the axis keeps labels to read the line against.
    static void KeepLabelsInRange(QCPAxis& axis);
    // Replaces the plottable's legend entry with one that has a check box.
    void AddLegendEntry(QCPAbstractPlottable* plottable);
    void RemoveSeries();
    void FixLegendWrap();
    // Places stacked value axes by the width of their labels, showing as many as leave the
    // plot its room; true when something moved or a label step was chosen for another
    // axis length, so another replot is due.
    bool FitAxesToLabels();
    // Pixels the stacked axes and the plot share, across the axes.
    int AxesAndPlotExtent(bool verticalAxes) const;

    QCustomPlot* chart_ = nullptr;
    std::vector<SeriesEntry> series_;
    std::set<QCPAxis*> fixedAxes_;

private:
    void StartDrag(QMouseEvent* event);
    void Drag(QMouseEvent* event);

    int dataUpdateFlag_ = 0;
    bool unshown_ = false; // points appended since the chart was last drawn
    int fitPasses_ = 0;
    TChartScaleDlg* scaleDialog_ = nullptr;
    bool dragging_ = false;
    QPoint dragStart_;
    QCPRange dragStartRange_;
};

} // namespace halvane::gui
