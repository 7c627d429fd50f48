// How much of one core the display windows take while data arrives at 16 Hz: a graph
// window with 30 channels of 1441 points, and a scroll window of 30 channels at 1439 rows.
// Each sample is measured as the main window's fan-out does it (DataUpdate: append,
// replot and paint). Drawn offscreen unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/display_opening.h"
#include "halvane/displays/chart_scale_dialog.h"
#include "halvane/displays/graph_display.h"
#include "halvane/displays/scroll_display.h"

using namespace halvane;

namespace {

// Processor time of the whole process, all threads together; time spent waiting is not in it.
double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The clock's starting point is arbitrary, so only differences between two calls mean anything.
double WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Counts on through the filling and both windows' measurements and is never reset, so the
// timestamps keep rising from one window to the next.
int sampleNumber = 0;

// Stages a text for every slot, then the timestamp, and commits them as one sample. Each slot
// swings by 5 around ten times its number: sample 0 gives slot 2 the text "24.546", from 20 + 5
// sin(2).
void AddSample(ChannelStore& store) {
    const int i = sampleNumber++;
    char text[32];
    for (int slot = 0; slot < MaxChannels; ++slot) {
        std::snprintf(text, sizeof text, "%.3f", 10.0 * slot + 5.0 * std::sin(0.01 * i + slot));
        store.SetStagingValue(slot, text);
    }
    // Seconds since midnight of the first day, starting at 10:00:00 and rising by one per sample,
    // whatever rate is being modelled. Whole days go into the date: sample 50400 makes 86400
    // seconds, which is 00:00:00 on 16 March.
    const int total = 10 * 3600 + i;
    store.SetStagingTimestamp(EncodeDate(2026, 3, 15) + total / 86400,
                              EncodeTime((total / 3600) % 24, (total / 60) % 60, total % 60));
    store.CommitSample();
}

struct Measure {
    double cpuMsPerSample = 0;
    double wallMsPerSample = 0;
};

// CPU and wall time of DataUpdate alone, the store's own append left out.
template <typename Window> Measure PerSample(Window& window, ChannelStore& store, int samples) {
    double cpu = 0;
    double wall = 0;
    for (int i = 0; i < samples; ++i) {
        AddSample(store);
        const double c0 = CpuMs();
        const double w0 = WallMs();
        window.DataUpdate();
        QCoreApplication::processEvents(); // the fan-out's own pass after all windows
        cpu += CpuMs() - c0;
        wall += WallMs() - w0;
    }
    // `samples` must be above zero, as both sums are divided by it.
    return {cpu / samples, wall / samples};
}

const char* Met(bool ok) {
    return ok ? "met" : "NOT MET";
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication is constructed, which is when Qt chooses its platform
    // plugin. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const auto setup = std::filesystem::temp_directory_path() / "halvane-displays-bench";
    std::filesystem::create_directories(setup);

    ChannelStore store;
    for (int slot = 0; slot < MaxChannels; ++slot) {
        store.DefineChannel("CHANNEL " + std::to_string(slot + 1), "UNIT");
    }
    TInstrumentConfig config;
    config.CompactFamily = InstrumentFamily::KorvaRunda;
    app::MainWindowState state;
    gui::TChartScaleDlg scale;
    const gui::DisplayContext context{store, config, state, &scale, setup, setup};
    // The store is filled before a window exists, so that the graph's rebuilds below have a full
    // store to replay.
    for (int i = 0; i < SampleCapacity; ++i) {
        AddSample(store);
    }

    // --- graph window ---------------------------------------------------------------
    // "--scroll-only" leaves it out, for profiling the scroll window alone.
    const bool scrollOnly = argc > 1 && std::string(argv[1]) == "--scroll-only";
    if (!scrollOnly) {
        state.OpenedFromMenu = 1;
        gui::TMDIGraph graph(context);
        app::FinishOpening(state);
        graph.resize(1024, 700);
        graph.show();
        for (int slot = 0; slot < MaxChannels; ++slot) {
            graph.ChooseChannel(slot);
        }
        // Handles the events left by showing the window and choosing channels, so that they do not
        // fall into the first timed rebuild.
        QCoreApplication::processEvents();

        std::vector<double> rebuilds;
        for (int run = 0; run < 5; ++run) {
            const double c0 = CpuMs();
            graph.RebuildView();
            // Inside the timing on purpose: repaints that the rebuild only queued are carried out
            // here and count towards its cost.
            QCoreApplication::processEvents();
            rebuilds.push_back(CpuMs() - c0);
        }
        std::sort(rebuilds.begin(), rebuilds.end());
        const double rebuildMs = rebuilds[rebuilds.size() / 2];
        // Read before further samples arrive, so it is the number of points the rebuild alone
        // produced.
        const int replayed = graph.PointCount(0);

        // The measurements of these eight samples are thrown away.
        PerSample(graph, store, 8); // up to 1441 points per series, and warm
        const int points = graph.PointCount(0);
        const Measure graphSample = PerSample(graph, store, 160);
        // Milliseconds per sample times 16 samples a second, as a percentage of the 1000 ms one
        // core has: 5 ms per sample would be 80 ms a second, or 8 %. The 25 % target thus allows
        // 15.6 ms per sample.
        const double share = graphSample.cpuMsPerSample * 16.0 / 1000.0 * 100.0;

        std::printf(
            "Graph window, %d channels, %d points per series (rebuild replays %d samples), 1024 x 700, %s\n",
            graph.SeriesCount(), points, replayed, qPrintable(QGuiApplication::platformName()));
        std::printf("  full rebuild (median of 5)      %8.1f ms CPU   target < 200 ms: %s\n", rebuildMs,
                    Met(rebuildMs < 200.0));
        std::printf("  per sample (append + replot)    %8.2f ms CPU  (%.2f ms wall)\n",
                    graphSample.cpuMsPerSample, graphSample.wallMsPerSample);
        std::printf("  share of one core at 16 Hz      %8.1f %%       target <= 25 %%: %s\n", share,
                    Met(share <= 25.0));
        // The graph is destroyed at the end of this block, so it adds nothing to the scroll
        // window's figures.
        graph.hide();
    }

    // --- scroll window --------------------------------------------------------------
    state.OpenedFromMenu = 1;
    gui::TMDIScroll scroll(context);
    app::FinishOpening(state);
    scroll.resize(1024, 700);
    scroll.show();
    // With every channel chosen, each new sample brings a full row of texts.
    for (int slot = 0; slot < MaxChannels; ++slot) {
        scroll.ChooseChannel(slot);
    }
    QCoreApplication::processEvents();
    PerSample(scroll, store, 8);
    const int rows = scroll.Model().rowCount();
    std::printf("Scroll window, %d columns, %d rows\n", scroll.Model().columnCount(), rows);
    // The same window at three sizes, and hidden (the table's own work without painting).
    const QSize sizes[] = {{1024, 700}, {640, 480}, {320, 240}};
    // The layout and repaint that a new size causes are handled before PerSample starts, so only
    // the samples are charged. The 2 ms target comes to 3.2 % of a core at 16 Hz.
    for (const QSize& size : sizes) {
        scroll.resize(size);
        QCoreApplication::processEvents();
        const Measure m = PerSample(scroll, store, 160);
        std::printf("  per sample at %4d x %3d         %8.2f ms CPU  (%.2f ms wall)   target <= 2 ms: %s\n",
                    size.width(), size.height(), m.cpuMsPerSample, m.wallMsPerSample,
                    Met(m.cpuMsPerSample <= 2.0));
    }
    // The size stays at 320 x 240, so the gap between this figure and the one printed just before
    // it is roughly what painting costs at that size.
    scroll.hide();
    const Measure hidden = PerSample(scroll, store, 160);
    std::printf("  per sample hidden (no painting)  %8.2f ms CPU\n", hidden.cpuMsPerSample);
    std::filesystem::remove_all(setup);
    // A missed target shows only in the printed text; the exit status is 0 either way.
    return 0;
}
