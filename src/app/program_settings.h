#pragma once
// The settings file as the main window reads and writes it: the instrument keys once per
// run, the user displays whenever one is loaded or saved, and the program's state kept in
// step with both.

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "app/main_window_state.h"
#include "app/user_display.h"
#include "core/instrument_config.h"

namespace halvane::app {

struct IniReadResult {
    std::string Error;     // the file exists but could not be read: defaults were used
    RestoreResult Restore; // what a pending user-display restore opened
};

enum class UserDisplayWrite {
    OpenWindows, // "Save" of a user display: every child window, as they stand
    AtClose,     // the program closes: the display windows only, none keeps what is stored
};

class ProgramSettings {
public:
    // emptyStore empties the channel store (the store and its clock belong to the caller).
    ProgramSettings(std::filesystem::path file, MainWindowState& state, TInstrumentConfig& config,
                    std::function<void()> emptyStore);

    // Empties the store while ResetStorePending is 1, reads the "Display" and "Instrument"
    // keys on the first call of the run only, restores the current user display while
    // LoadUserDisplayPending is 1, and always clears LoadUserDisplayPending.
    IniReadResult ReadIniFile(DisplayHost& host);

    // Writes the instrument keys and the open child windows as the current user display,
    // keeping the other user display and every key this program does not know. Returns an
    // error naming the file and the reason, or an empty text; on error the old file stays.
    // A problem with the file is told once a run (a folder of that name is reported when
    // the file is first read; later reads and writes say nothing more), so that closing
    // the program never stops at a message already given.
    std::string WriteIniFile(const DisplayHost& host, UserDisplayWrite what = UserDisplayWrite::OpenWindows);

    bool InstrumentKeysRead() const { return instrumentKeysRead_; }
    const std::filesystem::path& File() const { return file_; }

private:
    // The problem when it has not been told yet this run; empty otherwise.
    std::string FirstReport(const std::string& problem);

    std::filesystem::path file_;
    MainWindowState& state_;
    TInstrumentConfig& config_;
    std::function<void()> emptyStore_;
    bool instrumentKeysRead_ = false;
    std::set<std::string> reported_;
};

} // namespace halvane::app
