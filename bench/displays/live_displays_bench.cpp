// How much of one core the program takes with all five kinds of display window open while
// a 30-channel instrument sends 16 lines a second, in real time. Baseline, measured in the
// same run: the same program and data path with no display window open. Rounds of each
// alternate; the median and the spread (lowest to highest) of the rounds are printed, with
// the ratio of the medians. Run without arguments it measures on Qt's offscreen platform
// and on X11 (xcb) under xvfb-run, each in a process of its own.
//
//   bench_live_displays [--rounds N] [--seconds S] [--picture FILE.png]
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "live_displays.h"
#include "round_spread.h"

using namespace halvane;

namespace {

// Feeds lines at 16 Hz in real time for `seconds`; the share of one core the process
// took meanwhile.
double Round(bench::LiveDisplays& live, double seconds) {
    const int lines = static_cast<int>(seconds * bench::kLinesPerSecond);
    QElapsedTimer clock;
    QEventLoop loop;
    int fed = 0;
    QTimer next;
    next.setSingleShot(true);
    next.setTimerType(Qt::PreciseTimer);
    const double c0 = bench::CpuSeconds();
    const double w0 = bench::WallSeconds();
    clock.start();
    QObject::connect(&next, &QTimer::timeout, &loop, [&] {
        live.FeedLine();
        if (++fed >= lines) {
            loop.quit();
            return;
        }
        const double due = fed * 1000.0 / bench::kLinesPerSecond;
        next.start(std::max(0, static_cast<int>(due - static_cast<double>(clock.elapsed()))));
    });
    next.start(0);
    loop.exec();
    // The last line's paced repaint belongs to the round.
    QTimer::singleShot(2 * app::kChartRepaintIntervalMs, &loop, &QEventLoop::quit);
    loop.exec();
    return (bench::CpuSeconds() - c0) / (bench::WallSeconds() - w0) * 100.0;
}

// Fills the store, the scroll table and the charts, as after 90 s of data.
void Fill(bench::LiveDisplays& live) {
    while (live.Lines() < SampleCapacity + 16) {
        live.FeedLine();
        if (live.Lines() % 16 == 0) {
            live.Form().ShowDisplayChanges();
        }
        QApplication::processEvents();
    }
    live.Form().ShowDisplayChanges();
    QApplication::processEvents();
}

int Measure(int argc, char** argv, int rounds, double seconds, const QString& picture) {
    QApplication app(argc, argv);
    const auto base = std::filesystem::temp_directory_path() /
                      ("halvane-live-displays-" + std::to_string(QCoreApplication::applicationPid()));
    bench::LiveDisplays baseline(base / "baseline", false);
    bench::LiveDisplays live(base / "live", true);
    Fill(baseline);
    Fill(live);
    if (!picture.isEmpty()) {
        // What the windows show, to check that the measured windows draw what they should.
        live.Form().grab().save(picture);
    }

    std::vector<double> without;
    std::vector<double> with;
    for (int r = 0; r < rounds; ++r) {
        without.push_back(Round(baseline, seconds));
        with.push_back(Round(live, seconds));
    }
    const bench::Spread b = bench::SpreadOf(without);
    const bench::Spread w = bench::SpreadOf(with);
    std::printf("%s: five display windows, %d channels, %.0f lines/s, %d rounds of %.0f s\n",
                qPrintable(QGuiApplication::platformName()), bench::kChannels, bench::kLinesPerSecond, rounds,
                seconds);
    std::printf("  baseline, no display window   %5.2f %% of a core  (%.2f .. %.2f)\n", b.Median, b.Low,
                b.High);
    std::printf("  five display windows          %5.2f %% of a core  (%.2f .. %.2f)   target <= 5 %%: %s\n",
                w.Median, w.Low, w.High, w.Median <= 5.0 ? "met" : "NOT MET");
    std::printf("  the windows' own share        %5.2f %% of a core;  ratio to baseline %.2f\n",
                w.Median - b.Median, b.Median > 0 ? w.Median / b.Median : 0.0);
    std::fflush(stdout);
    live.Form().close();
    baseline.Form().close();
    std::filesystem::remove_all(base);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    double seconds = 6.0;
    bool child = false;
    QString picture;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::max(1.0, std::atof(argv[++i]));
        } else if (arg == "--picture" && i + 1 < argc) {
            picture = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--here") {
            child = true;
        }
    }
    if (child) {
        return Measure(argc, argv, rounds, seconds, picture);
    }
    const std::string self = argv[0];
    const std::string options =
        " --here --rounds " + std::to_string(rounds) + " --seconds " + std::to_string(seconds);
    int failures = 0;
    failures += std::system(("QT_QPA_PLATFORM=offscreen '" + self + "'" + options).c_str()) != 0;
    failures +=
        std::system(("QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1600x1200x24' '" + self + "'" + options)
                        .c_str()) != 0;
    return failures == 0 ? 0 : 1;
}
