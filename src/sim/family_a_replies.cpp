/*
 * Builds reply texts from the configuration, the channel list and the logger memory without
 * changing any of them. In the texts of several lines a line break goes before each line but the
 * first, so none is added at the end and an empty module list gives an empty text.
 */
#include "sim/family_a_replies.h"

#include <fmt/format.h>

namespace halvane::sim {

std::string FamilyADevicesText(const FamilyAConfig& config) {
    std::string text;
    for (const auto& m : config.modules) {
        if (!text.empty()) {
            text += "\r\n";
        }
        text += fmt::format("{};{};{};{};{}", m.deviceType, m.name, m.channels.size(), m.code, m.serial);
    }
    return text;
}

std::string FamilyALabelsText(const FamilyAConfig& config,
                              const std::vector<FamilyAInstrument::Channel>& channels, bool user,
                              bool logger) {
    // A missing second unit is " " in the ";"-separated layout and nothing at all at the
    // end of a direct-reading line.
    const std::string absent = logger ? " " : "";
    std::string text;
    for (std::size_t mi = 0; mi < config.modules.size(); ++mi) {
        const auto& m = config.modules[mi];
        std::string units[2] = {" ", absent};
        for (const auto& ch : channels) {
            if (ch.module != static_cast<int>(mi) || ch.sub > 2) {
                // units has two places, so further channels are skipped before sub - 1 is used as
                // its index.
                continue;
            }
            std::string unit = user ? ch.userUnit : ch.sensor.factoryUnit;
            if (unit == " " && ch.sub == 2) {
                unit = absent;
            }
            units[ch.sub - 1] = unit;
        }
        if (!text.empty()) {
            text += "\r\n";
        }
        // One channel in DBAR on a module named STP gives "STP;DBAR; ;" with a logger and
        // "STP;DBAR;" without.
        text += fmt::format("{};{};{}", m.name, units[0], units[1]);
        if (logger) {
            text += ";";
        }
    }
    return text;
}

std::string FamilyAMemoryText(const LoggerMemory& memory) {
    return fmt::format("{} BYTES USED, {} BYTES FITTED", memory.UsedBytes(), memory.TotalBytes());
}

std::string FamilyAFileTableText(const LoggerMemory& memory, bool corrupt) {
    // Corruption is reported even when there are no files, so this text is kept for an empty
    // memory with an intact table.
    if (memory.Empty() && !corrupt) {
        return "MEMORY EMPTY!";
    }
    std::string text;
    for (const auto& f : memory.Files()) {
        if (!text.empty()) {
            text += "\r\n";
        }
        text += fmt::format("{}\t{}\t{}\t{}", f.name, f.site, FormatDateTimeFull(f.start), f.content.size());
    }
    if (corrupt) {
        // After the entries, so that the entries above still read.
        text += text.empty() ? "FAT CORRUPTION" : "\r\nFAT CORRUPTION";
    }
    return text;
}

} // namespace halvane::sim
