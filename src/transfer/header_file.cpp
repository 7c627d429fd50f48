/*
 * Builds the header text in memory and writes a text to disk in a separate step, so the caller
 * chooses the path. The text consists of titled sections divided by blank lines, and the
 * per-channel sections all run over the same slots in the same order.
 */
#include "transfer/header_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "core/open_file.h"
#include "transfer/zmodem_file_sink.h"

namespace halvane {

std::string HeaderFileText(int fileNumber, const TInstrumentConfig& config, const ChannelStore& store) {
    std::string out;
    const auto line = [&out](const std::string& text) {
        out += text;
        out += "\r\n";
    };
    // The count comes from the store, so it is limited to 0 to MaxChannels before it serves as a
    // loop bound.
    const int channels = std::clamp<int>(store.MeasuredChannelCount, 0, MaxChannels);
    line("File Number");
    line(std::to_string(fileNumber));
    line("");
    line("Model Name");
    line(config.InstrumentName);
    line("");
    line("Software Version");
    line(config.SoftwareCode);
    line("");
    line("Software Release");
    line(config.SoftwareRevision);
    line("");
    line("User Calibrations");
    for (int slot = 0; slot < channels; ++slot) {
        line(store.ChannelUserCal(slot));
    }
    line("");
    line("Module Text");
    for (int slot = 0; slot < channels; ++slot) {
        line(store.ChannelName(slot));
    }
    line("");
    line("Units");
    for (int slot = 0; slot < channels; ++slot) {
        line(store.ChannelUnit(slot));
    }
    line("");
    line("Cal Type");
    for (int slot = 0; slot < channels; ++slot) {
        line(std::to_string(store.ChannelCalType(slot)));
    }
    return out;
}

std::string WriteTextFile(const std::filesystem::path& path, const std::string& text) {
    UniqueFile file = OpenFile(path, "wb");
    if (!file) {
        return "Cannot write " + PathText(path) + ": " + std::generic_category().message(errno);
    }
    const bool written =
        std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() && FlushToDisk(file.get());
    // Saved before fclose, which can change errno and hide the reason for a failed write.
    const int writeErrno = errno;
    // release() gives up ownership first, so the handle is not closed a second time on return. A
    // failed close counts as a failed write, because buffered data may be reported that late.
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed) {
        return "Cannot write " + PathText(path) + ": " +
               std::generic_category().message(written ? errno : writeErrno);
    }
    return {};
}

} // namespace halvane
