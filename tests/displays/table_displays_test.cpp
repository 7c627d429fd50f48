/*
 * Exercises the scrolling table and the last-data table against channels and samples supplied by
 * the fixture. A test sets the configuration where it matters, opens a display, chooses channels,
 * adds samples and calls DataUpdate, or TakeSample followed by ShowTaken where taking and showing
 * are looked at apart. The scroll tests follow a sample from the store into the model and on to
 * the painted grid, and column widths out to a file that a second display reads back.
 */
#include <QHeaderView>
#include <QPaintEvent>

#include "app/column_widths_file.h"
#include "display_fixture.h"
#include "halvane/displays/last_data_display.h"
#include "halvane/displays/scroll_display.h"

namespace halvane::test {
namespace {

QStringList Headers(const QAbstractItemModel& model) {
    QStringList headers;
    for (int c = 0; c < model.columnCount(); ++c) {
        headers << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return headers;
}

// A cell without data also reads as an empty string, so tests that walk over rows assert the row
// count first.
QString Cell(const QAbstractItemModel& model, int row, int column) {
    return model.data(model.index(row, column), Qt::DisplayRole).toString();
}

class TableDisplays : public DisplayFixture {
protected:
    // The order fixes the channel numbers used below: 0 is PRESSURE, 1 is TEMPERATURE, 2 is
    // CONDUCTIVITY. Samples list their values in the same order.
    void SetUp() override { Define({{"PRESSURE", "DBAR"}, {"TEMPERATURE", "C"}, {"CONDUCTIVITY", "mS/cm"}}); }
};

TEST_F(TableDisplays, ScrollColumnsFollowSamplingAndFamily) {
    struct Case {
        int compactFamily;
        const char* sampling;
        const char* averaging;
        QStringList headers;
    };
    const Case cases[] = {
        {0, "CONT", "NONE", {"Date", "Time", "PRESSURE;DBAR", "CONDUCTIVITY;mS/cm"}},
        {0, "BURST", "FIXED", {"Date", "Time", "PRESSURE;DBAR", "SD", "CONDUCTIVITY;mS/cm", "SD"}},
        {0, "BURST", "MOVING", {"Date", "Time", "PRESSURE;DBAR", "CONDUCTIVITY;mS/cm"}},
        {0, "TRIP", "NONE", {"Date", "Time", "PRESSURE;DBAR", "CONDUCTIVITY;mS/cm"}},
        {1, "TRIP", "NONE", {"PRESSURE;DBAR", "CONDUCTIVITY;mS/cm"}},
    };
    // One sample serves all cases: each display is opened after it was added and gets its row when
    // a channel is chosen, without a DataUpdate.
    AddSample({"10.0", "15.0", "40.0"}, 0, {"0.1", "0.2", "0.3"});
    for (const Case& c : cases) {
        // All four settings are written for each case, so none carries over from the case before.
        config.CompactFamily = FamilyFromCompact(c.compactFamily == 1);
        config.CompactDisplayMask = 0;
        config.SamplingMode = c.sampling;
        config.AverageMode = c.averaging;
        auto scroll = Open<gui::TMDIScroll>();
        // Chosen as 2 then 0, yet channel 0 is expected first: columns follow channel order, not
        // the order of choice.
        scroll->ChooseChannel(2);
        scroll->ChooseChannel(0);
        EXPECT_EQ(Headers(scroll->Model()), c.headers) << c.sampling << " " << c.averaging;
        // The first reading is in column 2 behind Date and Time, or in column 0 when those two are
        // left out.
        const int first = c.headers.front() == "Date" ? 2 : 0;
        EXPECT_EQ(Cell(scroll->Model(), 0, first), "10.0");
        if (first == 2) {
            EXPECT_EQ(Cell(scroll->Model(), 0, 0), "15/03/2026");
            EXPECT_EQ(Cell(scroll->Model(), 0, 1), "10:00:00");
        }
        // Each SD stands directly after its own reading: with PRESSURE in column 2, its 0.1 is in
        // column 3.
        if (c.headers.contains("SD")) {
            EXPECT_EQ(Cell(scroll->Model(), 0, first + 1), "0.1");
        }
    }
}

TEST_F(TableDisplays, ScrollTableRefillsOnAChoiceAndKeepsAtMost1439RowsNewestOnTop) {
    auto scroll = Open<gui::TMDIScroll>();
    EXPECT_EQ(scroll->Model().rowCount(), 1);
    for (int i = 0; i < 5; ++i) {
        // The second argument is the sample's time in seconds after 10:00:00, and the first value
        // repeats the number so that a cell tells which sample it shows.
        AddSample({std::to_string(i), "t" + std::to_string(i), "c"}, i);
    }
    scroll->DataUpdate(); // nothing chosen: no rows taken
    EXPECT_EQ(scroll->DataUpdateFlag(), 0);
    scroll->ChooseChannel(0);
    scroll->ChooseChannel(1); // a second channel refills with no empty row anywhere
    ASSERT_EQ(scroll->Model().rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(Cell(scroll->Model(), row, 2), QString::number(4 - row));
        EXPECT_EQ(Cell(scroll->Model(), row, 3), QStringLiteral("t%1").arg(4 - row));
    }
    for (int i = 5; i < 1445; ++i) {
        AddSample({std::to_string(i), "t", "c"}, i);
        scroll->DataUpdate();
    }
    EXPECT_EQ(scroll->Model().rowCount(), 1439);
    EXPECT_EQ(Cell(scroll->Model(), 0, 2), "1444");
    // Samples 0 to 1444 were added; with 1444 in row 0, row 1438 holds 1444 - 1438 = 6, and 0 to 5
    // have dropped out.
    EXPECT_EQ(Cell(scroll->Model(), 1438, 2), "6");
    // 1444 seconds are 24 minutes and 4 seconds.
    EXPECT_EQ(Cell(scroll->Model(), 0, 1), "10:24:04");

    // A rebuild on a full store also ends with 1439 rows, the newest on top.
    scroll->ChooseChannel(1);
    EXPECT_EQ(scroll->Model().rowCount(), 1439);
    EXPECT_EQ(Cell(scroll->Model(), 0, 2), "1444");
}

// Samples are taken as they come and shown together; once the table is full, showing them
// moves what is drawn down and paints only the rows that came in at the top.
TEST_F(TableDisplays, ScrollRowsWaitUntilShownAndAFullTablePaintsOnlyItsNewRows) {
    auto scroll = Open<gui::TMDIScroll>();
    scroll->ChooseChannel(0);
    for (int i = 0; i < 1445; ++i) {
        AddSample({std::to_string(i), "t", "c"}, i);
        scroll->DataUpdate();
    }
    scroll->resize(400, 300);
    scroll->show();
    // The first showing paints the whole grid. It has to be over before the filter goes in, or it
    // would count as painted area.
    QCoreApplication::processEvents();
    ASSERT_TRUE(scroll->Grid()->viewport()->isVisible());

    struct PaintedArea : QObject {
        QRegion Painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                // Regions are united, so it does not matter how many paint events the change is
                // spread over.
                Painted += static_cast<QPaintEvent*>(event)->region();
            }
            // Returning false passes the event on, so the grid still paints itself.
            return false;
        }
    } painted;
    scroll->Grid()->viewport()->installEventFilter(&painted);
    for (int i = 1445; i < 1448; ++i) {
        AddSample({std::to_string(i), "t", "c"}, i);
        scroll->TakeSample();
    }
    EXPECT_EQ(Cell(scroll->Model(), 0, 2), "1444"); // not shown yet
    scroll->ShowTaken();
    QCoreApplication::processEvents();
    ASSERT_EQ(scroll->Model().rowCount(), 1439);
    EXPECT_EQ(Cell(scroll->Model(), 0, 2), "1447");
    EXPECT_EQ(Cell(scroll->Model(), 2, 2), "1445");
    // Three more samples push out three old ones: 1447 - 1438 = 9.
    EXPECT_EQ(Cell(scroll->Model(), 1438, 2), "9");
    const int rowHeight = scroll->Grid()->rowHeight(0);
    EXPECT_FALSE(painted.Painted.isEmpty());
    // Three new rows cover the top 3 * rowHeight pixels of the viewport; a full repaint would
    // reach further down.
    EXPECT_LE(painted.Painted.boundingRect().bottom(), 3 * rowHeight);

