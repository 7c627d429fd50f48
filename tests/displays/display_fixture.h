#pragma once
// A store, an instrument and the main window's state of their own for each test, and the
// display windows opened on them as the main window opens them.

#include <QCoreApplication>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/display_opening.h"
#include "halvane/displays/chart_scale_dialog.h"
#include "halvane/displays/display_factories.h"
#include "support/temp_folder.h"

namespace halvane::test {

struct ChannelSpec {
    const char* Name;
    const char* Unit;
};

class DisplayFixture : public ::testing::Test {
protected:
    DisplayFixture() {
        qputenv("HALVANE_HOME", home.Path().string().c_str());
        config.CompactFamily = InstrumentFamily::KorvaRunda; // family A unless a test says otherwise
    }

    gui::DisplayContext Context() { return {store, config, state, &scale, home.Path(), home.Path()}; }

    void Define(const std::vector<ChannelSpec>& channels) {
        for (const ChannelSpec& c : channels) {
            store.DefineChannel(c.Name, c.Unit);
        }
    }
    // Channels "CHANNEL 1" ... with unit "U".
    void DefineNumbered(int count) {
        for (int i = 1; i <= count; ++i) {
            store.DefineChannel("CHANNEL " + std::to_string(i), "U");
        }
    }
    // One counted sample at 10:00:00 + `second` seconds on 15/03/2026.
    void AddSample(const std::vector<std::string>& values, int second = 0,
                   const std::vector<std::string>& sds = {}) {
        for (std::size_t slot = 0; slot < values.size(); ++slot) {
            store.SetStagingValue(static_cast<int>(slot), values[slot]);
        }
        for (std::size_t slot = 0; slot < sds.size(); ++slot) {
            store.SetStagingSD(static_cast<int>(slot), sds[slot]);
        }
        const int total = 10 * 3600 + second;
        store.SetStagingTimestamp(EncodeDate(2026, 3, 15) + total / 86400,
                                  EncodeTime((total / 3600) % 24, (total / 60) % 60, total % 60));
        store.CommitSample();
    }

    // Opens a window as the main window does: from the menu or from the restore buffer.
    template <typename Window> std::unique_ptr<Window> Open(bool fromMenu = true) {
        state.OpenedFromMenu = fromMenu ? 1 : 0;
        auto window = std::make_unique<Window>(Context());
        app::FinishOpening(state);
        state.OpenedFromMenu = 0;
        return window;
    }

    // Answers the scale dialog once it is up.
    void AnswerScaleDialog(const QString& minimum, const QString& maximum, bool ok) {
        QTimer::singleShot(0, &scale, [this, minimum, maximum, ok] {
            scaleShownWithMinimum = scale.MinimumEdit()->text();
            scaleShownForAxis = scale.AxisLabel()->text();
            scaleShownWithMaximum = scale.MaximumEdit()->text();
            scale.MinimumEdit()->setText(minimum);
            scale.MaximumEdit()->setText(maximum);
            (ok ? scale.OkButton() : scale.AutoButton())->click();
            if (scale.isVisible()) { // refused: give up with "Auto"
                scaleRefused = true;
                scale.AutoButton()->click();
            }
        });
    }

    TempFolder home{"halvane-displays"};
    ChannelStore store;
    TInstrumentConfig config;
    app::MainWindowState state;
    gui::TChartScaleDlg scale;
    QString scaleShownWithMinimum;
    QString scaleShownForAxis; // the dialog's line naming the axis it sets
    QString scaleShownWithMaximum;
    bool scaleRefused = false;
};

} // namespace halvane::test
