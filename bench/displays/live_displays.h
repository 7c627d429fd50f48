#pragma once
// The program's main window with one display window of each of the five kinds open, fed
// with family-A data lines of 30 channels through the real acquisition chain (parser,
// store, recorder, fan-out), each line stamped on a virtual 16 Hz clock. Shared by the
// display benchmarks.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/date_time.h"
#include "halvane/displays/display_window_base.h"
#include "halvane/main_form.h"

namespace halvane::bench {

inline constexpr int kChannels = 30;
inline constexpr double kLinesPerSecond = 16.0;

inline double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

inline double WallSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Resident set size of this process in MB.
inline double RssMb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        std::getline(status, key);
    }
    return 0;
}

class LiveDisplays {
public:
    // `withWindows` false: the same program and data path with no display window open.
    LiveDisplays(const std::filesystem::path& home, bool withWindows) {
        std::filesystem::create_directories(home);
        qputenv("HALVANE_HOME", QByteArray::fromStdString(home.string()));
        gui::MainFormOptions options;
        options.Folders.Root = home;
        (void)options.Folders.CreateMissing();
        options.ScanPorts = false;
        options.StartDelayMs = 0;
        form_ = std::make_unique<gui::TMainForm>(options);
        // Nobody answers dialogs here: the "Halvane Ready?" notice is passed over and an
        // error is printed.
        gui::OperatorDialogs dialogs = form_->Dialogs();
        dialogs.RunModal = [](QDialog&) { return 1; };
        dialogs.ShowError = [](const QString& text) {
            std::fprintf(stderr, "error: %s\n", qPrintable(text));
        };
        form_->SetDialogs(dialogs);
        form_->resize(1280, 1000);
        form_->show();
        for (int i = 0; i < 50 && !form_->StartUpDone(); ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }

        // A family-A instrument sampling continuously, pressure first.
        app::ProgramState& state = form_->State();
        state.Instrument.Config.CompactFamily = InstrumentFamily::KorvaRunda;
        state.Instrument.Config.SamplingMode = "CONT";
        ChannelStore& store = state.Instrument.Store;
        store.DefineChannel("PRESSURE", "DBAR");
        store.PressureIndex = 0;
        for (int slot = 1; slot < kChannels; ++slot) {
            store.DefineChannel("CHANNEL " + std::to_string(slot + 1), "UNIT");
        }
        start_ = EncodeDate(2026, 3, 15) + EncodeTime(10, 0, 0);
        if (!withWindows) {
            return;
        }
        const app::DisplayKind kinds[] = {app::DisplayKind::Simple, app::DisplayKind::Scroll,
                                          app::DisplayKind::LastData, app::DisplayKind::Graph,
                                          app::DisplayKind::Profile};
        const QRect places[] = {{0, 0, 320, 120},
                                {0, 130, 620, 420},
                                {0, 560, 620, 400},
                                {630, 0, 620, 480},
                                {630, 490, 620, 470}};
        for (std::size_t i = 0; i < std::size(kinds); ++i) {
            form_->OpenDisplayFromMenu(kinds[i]);
            QMdiSubWindow* child = form_->MdiArea()->activeSubWindow();
            child->setGeometry(places[i]);
            auto* window = static_cast<gui::DisplayWindowBase*>(child->widget());
            if (kinds[i] == app::DisplayKind::Simple) {
                window->ChooseChannel(1);
            } else {
                for (int slot = 0; slot < kChannels; ++slot) {
                    window->ChooseChannel(slot);
                }
            }
        }
        QApplication::processEvents();
    }

    gui::TMainForm& Form() { return *form_; }

    // The next data line as the instrument sends it, through the real chain; its arrival
    // time runs on the virtual 16 Hz clock.
    void FeedLine() {
        const long i = lines_++;
        line_.clear();
        char field[32];
        // Pressure goes down and up a 200 dbar cast; the others wander with noise, so
        // their texts keep changing as real readings do.
        const double pressure = 100.0 + 100.0 * std::sin(static_cast<double>(i) / 2000.0);
        for (int slot = 0; slot < kChannels; ++slot) {
            const double value = slot == 0
                                     ? pressure
                                     : 10.0 * slot + 3.0 * std::sin(0.013 * static_cast<double>(i) + slot) +
                                           0.001 * static_cast<double>((i * 7919 + slot * 104729) % 1000);
            std::snprintf(field, sizeof field, "%s%.3f\tA\t", slot == 0 ? "+" : "", value);
            line_ += field;
        }
        line_.pop_back(); // no separator after the last field
        const DateTime arrived = start_ + static_cast<double>(i) / kLinesPerSecond / 86400.0;
        form_->Operations().Chain().OnDataLine(line_, arrived);
    }
    long Lines() const { return lines_; }

private:
    std::unique_ptr<gui::TMainForm> form_;
    DateTime start_ = 0;
    long lines_ = 0;
    std::string line_;
};

} // namespace halvane::bench