    painted.Painted = {};
    scroll->ShowTaken(); // nothing taken since: nothing to paint
    QCoreApplication::processEvents();
    EXPECT_TRUE(painted.Painted.isEmpty());
}

// Every reading is a new text: the layouts the grid keeps between paints stay within a
// few times the cells in view however long data arrive, instead of piling up.
TEST_F(TableDisplays, ScrollGridKeepsTextLayoutsOnlyForWhatIsInView) {
    auto scroll = Open<gui::TMDIScroll>();
    scroll->ChooseChannel(0);
    scroll->ChooseChannel(1);
    scroll->resize(400, 300);
    scroll->show();
    QCoreApplication::processEvents();
    gui::ScrollGridView& grid = *scroll->Grid();
    // Taken before any data arrive, so the bound cannot grow along with the number of rows.
    const qsizetype bound = 2 * grid.LayoutLimit();
    qsizetype most = 0;
    // 1500 samples go past the 1439-row limit, so both the growing and the full table are covered.
    for (int i = 0; i < 1500; ++i) {
        AddSample({std::to_string(1000 + i) + ".5", std::to_string(2000 + i) + ".25", "c"}, i);
        scroll->DataUpdate();
        QCoreApplication::processEvents(); // painted
        most = std::max(most, grid.KeptLayouts());
    }
    // Without this, a grid that reported no layouts at all would pass the upper bound.
    EXPECT_GT(most, 0);
    EXPECT_LE(most, bound);
    EXPECT_EQ(grid.LayoutLimit() * 2, bound); // the window's size did not change
}

TEST_F(TableDisplays, ScrollColumnWidthsAreSharedThroughTheColumnSizesFile) {
    auto first = Open<gui::TMDIScroll>();
    first->ChooseChannel(0);
    first->Grid()->horizontalHeader()->resizeSection(2, 133); // as the operator drags it
    // The first display is still open here, so the width must reach the file on the resize itself,
    // not on closing.
    const auto saved = app::ReadColumnWidths(home.Path() / "colsizes.ini", "Time Scroll");
    ASSERT_EQ(saved.count(2), 1U);
    EXPECT_EQ(saved.at(2), 133);

    auto second = Open<gui::TMDIScroll>();
    second->ChooseChannel(1);
    // The second display shows another channel in column 2 and still gets 133: widths belong to
    // column positions, not to channels.
    EXPECT_EQ(second->Grid()->columnWidth(2), 133);
}

TEST_F(TableDisplays, ScrollColumnsOpenedBeforeTheFirstLineFitWhatTheLinesBring) {
    auto scroll = Open<gui::TMDIScroll>(); // no line yet, no column sizes file
    scroll->ChooseChannel(0);
    AddSample({"-1234.567", "2", "3"}, 0);
    scroll->DataUpdate();
    const QFontMetrics cells(scroll->Grid()->font());
    for (int column = 0; column < 3; ++column) {
        const QString text = Cell(scroll->Model(), 0, column);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_GT(scroll->Grid()->columnWidth(column), cells.horizontalAdvance(text))
            << column << " " << text.toStdString();
    }
}

TEST_F(TableDisplays, LastDataRowsFollowTheChoiceAndFillFromTheNextLine) {
    auto last = Open<gui::TMDILast>();
    EXPECT_EQ(Headers(*last->Grid()->model()), (QStringList{"Parameter", "Date", "Time", "Reading"}));
    AddSample({"1", "2", "3"});
    // Chosen out of order; the rows still come out in channel order.
    last->ChooseChannel(2);
    last->ChooseChannel(0);
    last->ChooseChannel(1);
    ASSERT_EQ(last->Grid()->rowCount(), 3);
    EXPECT_EQ(last->Cell(0, 0), "PRESSURE;DBAR");
    EXPECT_EQ(last->Cell(2, 0), "CONDUCTIVITY;mS/cm");
    EXPECT_EQ(last->Cell(0, 3), ""); // until the next data line
    EXPECT_EQ(last->ResizeFlag(), 0);

    AddSample({"10.5", "11.5", "12.5"}, 7);
    last->DataUpdate();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(last->Cell(row, 1), "15/03/2026");
        EXPECT_EQ(last->Cell(row, 2), "10:00:07");
    }
    EXPECT_EQ(last->Cell(1, 3), "11.5");
    // The flag goes from 0 to 1 with the first filled line, which marks the columns as fitted.
    EXPECT_EQ(last->ResizeFlag(), 1);

