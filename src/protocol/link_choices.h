#pragma once
// The operator's choices of link type and baud rate, as the comms wizard offers them, and
// what each sets in the configuration.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/instrument_state.h"

namespace halvane {

inline constexpr std::string_view kDontKnowBaud = "Dont Know";

// "RS232", "Bluetooth", "RS485", "RS422(Not VESK)", "FSK(Not VESK)".
const std::vector<std::string>& LinkTypes();

// The baud items offered for a link type, and the one selected when it is chosen.
std::vector<std::string> BaudChoicesFor(std::string_view linkType);
std::string DefaultBaudChoiceFor(std::string_view linkType);

// Sets CommsMode, CommsTypeChosen and the FSK, RS485 and RS422 modes, the settling delay
// and the Zmodem slow-link switch for a link type. False for an unknown type.
bool ApplyLinkType(std::string_view linkType, TInstrumentConfig& config, SessionFlags& flags);

// A baud item as a rate: "Dont Know" gives 0 (search), "19200 WLR" 19200, a number
// itself; nullopt for anything else.
std::optional<int> BaudRateOfChoice(std::string_view choice);

// Applies a baud item: a rate sets BaudRate; "Dont Know" starts the search at 115200.
bool ApplyBaudChoice(std::string_view choice, TInstrumentConfig& config, TLinkState& link);

} // namespace halvane
