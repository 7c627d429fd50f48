#include "transfer/header_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

namespace halvane {

std::string HeaderFileText(int fileNumber, const TInstrumentConfig& config, const ChannelStore& store) {
    std::string out;
    const auto line = [&out](const std::string& text) {
        out += text;
        out += "\r\n";
    };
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
    errno = 0;
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"wb");
#else
    std::FILE* file = std::fopen(path.c_str(), "wb");
#endif
    if (file == nullptr) {
        return "Cannot write " + path.string() + ": " + std::generic_category().message(errno);
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        return "Cannot write " + path.string() + ": " +
               std::generic_category().message(written ? errno : writeErrno);
    }
    return {};
}

} // namespace halvane
