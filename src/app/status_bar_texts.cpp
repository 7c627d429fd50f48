/*
 * Words the status bar, the window title and the end-of-run message from the state of the data
 * watch, the recording and the displayed file. The functions keep no state, so callers ask again
 * whenever something changes. A displayed file takes precedence over a live or stale run, but a
 * lost link is still reported in the instrument field.
 */
#include "app/status_bar_texts.h"

namespace halvane::app {
namespace {

std::string ClockText(DateTime value) {
    return FormatTime(value);
}

std::string Plural(long long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

// Cuts after the last slash of either kind, so "data/a\run.txt" gives "run.txt". A path without
// one is returned whole, and one ending in a slash gives an empty name.
std::string ShortFileName(std::string_view path) {
    const std::size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string FileViewText(std::string_view path, int samples) {
    return "File: " + ShortFileName(path) + " (" + Plural(samples, "sample", "samples") + ")";
}

// Text is diverted only while a file is displayed during a run; then panel 1 and the two exact run
// texts go to the instrument field, and the rest stays in its panel.
StatusTarget RouteStatus(int panel, std::string_view text, bool fileDisplayed, bool running) {
    if (!fileDisplayed || !running) {
        return StatusTarget::Panel;
    }
    if (panel == 1 || text == "Instrument Running" || text == "Run Instrument") {
        return StatusTarget::InstrumentField;
    }
    return StatusTarget::Panel;
}

InstrumentFieldText InstrumentField(const DataWatch& watch, bool fileDisplayed) {
    switch (watch.State()) {
    case DataState::NoRun:
        return {};
    case DataState::Live:
    case DataState::Stale:
        // Behind a displayed file the instrument's lines are not taken, so not watched.
        if (fileDisplayed) {
            return {"Instrument running (not shown while a file is displayed)", false};
        }
        if (watch.State() == DataState::Live) {
            return {"Live data", false};
        }
        return {"No data since " + ClockText(watch.Since()), true};
    case DataState::Ended:
        break;
    }
    const std::string last =
        watch.LastData() ? "last data line " + ClockText(*watch.LastData()) : "no data line";
    // The fallback of 0 keeps a missing end time from throwing.
    const DateTime at = watch.EndedAt().value_or(0);
    return {"Link lost at " + ClockText(at) + ", " + last, true};
}

// Stale and ended runs share one wording here, and a displayed file silences both, unlike in
// InstrumentField.
std::string StaleNotice(const DataWatch& watch, bool fileDisplayed) {
    if (fileDisplayed) {
        return {};
    }
    switch (watch.State()) {
    case DataState::Stale:
    case DataState::Ended:
        return "No data since " + ClockText(watch.Since());
    default:
        return {};
    }
}

std::string RecordingFieldText(std::string_view path, long long samples) {
    if (path.empty()) {
        return {};
    }
    return "REC " + ShortFileName(path) + ": " + Plural(samples, "sample", "samples");
}

// A missing path means no recording; an empty path that is present still gives the recording
// title, whereas RecordingFieldText takes an empty path as nothing to show.
std::string MainWindowTitle(std::optional<std::string_view> recordingPath) {
    if (!recordingPath) {
        return "Halvane";
    }
    return "Halvane - Recording " + ShortFileName(*recordingPath);
}

// The reason is used for a lost port alone, in brackets if not empty; other endings are worded as
// the instrument falling silent.
std::string RunEndedText(RunEnd end, std::string_view port, std::string_view reason,
                         std::optional<DateTime> lastData, DateTime endedAt) {
    const std::string last =
        lastData ? "the last data line came at " + ClockText(*lastData) : "no data line came";
    if (end == RunEnd::PortLost) {
        std::string text =
            "Link lost at " + ClockText(endedAt) + ": the serial port " + std::string(port) + " went away";
        if (!reason.empty()) {
            text += " (" + std::string(reason) + ")";
        }
        return text + "; " + last;
    }
    return "Link lost at " + ClockText(endedAt) + ": the instrument stopped sending data; " + last;
}

} // namespace halvane::app
