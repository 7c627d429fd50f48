// Memory of the program with all five display windows open while data arrive at 16 Hz:
// 30 channels for at least ten minutes of virtual time, the windows repainted at the rate
// the main window paces them. The resident set size is taken once the store, the scroll
// table and the charts are full (their steady size) and again at the end; the end may not
// exceed the start by more than 2 MB. Exit status 1 when it does.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "live_displays.h"

using namespace halvane;

namespace {

// Lines as they come in at 16 Hz; the windows show what they took at their own pace.
void Feed(bench::LiveDisplays& live, long lines) {
    for (long i = 0; i < lines; ++i) {
        live.FeedLine();
        // The paced repaint falls due every 100 ms, i.e. after every 1.6 lines.
        if ((live.Lines() * 10) % 16 < 10) {
            live.Form().ShowDisplayChanges();
        }
        QApplication::processEvents();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    double minutes = 10.0;
    if (argc > 2 && std::string(argv[1]) == "--minutes") {
        minutes = std::max(10.0, std::atof(argv[2]));
    }
    QApplication app(argc, argv);
    const auto home = std::filesystem::temp_directory_path() / "halvane-displays-soak";
    std::filesystem::remove_all(home);
    bench::LiveDisplays live(home, true);

    // Until everything holds as much as it ever will: the store's 1440 samples, the scroll
    // window's 1439 rows, 1441 points per series, and two minutes more, as the charts'
    // containers keep up to half as many points again before they squeeze.
    Feed(live, SampleCapacity + static_cast<long>(120 * bench::kLinesPerSecond));
    const double startMb = bench::RssMb();
    std::printf("Five display windows, %d channels, %.0f Hz, %s\n", bench::kChannels, bench::kLinesPerSecond,
                qPrintable(QGuiApplication::platformName()));
    std::printf("  RSS at start (store and windows full)  %8.1f MB\n", startMb);
    std::fflush(stdout);

    const long perMinute = static_cast<long>(60 * bench::kLinesPerSecond);
    const int wholeMinutes = static_cast<int>(minutes + 0.999);
    for (int minute = 1; minute <= wholeMinutes; ++minute) {
        const double c0 = bench::CpuSeconds();
        Feed(live, perMinute);
        std::printf("  after %3d min of data                  %8.1f MB   (%.1f s CPU for the minute)\n",
                    minute, bench::RssMb(), bench::CpuSeconds() - c0);
        std::fflush(stdout);
    }
    const double endMb = bench::RssMb();
    const bool met = endMb <= startMb + 2.0;
    std::printf("  RSS at end                             %8.1f MB   growth %+.1f MB   target <= +2 MB: %s\n",
                endMb, endMb - startMb, met ? "met" : "NOT MET");
    live.Form().close();
    std::filesystem::remove_all(home);
    return met ? 0 : 1;
}
