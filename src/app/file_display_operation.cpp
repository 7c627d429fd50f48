#include "app/file_display_operation.h"

#include "acquisition/file_display.h"
#include "app/table_view_rules.h"

namespace halvane::app {

FileDisplay OpenFileForDisplay(ProgramState& state, const std::filesystem::path& path, Recorder* recorder,
                               const Clock& clock, Ui& ui, const MessagePump& pump, OperationGate* gate) {
    FileDisplay display;
    const OperationScope operation(gate, Operation::OpenFile);
    if (!operation.Granted()) {
        display.Refused = true;
        return display;
    }
    state.Window.FileDisplayMode = 1;
    // The store is emptied once, here; a user-display restore that follows must not
    // empty it again.
    display.File = OpenDataFile(path, state.Instrument.Store, state.Instrument.Config, state.Acquisition,
                                recorder, clock, ui, {}, pump);
    state.Window.ResetStorePending = 0;
    state.Instrument.Flags.TimeSeriesDisplaysEnabled = state.Acquisition.PlainDisplaysEnabled;
    // The file's header set the sampling and averaging modes, so the tables' rule holds.
    display.StandardDeviations = ShowsStandardDeviation(state.Instrument.Config);
    display.UnusableReason = UnusableDataReason(display.File, state.Instrument.Store);
    display.Warnings = CountWarnings(display.File);
    return display;
}

void ReturnToRealTimeDisplay(ProgramState& state, Recorder* recorder, const Clock& clock,
                             StatusSink& status) {
    LeaveFileDisplay(state.Instrument.Store, state.Acquisition, recorder, clock, status);
    state.Window.FileDisplayMode = 0;
    state.Window.ResetStorePending = 0;
    // An emptied store would take the running instrument's lines into nameless slots:
    // no derived channels, no channel lists, a recording without columns. The connected
    // instrument's channels and settings come back before the next line is parsed.
    if (const std::optional<InstrumentReading>& connected = state.ConnectedInstrument) {
        CopyFileHeaderFields(connected->Config, state.Instrument.Config);
        state.Instrument.Store.DefineTable(connected->Channels);
        state.Instrument.Flags.TimeSeriesDisplaysEnabled = connected->Flags.TimeSeriesDisplaysEnabled;
        state.Acquisition.PlainDisplaysEnabled = true; // the instrument's own flag decides
    }
}

std::string SaveFileRefusal(const ProgramState& state) {
    if (state.Acquisition.FileDisplayMode != 0 || state.Instrument.Store.ChannelCount() > 0) {
        return {};
    }
    return "There is no instrument to record: no instrument's channels have been read since Halvane "
           "started. Run the Comms Wizard first to connect the instrument, then choose Save File.";
}

} // namespace halvane::app
