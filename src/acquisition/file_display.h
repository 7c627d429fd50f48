#pragma once
// "Open File" and "RealTime Display": putting a data file on display in place of
// real-time data, and going back. The windows are the caller's: after OpenDataFile the
// program restores the current user display, whose windows fill themselves from the
// store.

#include <filesystem>

#include "acquisition/acquisition_state.h"
#include "acquisition/data_file_reader.h"
#include "acquisition/recorder.h"
#include "core/channel_store.h"
#include "core/date_time.h"
#include "core/instrument_config.h"
#include "core/ui.h"

namespace halvane {

// "Open File" accepted: ends an active recording, empties the store and reads the file
// into it. The file's name goes to status panel 1; a file that cannot be opened or read
// is reported through the Ui with its name and the reason (the store then stays empty
// and file display stays on); the last problem found goes to status panel 0.
// `recorder` may be null where nothing records.
DataFileResult OpenDataFile(const std::filesystem::path& path, ChannelStore& store, TInstrumentConfig& config,
                            AcquisitionState& state, Recorder* recorder, const Clock& clock, Ui& ui,
                            const DataFileOptions& options = {}, const MessagePump& pump = {});

// "RealTime Display": leaves file display with an empty store, so that the channels of
// the next configuration read are the ones real-time lines fill. A recording still open
// from the file display is closed.
void LeaveFileDisplay(ChannelStore& store, AcquisitionState& state, Recorder* recorder, const Clock& clock,
                      StatusSink& status);

// Profile ("TRIP") data has no meaningful time axis: the simple, graph and last-data
// displays are switched off for it and on again for "CONT" and "BURST".
void UpdatePlainDisplays(const TInstrumentConfig& config, AcquisitionState& state);

} // namespace halvane
