// Start-up of halvane beside a minimal Qt Widgets program: the time from starting each
// program until the X server maps its first top-level window, and the CPU time the program
// used until then. Rounds alternate between the two; the median and spread of each and the
// ratio of the medians are printed. Needs an X server: without DISPLAY it runs itself
// under xvfb-run.
//
//   bench_startup [--rounds N]
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "round_spread.h"

using halvane::bench::Spread;
using halvane::bench::SpreadOf;

namespace {

struct Start {
    double MappedMs = 0;
    double CpuMs = 0;
};

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Starts `program`, waits until a top-level window is mapped, then ends the program.
std::optional<Start> StartOnce(xcb_connection_t* x, const char* program, const std::string& home) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
        std::free(event); // left over from the previous program
    }
    const double t0 = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        setenv("HALVANE_HOME", home.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::optional<Start> result;
    const int fd = xcb_get_file_descriptor(x);
    while (!result && NowMs() - t0 < 30000) {
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 50);
        while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (!map->override_redirect && !result) {
                    result = Start{NowMs() - t0, 0};
                }
            }
            std::free(event);
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "%s ended before it showed a window\n", program);
            return std::nullopt;
        }
    }
    kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (result) {
        result->CpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    } else {
        std::fprintf(stderr, "%s showed no window within 30 s\n", program);
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 9;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') {
        std::string command = "xvfb-run -a -s '-screen 0 1600x1200x24' '" + std::string(argv[0]) + "'";
        for (int i = 1; i < argc; ++i) {
            command += " '" + std::string(argv[i]) + "'";
        }
        return std::system(command.c_str()) == 0 ? 0 : 1;
    }

    int screenNumber = 0;
    xcb_connection_t* x = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(x) != 0) {
        std::fprintf(stderr, "no X server at DISPLAY\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    // A program folder of its own; the first start (folders made, the guide copied) is a
    // warm-up for both programs and not counted.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("halvane-startup-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    if (!StartOnce(x, MINIMAL_PROGRAM, home.string()) || !StartOnce(x, HALVANE_PROGRAM, home.string())) {
        return 1;
    }
    std::vector<double> minimalMs, minimalCpu, halvaneMs, halvaneCpu;
    for (int r = 0; r < rounds; ++r) {
        const auto minimal = StartOnce(x, MINIMAL_PROGRAM, home.string());
        const auto halvane = StartOnce(x, HALVANE_PROGRAM, home.string());
        if (!minimal || !halvane) {
            return 1;
        }
        minimalMs.push_back(minimal->MappedMs);
        minimalCpu.push_back(minimal->CpuMs);
        halvaneMs.push_back(halvane->MappedMs);
        halvaneCpu.push_back(halvane->CpuMs);
    }
    std::filesystem::remove_all(home);
    xcb_disconnect(x);

    const Spread mm = SpreadOf(minimalMs), mc = SpreadOf(minimalCpu), hm = SpreadOf(halvaneMs),
                 hc = SpreadOf(halvaneCpu);
    std::printf("Start-up until the first window is mapped (X server, %d alternating rounds)\n", rounds);
    std::printf("  minimal Qt Widgets program  %7.1f ms  (%.1f .. %.1f)   CPU %6.1f ms  (%.1f .. %.1f)\n",
                mm.Median, mm.Low, mm.High, mc.Median, mc.Low, mc.High);
    std::printf("  halvane                     %7.1f ms  (%.1f .. %.1f)   CPU %6.1f ms  (%.1f .. %.1f)\n",
                hm.Median, hm.Low, hm.High, hc.Median, hc.Low, hc.High);
    const double ratio = hm.Median / mm.Median;
    std::printf("  ratio halvane / minimal     %7.2f x (CPU %.2f x)   target <= 1.5 x: %s\n", ratio,
                hc.Median / mc.Median, ratio <= 1.5 ? "met" : "NOT MET");
    return 0;
}
