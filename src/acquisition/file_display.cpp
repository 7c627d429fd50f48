/*
 * Switches the program between showing a data file and showing real-time data. Both directions set
 * FileDisplayMode, stop a recorder if there is one, empty the store and adjust the command flags
 * in the shared AcquisitionState. Opening then has ReadDataFile fill the emptied store and passes
 * its status and error texts to the Ui.
 */
#include "acquisition/file_display.h"

#include <cmath>

#include "acquisition/file_io.h"

namespace halvane {
namespace {

// Splits the time into whole day and fraction: 45000.75 becomes day 45000 and time 0.75.
void EmptyStore(ChannelStore& store, DateTime now) {
    const double day = std::floor(now);
    store.Empty(day, now - day);
}

} // namespace

// A sampling mode other than these three leaves the flag as it was.
void UpdatePlainDisplays(const TInstrumentConfig& config, AcquisitionState& state) {
    if (config.SamplingMode == "TRIP") {
        state.PlainDisplaysEnabled = false;
    } else if (config.SamplingMode == "CONT" || config.SamplingMode == "BURST") {
        state.PlainDisplaysEnabled = true;
    }
}

DataFileResult OpenDataFile(const std::filesystem::path& path, ChannelStore& store, TInstrumentConfig& config,
                            AcquisitionState& state, Recorder* recorder, const Clock& clock, Ui& ui,
                            const DataFileOptions& options, const MessagePump& pump) {
    state.FileDisplayMode = 1;
    LetMessagesRun(pump);
    // One clock reading serves both the emptied store and the fallback start time of the file.
    const DateTime now = clock.Now();
    EmptyStore(store, now);
    store.WindowChannelMasks.push_back(0);
    if (recorder) {
        recorder->StopRecording();
    }
    state.Commands.StopSavingFile = false;
    state.Commands.RealTimeDisplay = true;

    const std::string name = PathText(path);
    ui.SetStatus(1, name);
    state.OpenedFileName = name;
    DataFileResult result = ReadDataFile(path, store, config, now, options);
    // Without a mode line, SamplingMode still holds the value from before the file was opened, so
    // it must not switch the displays.
    if (result.Format == DataFileFormat::Compact && result.ModeLineRead) {
        UpdatePlainDisplays(config, state);
    }
    if (!result.StatusText.empty()) {
        ui.SetStatus(0, result.StatusText);
    }
    if (!result.Error.empty()) {
        ui.ShowError(result.Error);
    }
    LetMessagesRun(pump);
    state.Commands.OpenFile = true;
    return result;
}

void LeaveFileDisplay(ChannelStore& store, AcquisitionState& state, Recorder* recorder, const Clock& clock,
                      StatusSink& status) {
    if (recorder) {
        recorder->StopRecording();
    }
    state.FileDisplayMode = 0;
    EmptyStore(store, clock.Now());
    state.Commands.StopSavingFile = false;
    state.Commands.SaveFile = true;
    state.Commands.OpenFile = true;
    state.Commands.RealTimeDisplay = false;
    status.SetStatus(1, "RealTime Data");
}

} // namespace halvane
