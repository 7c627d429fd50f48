// One picture of each kind of window with a realistic cast, kept under build/artefacts
// for a look at what the operator sees.
#include <QDir>
#include <QImage>
#include <QPixmap>

#include <algorithm>

#include <cmath>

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

} // namespace
} // namespace halvane::test
