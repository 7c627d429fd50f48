// One picture of each kind of window with a realistic cast, kept under build/artefacts
// for a look at what the operator sees.
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>

#include <algorithm>

#include <cmath>

#include "app/chart_legibility.h"
#include "display_fixture.h"
#include "halvane/displays/graph_display.h"
#include "halvane/displays/last_data_display.h"
#include "halvane/displays/profile_display.h"
#include "halvane/displays/scroll_display.h"
#include "halvane/displays/simple_display.h"

namespace halvane::test {
namespace {

class Screenshots : public DisplayFixture {
protected:
    void SetUp() override {
        Define({{"PRESSURE", "DBAR"},
                {"TEMPERATURE", "C"},
                {"CONDUCTIVITY", "mS/cm"},
                {"SOUND VELOCITY", "M/S"},
                {"Calc. SALINITY", "PSU"}});
        // A cast: down to 60 dbar through a thermocline and back up, one sample a second.
        for (int i = 0; i < 240; ++i) {
            const double p = 60.0 * std::sin(M_PI * i / 239.0);
            const double t = 9.0 + 8.5 / (1.0 + std::exp((p - 25.0) / 4.0));
            const double s = 34.2 + 0.02 * p;
            const double c = 29.0 + 1.1 * (t - 9.0) + 0.05 * (s - 34.0);
            const double v = 1449.2 + 4.6 * t - 0.055 * t * t + 1.34 * (s - 35) + 0.016 * p;
            auto text = [](double x, int decimals) {
                return QString::number(x, 'f', decimals).toStdString();
            };
            AddSample({text(p, 3), text(t, 3), text(c, 3), text(v, 2), text(s, 3)}, i);
        }
        QDir().mkpath(QStringLiteral(HALVANE_ARTEFACT_DIR));
    }

    // Shows the window at its size and returns what it draws before any channel is chosen.
    static QImage ShowEmpty(QWidget& window, int width, int height) {
        window.resize(width, height);
        window.show();
        return Grab(window);
    }

