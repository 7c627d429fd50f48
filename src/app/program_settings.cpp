/*
 * Carries settings between the file and the program's live state. The first ReadIniFile copies the
 * instrument keys into memory; from then on memory leads, and WriteIniFile puts its values over a
 * fresh read of the file. Both pass problems through FirstReport, so a text given once comes back
 * empty afterwards.
 */
#include "app/program_settings.h"

#include <utility>

namespace halvane::app {

ProgramSettings::ProgramSettings(std::filesystem::path file, MainWindowState& state,
                                 TInstrumentConfig& config, std::function<void()> emptyStore)
    : file_(std::move(file)), state_(state), config_(config), emptyStore_(std::move(emptyStore)) {}

IniReadResult ProgramSettings::ReadIniFile(DisplayHost& host) {
    IniReadResult result;
    if (state_.ResetStorePending == 1 && emptyStore_) {
        emptyStore_();
    }
    const SettingsReadResult read = ReadSettingsFile(file_, config_.CompactFamily == InstrumentFamily::Vesk);
    result.Error = FirstReport(read.Error);
    const HalvaneSettings& s = read.Settings;
    // Later reads, such as one that loads a user display, must not undo what was changed in memory
    // since the first.
    if (!instrumentKeysRead_) {
        state_.UserDisplayIndex = s.UserDisplayIndex;
        config_.SerialNo = s.SerialNo;
        config_.ComPort = s.ComPort;
        config_.BaudRate = s.BaudRate;
        config_.CommsMode = s.CommsMode;
        state_.HalvaneReady = s.HalvaneReady;
        state_.PortName = s.PortName;
        // Turned on from the command line stays on.
        state_.VerifyReadings = state_.VerifyReadings || s.VerifyReadings;
    }
    // Comes after the keys are copied, so that on the first read the restore sees the display
    // index from the file.
    if (state_.LoadUserDisplayPending == 1) {
        result.Restore = RestoreUserDisplay(state_, s, host);
    }
    instrumentKeysRead_ = true;
    state_.LoadUserDisplayPending = 0;
    return result;
}

std::string ProgramSettings::WriteIniFile(const DisplayHost& host, UserDisplayWrite what) {
    // Start from the file as it is, so the other user display survives the write.
    const SettingsReadResult read = ReadSettingsFile(file_, config_.CompactFamily == InstrumentFamily::Vesk);
    // Nothing is written here, yet the text is empty when the problem was told before: an empty
    // return does not prove a write.
    if (!read.Writable) {
        return FirstReport(read.Error);
    }
    HalvaneSettings s = read.Settings;
    // Any value but 2 counts as 1, which keeps index - 1 at 0 or 1.
    const int index = state_.UserDisplayIndex == 2 ? 2 : 1;
    s.UserDisplayIndex = index;
    s.SerialNo = config_.SerialNo;
    s.ComPort = config_.ComPort;
    s.BaudRate = config_.BaudRate;
    s.CommsMode = config_.CommsMode;
    s.HalvaneReady = state_.HalvaneReady;
    s.PortName = state_.PortName;
    s.VerifyReadings = state_.VerifyReadings;
    if (what == UserDisplayWrite::AtClose) {
        // Without a layout, the display just read from the file is written back as it was.
        if (std::optional<UserDisplay> layout =
                UserDisplayAtClose(host.UserDisplayCaption(index), host.ChildWindowsBackToFront())) {
            s.Displays[index - 1] = std::move(*layout);
        }
    } else {
        s.Displays[index - 1] =
            UserDisplayFromChildren(host.UserDisplayCaption(index), host.ChildWindowsBackToFront());
    }
    const std::string error = WriteSettingsFile(file_, s);
    // A file moved aside while reading for this write is worth a word too.
    return FirstReport(error.empty() ? read.Error : error);
}

std::string ProgramSettings::FirstReport(const std::string& problem) {
    // Problems are matched by their whole text, so a different reason for the same file is still
    // told.
    if (problem.empty() || reported_.count(problem) != 0) {
        return {};
    }
    reported_.insert(problem);
    return problem;
}

} // namespace halvane::app
