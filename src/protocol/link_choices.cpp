/*
 * Turns the operator's link type and baud rate choices into configuration values. One fixed table
 * holds, for each link type, its baud list, default choice, mode switches and settling delay, and
 * the list functions and ApplyLinkType read from it. ApplyBaudChoice does not consult that table,
 * so it accepts a rate that the chosen link type does not list. Both Apply functions leave the
 * state untouched when they return false.
 */
#include "protocol/link_choices.h"

#include <algorithm>

#include "core/number_format.h"

namespace halvane {
namespace {

// Rows are filled by position, so the order of the members matters, above all for the three
// adjacent ON/OFF switches. The views point at string literals, which live as long as the program.
struct LinkTypeRow {
    std::string_view type;
    std::vector<std::string> bauds;
    std::string_view selected;
    std::string_view fsk, rs485, rs422;
    int settleMs;
};

// Built once on first use and never changed, so the row pointers from FindRow stay valid.
const std::vector<LinkTypeRow>& Rows() {
    static const std::vector<std::string> standard = {
        std::string(kDontKnowBaud), "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
    static const std::vector<std::string> adaptor = {
        std::string(kDontKnowBaud), "2400", "4800", "9600", "19200", "38400", "57600"};
    static const std::vector<LinkTypeRow> rows = {
        {"RS232", standard, "115200", "OFF", "OFF", "OFF", 100},
        {"Bluetooth", {"19200 WLR", "57600"}, "57600", "OFF", "OFF", "OFF", 100},
        {"RS485", adaptor, "38400", "OFF", "ON", "OFF", 1000},
        {"RS422(Not VESK)", adaptor, "19200", "OFF", "OFF", "ON", 1000},
        {"FSK(Not VESK)", {"38400"}, "38400", "ON", "OFF", "OFF", 1000},
    };
    return rows;
}

// The whole text must match, including a suffix such as "(Not VESK)"; otherwise the result is
// null, which callers test.
const LinkTypeRow* FindRow(std::string_view type) {
    for (const LinkTypeRow& row : Rows()) {
        if (row.type == type) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

const std::vector<std::string>& LinkTypes() {
    static const std::vector<std::string> types = [] {
        std::vector<std::string> out;
        for (const LinkTypeRow& row : Rows()) {
            out.emplace_back(row.type);
        }
        return out;
    }();
    return types;
}

std::vector<std::string> BaudChoicesFor(std::string_view linkType) {
    const LinkTypeRow* row = FindRow(linkType);
    return row ? row->bauds : std::vector<std::string>{};
}

std::string DefaultBaudChoiceFor(std::string_view linkType) {
    const LinkTypeRow* row = FindRow(linkType);
    return row ? std::string(row->selected) : std::string();
}

bool ApplyLinkType(std::string_view linkType, TInstrumentConfig& config, SessionFlags& flags) {
    const LinkTypeRow* row = FindRow(linkType);
    if (row == nullptr) {
        return false;
    }
    config.CommsMode = std::string(row->type);
    config.CommsTypeChosen = 1;
    config.FskMode = std::string(row->fsk);
    config.Rs485Mode = std::string(row->rs485);
    config.Rs422Mode = std::string(row->rs422);
    config.LinkSettleDelayMs = row->settleMs;
    // Follows the FSK switch, so it is "ON" for the FSK row alone and goes back to "OFF" when
    // another type is chosen.
    flags.ZmodemSlowLink = config.FskMode;
    return true;
}

// Returns 0 only for the unknown-rate choice; a typed "0" gives nullopt, so the two cannot be
// confused.
std::optional<int> BaudRateOfChoice(std::string_view choice) {
    if (choice == kDontKnowBaud) {
        return 0;
    }
    // Handled before the number parsing because of its suffix.
    if (choice == "19200 WLR") {
        return 19200;
    }
    const auto rate = ParseInteger(choice);
    // The upper bound keeps the cast to int in range: 4000000 passes, 4000001 does not.
    if (!rate || *rate <= 0 || *rate > 4'000'000) {
        return std::nullopt;
    }
    return static_cast<int>(*rate);
}

bool ApplyBaudChoice(std::string_view choice, TInstrumentConfig& config, TLinkState& link) {
    const auto rate = BaudRateOfChoice(choice);
    if (!rate) {
        return false;
    }
    if (*rate == 0) {
        // The search starts from 115200 at index 0, and the interrupt tick then moves to further
        // rates until the index reaches kBaudSearchEnd.
        config.BaudRate = 115200;
        link.BaudSearchIndex = 0;
    } else {
        config.BaudRate = *rate;
    }
    return true;
}

} // namespace halvane