    // The operator's widths stay once fitted.
    last->Grid()->setColumnWidth(3, 222);
    // A much longer reading than before, which would widen the column if it were fitted again.
    AddSample({"1000000.123456", "1", "1"}, 8);
    last->DataUpdate();
    EXPECT_EQ(last->Grid()->columnWidth(3), 222);

    // Choosing a channel a second time takes it away; with none left, the update flag is back at
    // 0.
    last->ChooseChannel(0);
    last->ChooseChannel(1);
    last->ChooseChannel(2);
    EXPECT_EQ(last->DataUpdateFlag(), 0);
}

TEST_F(TableDisplays, LastDataShowsSdInBurstWithFixedAveraging) {
    config.SamplingMode = "BURST";
    config.AverageMode = "FIXED";
    auto last = Open<gui::TMDILast>();
    last->ChooseChannel(1);
    EXPECT_EQ(Headers(*last->Grid()->model()), (QStringList{"Parameter", "Date", "Time", "Reading", "SD"}));
    AddSample({"1", "2", "3"}, 0, {"0.01", "0.02", "0.03"});
    last->DataUpdate();
    // Row 0 is channel 1, the only one chosen, so it shows the second SD of the sample.
    EXPECT_EQ(last->Cell(0, 4), "0.02");
}

} // namespace
} // namespace halvane::test
