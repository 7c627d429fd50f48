#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

#include "app/chart_legibility.h"
#include "display_fixture.h"
#include "halvane/displays/graph_display.h"
#include "halvane/displays/profile_display.h"
#include "halvane/displays/thinned_series.h"

namespace halvane::test {
namespace {

class ChartDisplays : public DisplayFixture {
protected:
    void SetUp() override {
        Define(
            {{"PRESSURE", "DBAR"}, {"TEMPERATURE", "C"}, {"Calc. SOUND VELOCITY", "M/S"}, {"DEPTH, m", "M"}});
    }
    int LeftMargin(const gui::ChartWindow& w) const { return w.Chart()->axisRect()->margins().left(); }
    int BottomMargin(const gui::ChartWindow& w) const { return w.Chart()->axisRect()->margins().bottom(); }
};

TEST_F(ChartDisplays, GraphStacksOneValueAxisPerSeriesSixtyPixelsApart) {
    auto graph = Open<gui::TMDIGraph>();
    EXPECT_EQ(graph->SeriesCount(), 0);
    graph->ChooseChannel(2);
    graph->ChooseChannel(0);
    ASSERT_EQ(graph->SeriesCount(), 2);
    EXPECT_EQ(graph->Series(0)->name(), "PRESSURE;DBAR"); // ascending slot order
    EXPECT_EQ(graph->SeriesAxis(0)->offset(), 0);
    EXPECT_EQ(graph->SeriesAxis(1)->offset(), 60);
    EXPECT_EQ(LeftMargin(*graph), 120);
    EXPECT_EQ(graph->SeriesAxis(1)->label(), "Calc. SOUND VELOCITY;M/S");
    EXPECT_EQ(graph->Series(0)->pen().color(), QColor(0, 255, 0));
    // The grey of a calculated sound velocity, lightened to stand out from the navy plot.
    const QColor grey = graph->Series(1)->pen().color();
    EXPECT_TRUE(grey.red() == grey.green() && grey.green() == grey.blue() && grey.red() > 128) << grey.red();
    EXPECT_GE(app::ContrastRatio({grey.red(), grey.green(), grey.blue()}, {0, 0, 64}),
              app::kDottedLineContrast);
    EXPECT_EQ(graph->Series(1)->pen().style(), Qt::DotLine);
    EXPECT_EQ(graph->SeriesAxis(0)->tickLabelColor(), QColor(255, 255, 0));
    EXPECT_EQ(graph->Chart()->xAxis->label(), "DATE / TIME");

    graph->ChooseChannel(2);
    EXPECT_EQ(graph->SeriesCount(), 1);
    EXPECT_EQ(LeftMargin(*graph), 60);
    graph->ChooseChannel(0);
    EXPECT_EQ(graph->SeriesCount(), 0);
    EXPECT_EQ(graph->DataUpdateFlag(), 0);
    AddSample({"1", "2", "3", "4"});
    graph->DataUpdate(); // no series, no crash, nothing taken
    EXPECT_EQ(graph->SeriesCount(), 0);
}

TEST_F(ChartDisplays, GraphAxisRunsDownwardsForMetreTitles) {
    auto graph = Open<gui::TMDIGraph>();
    graph->ChooseChannel(0);
    graph->ChooseChannel(3); // "DEPTH, m;M"
    EXPECT_FALSE(graph->SeriesAxis(0)->rangeReversed());
    EXPECT_TRUE(graph->SeriesAxis(1)->rangeReversed());
}

TEST_F(ChartDisplays, GraphSeriesHoldAtMost1441PointsAndPlotUnreadableValuesAsZero) {
    for (int i = 0; i < 1439; ++i) {
        AddSample({std::to_string(i), i == 3 ? "abc" : "1.5", "0", "0"}, i);
    }
    auto graph = Open<gui::TMDIGraph>();
    graph->ChooseChannel(0);
    graph->ChooseChannel(1);
    auto* temperature = static_cast<QCPGraph*>(graph->Series(1));
    ASSERT_EQ(graph->PointCount(1), 1439);
    EXPECT_DOUBLE_EQ(temperature->data()->at(3)->value, 0.0);
    EXPECT_DOUBLE_EQ(temperature->data()->at(4)->value, 1.5);
    // Time of sample 3: 15/03/2026 10:00:03 UTC on the chart's date-time axis.
    EXPECT_DOUBLE_EQ(temperature->data()->at(3)->key,
                     QDateTime(QDate(2026, 3, 15), QTime(10, 0, 3), Qt::UTC).toMSecsSinceEpoch() / 1000.0);

    for (int i = 1439; i < 1450; ++i) {
        AddSample({std::to_string(i), "2", "0", "0"}, i);
        graph->DataUpdate();
        EXPECT_LE(graph->PointCount(0), 1441);
    }
    auto* pressure = static_cast<QCPGraph*>(graph->Series(0));
    EXPECT_EQ(graph->PointCount(0), 1441);
    EXPECT_DOUBLE_EQ(pressure->data()->at(0)->value, 9.0); // the oldest points went first
    EXPECT_DOUBLE_EQ(pressure->data()->at(1440)->value, 1449.0);
}

// Points are appended as samples come, without a rebuild; the chart is drawn again once per
// showing, however many samples it took, and not at all when it took none.
TEST_F(ChartDisplays, ChartsAppendEachSampleAndDrawOncePerShowing) {
    auto graph = Open<gui::TMDIGraph>();
    graph->ChooseChannel(0);
    QCoreApplication::processEvents(); // whatever the opening left queued
    int replots = 0;
    QObject::connect(graph->Chart(), &QCustomPlot::afterReplot, [&replots] { ++replots; });
    auto* series = graph->Series(0);
    for (int i = 0; i < 5; ++i) {
        AddSample({std::to_string(i), "1", "0", "0"}, i);
        graph->TakeSample();
    }
    EXPECT_EQ(graph->Series(0), series); // the same series, not rebuilt
    EXPECT_EQ(graph->PointCount(0), 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(replots, 0);
    graph->ShowTaken();
    QCoreApplication::processEvents();
    EXPECT_EQ(replots, 1);
    graph->ShowTaken();
    QCoreApplication::processEvents();
    EXPECT_EQ(replots, 1);
}

// A sensor that hardly moves (0.30 dbar at the surface, 17.96 to 17.97 C) still gets an axis
// with distinct labels to read the line against.
TEST_F(ChartDisplays, QuietSensorsKeepDistinctAxisLabels) {
    for (int i = 0; i < 5; ++i) {
        AddSample({i % 2 ? "0.311" : "0.299", i % 2 ? "17.968" : "17.962", "0", "0"}, i);
    }
    auto graph = Open<gui::TMDIGraph>();
    graph->ChooseChannel(1);
    auto profile = Open<gui::TMDIBathyGraph>();
    profile->ChooseChannel(1);
    for (gui::ChartWindow* chart :
         {static_cast<gui::ChartWindow*>(graph.get()), static_cast<gui::ChartWindow*>(profile.get())}) {
        chart->resize(480, 360);
        chart->Chart()->replot();
    }
    // The labels the axis shows: its ticker's ticks inside its range, in its number format.
    const auto labels = [](QCPAxis* axis) {
        QVector<double> ticks;
        QVector<QString> texts;
        axis->ticker()->generate(axis->range(), QLocale::c(), QLatin1Char('f'), axis->numberPrecision(),
                                 ticks, nullptr, &texts);
        QStringList shown;
        for (int i = 0; i < ticks.size(); ++i) {
            if (axis->range().contains(ticks[i])) {
                shown << texts[i];
            }
        }
        return shown;
    };
    for (QCPAxis* axis : {graph->SeriesAxis(0), profile->SeriesAxis(0), profile->Chart()->yAxis}) {
        const QStringList shown = labels(axis);
        EXPECT_GE(shown.size(), 2) << axis->label().toStdString();
        EXPECT_EQ(shown.size(), QSet<QString>(shown.begin(), shown.end()).size())
            << shown.join(' ').toStdString();
    }
}

TEST_F(ChartDisplays, ScaleDialogFixesTheClickedAxisAndAutoGivesItBack) {
    for (int i = 0; i < 10; ++i) {
        AddSample({std::to_string(i), std::to_string(i * 2), "0", "0"}, i);
    }
    auto graph = Open<gui::TMDIGraph>();
    graph->ChooseChannel(0);
    graph->ChooseChannel(1);
    QCPAxis* pressureAxis = graph->SeriesAxis(0);
    QCPAxis* temperatureAxis = graph->SeriesAxis(1);

    // The date-time axis opens nothing.
    bool shown = false;
    QTimer::singleShot(0, &scale, [&] {
        shown = scale.isVisible();
        scale.reject();
    });
    graph->AxisClicked(graph->Chart()->xAxis);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);

    AnswerScaleDialog("-10", "40", true);
    graph->AxisClicked(pressureAxis);
    EXPECT_EQ(scaleShownWithMinimum, "0");
    EXPECT_EQ(scaleShownWithMaximum, "25");
    EXPECT_EQ(scaleShownForAxis, "Axis: PRESSURE;DBAR");
    EXPECT_FALSE(graph->AxisScalesItself(pressureAxis));
    EXPECT_EQ(pressureAxis->range(), QCPRange(-10, 40));

    AnswerScaleDialog("5", "60", true);
    graph->AxisClicked(temperatureAxis);
    EXPECT_EQ(scaleShownWithMinimum, "0");  // the minimum starts at 0 each time
    EXPECT_EQ(scaleShownWithMaximum, "40"); // the maximum is the last one entered
    AddSample({"100", "200", "0", "0"}, 11);
    graph->DataUpdate();
    EXPECT_EQ(pressureAxis->range(), QCPRange(-10, 40)); // fixed axes keep their range

    AnswerScaleDialog("0", "0", false); // "Auto" on the temperature axis only
    graph->AxisClicked(temperatureAxis);
    EXPECT_TRUE(graph->AxisScalesItself(temperatureAxis));
    EXPECT_FALSE(graph->AxisScalesItself(pressureAxis));
    EXPECT_DOUBLE_EQ(temperatureAxis->range().upper, 200.0);
    EXPECT_EQ(pressureAxis->range(), QCPRange(-10, 40));

    AnswerScaleDialog("1.5", "20", true); // refused, then answered with "Auto"
    graph->AxisClicked(pressureAxis);
    EXPECT_TRUE(scaleRefused);
    EXPECT_TRUE(graph->AxisScalesItself(pressureAxis));
}

TEST_F(ChartDisplays, ProfileStacksHorizontalAxesBelowAnInvertedDepthAxis) {
    AddSample({"10", "15", "1500", "9"});
    AddSample({"20", "abc", "1499", "19"}, 1);
    auto profile = Open<gui::TMDIBathyGraph>();
    profile->ChooseChannel(1);
    profile->ChooseChannel(2);
    profile->ChooseChannel(3);
    ASSERT_EQ(profile->SeriesCount(), 3);
    for (int q = 0; q < 3; ++q) {
        EXPECT_EQ(profile->SeriesAxis(q)->axisType(), QCPAxis::atBottom);
        EXPECT_EQ(profile->SeriesAxis(q)->offset(), 40 * q);
    }
    EXPECT_EQ(BottomMargin(*profile), 120);
    EXPECT_TRUE(profile->DepthAxis()->rangeReversed());
    EXPECT_EQ(profile->DepthAxis()->label(), "DEPTH, DBAR");

    auto* temperature = static_cast<QCPCurve*>(profile->Series(0));
    ASSERT_EQ(temperature->data()->size(), 2);
    EXPECT_DOUBLE_EQ(temperature->data()->at(0)->key, 15);
    EXPECT_DOUBLE_EQ(temperature->data()->at(0)->value, 10);
    EXPECT_DOUBLE_EQ(temperature->data()->at(1)->key, 0); // "abc": (0, 0)
    EXPECT_DOUBLE_EQ(temperature->data()->at(1)->value, 0);

    AnswerScaleDialog("0", "100", true); // the depth axis opens the dialog too
    profile->AxisClicked(profile->DepthAxis());
    EXPECT_EQ(profile->DepthAxis()->range(), QCPRange(0, 100));
    EXPECT_TRUE(profile->DepthAxis()->rangeReversed());
}

TEST_F(ChartDisplays, AChartWithoutChosenChannelsStillSpansItsWindow) {
    auto profile = Open<gui::TMDIBathyGraph>();
    auto graph = Open<gui::TMDIGraph>();
    for (gui::ChartWindow* chart :
         {static_cast<gui::ChartWindow*>(profile.get()), static_cast<gui::ChartWindow*>(graph.get())}) {
        chart->resize(450, 440);
        chart->show();
        QCoreApplication::processEvents();
        auto* plot = chart->findChild<QCustomPlot*>();
        ASSERT_NE(plot, nullptr);
        plot->replot();
        EXPECT_GT(plot->axisRect()->width(), plot->width() / 2) << chart->windowTitle().toStdString();
    }
}

// Thirty channels need more room for their stacked axes than the window has: the plot keeps
// its share and draws every series, the axes that do not fit are left out, and a larger
// window shows more of them.
TEST_F(ChartDisplays, ManyChannelsLeaveThePlotItsRoomAndALargerWindowShowsMoreAxes) {
    DefineNumbered(26);
    store.PressureIndex = 0;
    for (int second = 0; second < 3; ++second) {
        std::vector<std::string> values;
        for (int slot = 0; slot < 30; ++slot) {
            values.push_back(std::to_string(10 * slot + second));
        }
        AddSample(values, second);
    }
    auto profile = Open<gui::TMDIBathyGraph>();
    auto graph = Open<gui::TMDIGraph>();
    for (gui::ChartWindow* chart :
         {static_cast<gui::ChartWindow*>(profile.get()), static_cast<gui::ChartWindow*>(graph.get())}) {
        const bool isGraph = chart == graph.get();
        const std::string name = chart->windowTitle().toStdString();
        for (int slot = 0; slot < 30; ++slot) {
            chart->ChooseChannel(slot);
        }
        auto* plot = chart->findChild<QCustomPlot*>();
        ASSERT_NE(plot, nullptr);
        const auto shownAxes = [&](QSize size) {
            chart->resize(size);
            chart->show();
            for (int pass = 0; pass < 5; ++pass) {
                plot->replot();
                QCoreApplication::processEvents();
            }
            int shown = 0;
            for (int i = 0; i < chart->SeriesCount(); ++i) {
                EXPECT_TRUE(chart->Series(i)->visible()) << name;
                shown += chart->SeriesAxis(i)->visible() ? 1 : 0;
            }
            const int across = isGraph ? plot->axisRect()->width() : plot->axisRect()->height();
            const int room = isGraph ? plot->width() : plot->height() - plot->legend->outerRect().height();
            EXPECT_GE(across, room / 4) << name << " at " << size.width() << " x " << size.height();
            return shown;
        };
        const int small = shownAxes({620, 480});
        const int large = shownAxes({2400, 2000});
        EXPECT_GT(small, 0) << name;
        EXPECT_GT(large, small) << name;
        EXPECT_LT(large, 30) << name;
        EXPECT_EQ(shownAxes({620, 480}), small) << name;
    }
}

// "Save..." starts in the data folder with the window's name, and the chart is written in
// the format its name asks for.
TEST_F(ChartDisplays, SaveChartStartsInTheDataFolderAndWritesTheFormatAsked) {
    AddSample({"1", "2", "3", "4"});
    AddSample({"2", "3", "4", "5"}, 1);
    auto graph = Open<gui::TMDIGraph>();
    graph->ChooseChannel(1);
    const QString start = graph->SaveChartStart();
    EXPECT_EQ(
        start,
        QDir(QString::fromStdString(home.Path().string())).filePath(QStringLiteral("Graph Window.png")));
    struct Case {
        const char* suffix;
        QByteArray magic;
    };
    const Case cases[] = {{"png", "\x89PNG"}, {"jpg", "\xFF\xD8\xFF"}, {"bmp", "BM"}, {"pdf", "%PDF"}};
    for (const Case& c : cases) {
        const QString name =
            QFileInfo(start).dir().filePath(QStringLiteral("chart.") + QLatin1String(c.suffix));
        ASSERT_TRUE(graph->SaveTo(name)) << c.suffix;
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.suffix;
        EXPECT_TRUE(file.read(c.magic.size()) == c.magic) << c.suffix;
    }
    EXPECT_FALSE(graph->SaveTo(QDir(QString::fromStdString(home.Path().string()))
                                   .filePath(QStringLiteral("no such folder/chart.png"))));
}

TEST_F(ChartDisplays, ProfileWithoutPressureShowsSeriesButNoPoints) {
    ChannelStore bare;
    bare.DefineChannel("TEMPERATURE", "C");
    bare.DefineChannel("CONDUCTIVITY", "mS/cm");
    bare.SetStagingValue(0, "1");
    bare.CommitSample();
    state.OpenedFromMenu = 1;
    gui::TMDIBathyGraph profile({bare, config, state, &scale, home.Path(), home.Path()});
    app::FinishOpening(state);
    profile.ChooseChannel(0);
    profile.ChooseChannel(1);
    EXPECT_EQ(profile.SeriesCount(), 2);
    EXPECT_EQ(profile.DepthAxis()->label(), "DEPTH, DBAR");
    bare.SetStagingValue(0, "2");
    bare.CommitSample();
    profile.DataUpdate();
    EXPECT_EQ(profile.PointCount(0), 0);
    EXPECT_EQ(profile.PointCount(1), 0);
}

TEST_F(ChartDisplays, LegendCheckBoxHidesAndShowsItsSeries) {
    auto graph = Open<gui::TMDIGraph>();
    graph->ChooseChannel(0);
    graph->ChooseChannel(1);
    EXPECT_TRUE(graph->Chart()->legend->visible());
    EXPECT_EQ(graph->Chart()->legend->itemCount(), 2);
    graph->ToggleSeries(1);
    EXPECT_FALSE(graph->Series(1)->visible());
    EXPECT_TRUE(graph->Series(0)->visible());
    graph->ToggleSeries(1);
    EXPECT_TRUE(graph->Series(1)->visible());
}

// A crowded series drawn thinned looks as the whole line does: a cast squeezed into a few
// pixel rows, the same cast on its side (depth across), thinned by columns, and a noisy
// sensor against time. Every pixel either line lights has a lit pixel of the other at most
// one pixel away (segments joining other points may fall on the neighbouring pixel), and a
// line that lost its extremes would leave runs of pixels far from the other. Drawn without
// antialiasing, so a pixel is lit or not.
TEST_F(ChartDisplays, ThinnedSeriesLookAsTheWholeLineDoes) {
    enum class Kind { ProfileDepthDown, ProfileDepthAcross, Graph };
    const auto draw = [](bool thinned, Kind kind) {
        QCustomPlot plot;
        plot.resize(260, 90);
        plot.setAntialiasedElements(QCP::aeNone);
        plot.setPlottingHint(QCP::phFastPolylines, true);
        QCPAbstractPlottable* series = nullptr;
        if (kind == Kind::Graph) {
            auto* graph = thinned ? new gui::ThinnedGraph(plot.xAxis, plot.yAxis)
                                  : new QCPGraph(plot.xAxis, plot.yAxis);
            graph->setAdaptiveSampling(false);
            for (int i = 0; i < 1441; ++i) {
                graph->addData(i, 10.0 + 3.0 * std::sin(0.013 * i) + 0.002 * ((i * 7919) % 1000));
            }
            series = graph;
        } else {
            // Readings along the curve's key axis, depths along its value axis.
            const bool depthDown = kind == Kind::ProfileDepthDown;
            QCPAxis* readings = depthDown ? plot.xAxis : plot.yAxis;
            QCPAxis* depths = depthDown ? plot.yAxis : plot.xAxis;
            QCPCurve* curve =
                thinned ? new gui::ThinnedCurve(readings, depths) : new QCPCurve(readings, depths);
            for (int i = 0; i < 1441; ++i) {
                const double reading = 10.0 + 3.0 * std::sin(0.013 * i) + 0.001 * ((i * 7919) % 1000);
                const double depth = 100.0 + 100.0 * std::sin(i / 2000.0);
                curve->addData(i, reading, depth);
            }
            depths->setRangeReversed(true);
            series = curve;
        }
        series->setPen(QPen(Qt::black));
        series->setAntialiased(false);
        series->rescaleAxes();
        return plot.toPixmap(260, 90).toImage();
    };
    // Lit pixels of `a` with no lit pixel of `b` in their 3 x 3 neighbourhood.
    const auto strays = [](const QImage& a, const QImage& b) {
        const QRgb background = a.pixel(a.width() - 1, a.height() - 1);
        const auto lit = [background](const QImage& image, int x, int y) {
            return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
                   image.pixel(x, y) != background;
        };
        int count = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                bool near = !lit(a, x, y);
                for (int dy = -1; dy <= 1 && !near; ++dy) {
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        near = lit(b, x + dx, y + dy);
                    }
                }
                count += near ? 0 : 1;
            }
        }
        return count;
    };
    for (const Kind kind : {Kind::ProfileDepthDown, Kind::ProfileDepthAcross, Kind::Graph}) {
        const QImage thinned = draw(true, kind);
        const QImage whole = draw(false, kind);
        EXPECT_EQ(strays(thinned, whole), 0) << static_cast<int>(kind);
        EXPECT_EQ(strays(whole, thinned), 0) << static_cast<int>(kind);
        QImage blank = whole;
        blank.fill(whole.pixel(whole.width() - 1, whole.height() - 1));
        EXPECT_GT(strays(thinned, blank), 500) << static_cast<int>(kind); // the line is there
    }
}

} // namespace
} // namespace halvane::test