    static QImage Grab(QWidget& window) {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Saves the picture with the cast and checks that the cast is drawn: a good part of the
    // window differs from the same window without channels, across most of its width (a
    // trace or a column of figures, not one changed caption).
    static void SaveDrawn(QWidget& window, const QImage& empty, const char* name) {
        const QImage drawn = Grab(window);
        ASSERT_FALSE(drawn.isNull());
        ASSERT_EQ(drawn.size(), empty.size()) << name;
        long long changed = 0;
        int firstColumn = drawn.width();
        int lastColumn = -1;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (drawn.pixel(x, y) != empty.pixel(x, y)) {
                    ++changed;
                    firstColumn = std::min(firstColumn, x);
                    lastColumn = std::max(lastColumn, x);
                }
            }
        }
        const long long pixels = static_cast<long long>(drawn.width()) * drawn.height();
        EXPECT_GE(changed * 100, pixels) << name << ": " << changed << " of " << pixels << " pixels changed";
        EXPECT_GE((lastColumn - firstColumn) * 2, drawn.width())
            << name << ": changed columns " << firstColumn << " to " << lastColumn;
        EXPECT_TRUE(drawn.save(QStringLiteral(HALVANE_ARTEFACT_DIR "/%1.png").arg(QLatin1String(name))));
    }
};

TEST_F(Screenshots, EveryKindDrawsACast) {
    auto simple = Open<gui::TMDIFont>();
    QImage empty = ShowEmpty(*simple, 320, 120);
    simple->ChooseChannel(1);
    simple->DataUpdate();
    SaveDrawn(*simple, empty, "simple_display");

    auto scroll = Open<gui::TMDIScroll>();
    empty = ShowEmpty(*scroll, 560, 300);
    for (int slot = 0; slot < 4; ++slot) {
        scroll->ChooseChannel(slot);
    }
    SaveDrawn(*scroll, empty, "scroll_display");

    auto last = Open<gui::TMDILast>();
    empty = ShowEmpty(*last, 460, 180);
    for (int slot = 0; slot < 5; ++slot) {
        last->ChooseChannel(slot);
    }
    last->DataUpdate();
    SaveDrawn(*last, empty, "last_data_display");

    auto graph = Open<gui::TMDIGraph>();
    empty = ShowEmpty(*graph, 720, 420);
    for (int slot : {0, 1, 3}) {
        graph->ChooseChannel(slot);
    }
    SaveDrawn(*graph, empty, "graph_display");

    auto profile = Open<gui::TMDIBathyGraph>();
    empty = ShowEmpty(*profile, 480, 560);
    for (int slot : {1, 2, 4}) {
        profile->ChooseChannel(slot);
    }
    SaveDrawn(*profile, empty, "profile_display");
}

// Where the labels of an axis stand along it: [from, to] in pixels, in tick order.
std::vector<std::pair<double, double>> LabelSpans(const QCPAxis& axis) {
    const QFontMetrics metrics(axis.tickLabelFont());
    std::vector<std::pair<double, double>> spans;
    const QVector<double> ticks = axis.tickVector();
    const QVector<QString> labels = axis.tickVectorLabels();
    for (int i = 0; i < ticks.size() && i < labels.size(); ++i) {
        const QStringList lines = labels[i].split(QLatin1Char('\n'));
        double extent = metrics.height() * lines.size();
        if (axis.orientation() == Qt::Horizontal) {
            extent = 0;
            for (const QString& line : lines) {
                extent = std::max<double>(extent, metrics.horizontalAdvance(line));
            }
        }
        const double centre = axis.coordToPixel(ticks[i]);
        spans.emplace_back(centre - extent / 2, centre + extent / 2);
    }
    std::sort(spans.begin(), spans.end());
    return spans;
}

// Labels of every visible axis stand apart; stacked value axes leave room for the labels
// of the one inside them.
void ExpectReadableLabels(gui::ChartWindow& window, const std::string& name) {
    QCustomPlot* chart = window.Chart();
    for (QCPAxis* axis : chart->axisRect()->axes()) {
        if (!axis->visible()) {
            continue;
        }
        const auto spans = LabelSpans(*axis);
        EXPECT_FALSE(spans.empty()) << name << ": axis " << axis->label().toStdString() << " has no label";
        for (std::size_t i = 1; i < spans.size(); ++i) {
            EXPECT_GT(spans[i].first, spans[i - 1].second)
                << name << ": labels of " << axis->label().toStdString() << " run together";
        }
    }
    for (int q = 0; q + 1 < window.SeriesCount(); ++q) {
        QCPAxis* inner = window.SeriesAxis(q);
        QCPAxis* outer = window.SeriesAxis(q + 1);
        const QFontMetrics metrics(inner->tickLabelFont());
        int widest = metrics.height();
        if (inner->orientation() == Qt::Vertical) {
            for (const QString& label : inner->tickVectorLabels()) {
                widest = std::max(widest, metrics.horizontalAdvance(label));
            }
        }
        EXPECT_GE(outer->offset() - inner->offset(), widest + inner->tickLabelPadding())
            << name << ": axis " << q + 1 << " crowds axis " << q;
    }
}

TEST_F(Screenshots, ChartLabelsNeverRunTogetherFromTheSmallestWindowUp) {
    for (const QSize size : {QSize(320, 240), QSize(480, 360), QSize(900, 600)}) {
        const std::string suffix = std::to_string(size.width()) + "x" + std::to_string(size.height());
        auto graph = Open<gui::TMDIGraph>();
        QImage empty = ShowEmpty(*graph, size.width(), size.height());
        for (int slot : {0, 3}) {
            graph->ChooseChannel(slot);
        }
        SaveDrawn(*graph, empty, ("graph_" + suffix).c_str());
        ExpectReadableLabels(*graph, "graph " + suffix);

        auto profile = Open<gui::TMDIBathyGraph>();
        empty = ShowEmpty(*profile, size.width(), size.height());
        for (int slot : {3, 1}) {
            profile->ChooseChannel(slot);
        }
        SaveDrawn(*profile, empty, ("profile_" + suffix).c_str());
        ExpectReadableLabels(*profile, "profile " + suffix);
    }
}

TEST_F(Screenshots, DimSeriesAreDrawnBrightEnoughOnTheNavyPlot) {
    Define({{"Calc. SOUND VELOCITY", "M/SEC"}, {"Calc. DENSITY", "KG/M3"}}); // slots 5 and 6
    auto graph = Open<gui::TMDIGraph>();
    graph->resize(480, 320);
    graph->ChooseChannel(5);
    graph->ChooseChannel(6);
    for (int i = 0; i < graph->SeriesCount(); ++i) {
        const QColor c = graph->Series(i)->pen().color();
        const double ratio = app::ContrastRatio({c.red(), c.green(), c.blue()}, {0, 0, 64});
        EXPECT_GE(ratio, app::kDottedLineContrast) << graph->Series(i)->name().toStdString();
        EXPECT_EQ(graph->Series(i)->pen().style(), Qt::DotLine);
    }
}

// Each legend entry's line sample stands out from what it is drawn on, white and silver
// lines included: somewhere in the entry, at least ten pixels in a row have the series'
// colour while the pixels two above and two below them contrast with it by 3 or more.
TEST_F(Screenshots, EveryLegendLineSampleStandsOutFromWhatItIsDrawnOn) {
    DefineNumbered(10); // slots 5 to 14: the automatic colours, white and silver among them
    auto graph = Open<gui::TMDIGraph>();
    graph->resize(900, 400);
    graph->show();
    for (int slot = 5; slot < 15; ++slot) {
        graph->ChooseChannel(slot);
    }
    const QImage picture = Grab(*graph);
    EXPECT_TRUE(picture.save(QStringLiteral(HALVANE_ARTEFACT_DIR "/graph_legend_samples.png")));
    const auto standsOut = [&picture](QRgb line, int x, int y) {
        const auto contrast = [line](QRgb other) {
            return app::ContrastRatio({qRed(line), qGreen(line), qBlue(line)},
                                      {qRed(other), qGreen(other), qBlue(other)});
        };
        return (picture.pixel(x, y) & 0xFFFFFF) == (line & 0xFFFFFF) &&
               contrast(picture.pixel(x, y - 2)) >= 3 && contrast(picture.pixel(x, y + 2)) >= 3;
    };
    for (int i = 0; i < graph->SeriesCount(); ++i) {
        const QCPAbstractLegendItem* entry = graph->Chart()->legend->itemWithPlottable(graph->Series(i));
        ASSERT_NE(entry, nullptr);
        const QRgb line = graph->Series(i)->pen().color().rgb();
        const QRect r = entry->outerRect().intersected(picture.rect());
        int longest = 0;
        for (int y = r.top() + 2; y <= r.bottom() - 2; ++y) {
            int run = 0;
            for (int x = r.left(); x <= r.right(); ++x) {
                run = standsOut(line, x, y) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        EXPECT_GE(longest, 10) << graph->Series(i)->name().toStdString();
    }
}

TEST_F(Screenshots, ALongSeriesNameIsCutShortInTheLegendAndShownWholeOnHover) {
    Define({{"Calc. SOUND VELOCITY FROM THE CHEN AND MILLERO EQUATION", "M/SEC"}}); // slot 5
    auto graph = Open<gui::TMDIGraph>();
    graph->resize(320, 240);
    graph->show();
    graph->ChooseChannel(5);
    graph->ChooseChannel(1);
    Grab(*graph);
    // Series follow the slots: TEMPERATURE first, the long name second.
    const QString full = graph->Series(1)->name();
    const QString shown = graph->LegendText(1);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LT(shown.size(), full.size());
    EXPECT_EQ(graph->LegendText(0), graph->Series(0)->name()) << "a short name stays whole";
    // Hovering over the cut entry names the series in full.
    QCPAbstractLegendItem* entry = graph->Chart()->legend->itemWithPlottable(graph->Series(1));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(graph->LegendToolTipAt(entry->outerRect().center()), full);
    EXPECT_TRUE(entry->outerRect().right() <= graph->width()) << "the entry fits the window";
    EXPECT_TRUE(Grab(*graph).save(QStringLiteral(HALVANE_ARTEFACT_DIR "/graph_long_legend.png")));
    // Its axis title is cut short to the axis; the scale dialog names the series whole.
    const QCPAxis* axis = graph->SeriesAxis(1);
    EXPECT_TRUE(axis->label().endsWith(QChar(0x2026))) << axis->label().toStdString();
    EXPECT_LE(QFontMetrics(axis->labelFont()).horizontalAdvance(axis->label()), axis->axisRect()->height());
    AnswerScaleDialog(QStringLiteral("0"), QStringLiteral("10"), false);
    graph->AxisClicked(graph->SeriesAxis(1));
    EXPECT_EQ(scaleShownForAxis, QStringLiteral("Axis: ") + full);
}

} // namespace
} // namespace halvane::test
