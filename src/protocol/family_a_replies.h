#pragma once
// The texts a family-A instrument (KORVA or RUNDA Series) answers to its configuration
// queries, turned into values. Conversion failures throw ReplyFormatError; nothing here
// touches the shared state except the Apply… and Merge… functions, which change only
// what their reply fully described.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel_store.h"
#include "core/instrument_config.h"

namespace halvane {

struct SoftwareIdentity {
    std::string code;        // 7 or 8 digits
    std::string revision;    // one letter, upper case
    std::string subRevision; // the character after it
};

// A letter as eighth character means a 7-digit code; otherwise the code has 8 digits.
SoftwareIdentity ParseSoftwareIdentity(std::string_view reply);

// One line of the devices-fitted list: module type number, module name, how many
// channels it delivers, and its calibration type (last digit of its code).
struct FittedModule {
    int type = 0;
    std::string name;
    long long count = 0;
    unsigned calType = 0;
};

// Lines end with "\n"; the last one may end with the text.
std::vector<FittedModule> ParseDevicesFitted(std::string_view reply);

// Defines the modules' channels from slot 0 (store emptied beforehand), then the
// calculated channels that conductivity and current components call for. Stops when
// all 30 slots are used.
void ApplyDevicesFitted(const std::vector<FittedModule>& modules, ChannelStore& store);

// The channel a module delivers as its `sub`-th channel ("" for names without a meaning).
std::string ModuleChannelName(std::string_view module, int sub);

struct SamplingRegime {
    std::string mode, rate, burst, minutes, average, tail;
};
SamplingRegime ParseSamplingRegime(std::string_view reply);

// Fills the channel units from the factory labels, overridden by the user labels, and
// sets the imperial/depth flags from the user units taken.
void MergeUnits(std::string_view factory, std::string_view user, bool loggerInstrument, ChannelStore& store,
                TInstrumentConfig& config);

// The tare reply with the three characters before its first ";" removed.
std::string PressureTareFromReply(std::string_view reply);

struct TripParameters {
    double start = 0;
    double interval = 0;
};
TripParameters ParseTripParameters(std::string_view reply);

// Word `n` (from 1) of a reply whose words are separated by single blanks; the word must
// be followed by a blank and be a whole number.
long long BlankSeparatedNumber(std::string_view reply, int n);

// The voltage text of a "#079" reply: after the first "=", from the second character up
// to the first "V".
std::string LithiumVoltsFromReply(std::string_view reply);

// "PSU" voltage: the text after the first ";" (the whole reply without one).
std::string PsuVoltsFromReply(std::string_view reply);

// Lines of name, site, "date time" and size, separated by TABs. At most 65535 entries.
std::vector<FileTableEntry> ParseFileTableA(std::string_view reply);

} // namespace halvane
