// One picture of each kind of window with a realistic cast, kept under build/artefacts
// for a look at what the operator sees.
#include <QDir>
#include <QPixmap>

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

    void Save(QWidget& window, int width, int height, const char* name) {
        window.resize(width, height);
        window.show();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        const QPixmap picture = window.grab();
        EXPECT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(QStringLiteral(HALVANE_ARTEFACT_DIR "/%1.png").arg(QLatin1String(name))));
    }
};

TEST_F(Screenshots, EveryKindDrawsACast) {
    auto simple = Open<gui::TMDIFont>();
    simple->ChooseChannel(1);
    simple->DataUpdate();
    Save(*simple, 320, 120, "simple_display");

    auto scroll = Open<gui::TMDIScroll>();
    for (int slot = 0; slot < 4; ++slot) {
        scroll->ChooseChannel(slot);
    }
    Save(*scroll, 560, 300, "scroll_display");

    auto last = Open<gui::TMDILast>();
    for (int slot = 0; slot < 5; ++slot) {
        last->ChooseChannel(slot);
    }
    last->DataUpdate();
    Save(*last, 460, 180, "last_data_display");

    auto graph = Open<gui::TMDIGraph>();
    for (int slot : {0, 1, 3}) {
        graph->ChooseChannel(slot);
    }
    Save(*graph, 720, 420, "graph_display");

    auto profile = Open<gui::TMDIBathyGraph>();
    for (int slot : {1, 2, 4}) {
        profile->ChooseChannel(slot);
    }
    Save(*profile, 480, 560, "profile_display");
}

} // namespace
} // namespace halvane::test
