#pragma once
// What the main window's status bar and title say about the data on screen, so that a
// surveyor can tell at a glance whether the windows show a file or the running
// instrument, whether that is current, and whether it is being recorded. The window only
// shows these texts.

#include <optional>
#include <string>
#include <string_view>

#include "app/data_watch.h"
#include "core/date_time.h"

namespace halvane::app {

// The last path element of a file name ("/data/cast.000" -> "cast.000").
std::string ShortFileName(std::string_view path);

// Panel 1 while a data file is displayed: "File: cast.000 (180 samples)".
std::string FileViewText(std::string_view path, int samples);

// Where a status text of the engines goes while a data file is displayed and the
// instrument keeps running: its lines and "Instrument Running" belong to the instrument
// field, so that they never read as the file's values.
enum class StatusTarget { Panel, InstrumentField };
StatusTarget RouteStatus(int panel, std::string_view text, bool fileDisplayed, bool running);

// The instrument field: "Live data", "No data since 10:02:03", "Link lost at 10:04:00,
// last data line 10:02:03", what a running instrument does behind a displayed file, or
// nothing when no instrument runs.
struct InstrumentFieldText {
    std::string Text;
    bool Warning = false; // shown as a warning (stale or ended)
};
InstrumentFieldText InstrumentField(const DataWatch& watch, bool fileDisplayed);

// The notice every display window shows over greyed values while its data are not
// current ("No data since 10:02:03"); empty while they are, and for a displayed file.
std::string StaleNotice(const DataWatch& watch, bool fileDisplayed);

// The recording field: "REC cast.000: 42 samples"; empty when nothing is recorded.
std::string RecordingFieldText(std::string_view path, long long samples);

// The main window's title: "Halvane", or "Halvane - Recording cast.000".
std::string MainWindowTitle(std::optional<std::string_view> recordingPath);

// Panel 0 when a run ends by itself: says the link was lost (or the instrument fell
// silent) and names the time of the last data line.
std::string RunEndedText(RunEnd end, std::string_view port, std::string_view reason,
                         std::optional<DateTime> lastData, DateTime endedAt);

} // namespace halvane::app
