/*
 * Converts the reply texts of family-A instruments into values, channels and units. Most functions
 * are plain parsers that return a result and change nothing else, so a caller can finish parsing
 * before it stores anything. ApplyDevicesFitted and MergeUnits are the ones that write to the
 * channel store. MergeUnits counts its slots from zero in the order of the labels, so the channels
 * must already have been defined, in that same order. Text that does not convert leaves as an
 * exception.
 */
#include "protocol/family_a_replies.h"

#include <algorithm>
#include <cctype>

#include "protocol/reply_text.h"

namespace halvane {
namespace {

// Units match exactly and in upper case; other texts change nothing. DBAR leaves the imperial flag
// alone, and C and F leave the depth flag alone. When several units are passed in turn the last
// one wins: M followed by F ends with ImperialUnits at 1 and DepthOutput at 1.
void SetUnitFlags(std::string_view unit, TInstrumentConfig& config) {
    if (unit == "DBAR") {
        config.DepthOutput = 0;
    } else if (unit == "M") {
        config.ImperialUnits = 0;
        config.DepthOutput = 1;
    } else if (unit == "FEET") {
        config.ImperialUnits = 1;
        config.DepthOutput = 1;
    } else if (unit == "C") {
        config.ImperialUnits = 0;
    } else if (unit == "F") {
        config.ImperialUnits = 1;
    }
}

// The text before the first carriage return; empty when there is none (the last line's
// second unit is then what is left after the walk).
std::string_view UpToCarriageReturn(std::string_view text) {
    const std::size_t at = text.find('\r');
    return at == std::string_view::npos ? std::string_view() : text.substr(0, at);
}

void CopyUnit(ChannelStore& store, int to, int from) {
    store.SetChannelUnit(to, store.ChannelUnit(from));
}

} // namespace

SoftwareIdentity ParseSoftwareIdentity(std::string_view reply) {
    const auto at = [&](std::size_t i) { return i < reply.size() ? reply.substr(i, 1) : std::string_view(); };
    SoftwareIdentity id;
    // The code has seven or eight digits, and the eighth character decides: anything above '9' is
    // already the revision. "1234567b2" gives code 1234567, revision B and sub-revision 2;
    // "12345678c1" gives 12345678, C and 1. A reply that is too short yields empty parts instead
    // of an error.
    const bool sevenDigits = reply.size() >= 8 && reply[7] > '9';
    const std::size_t codeLength = sevenDigits ? 7 : 8;
    id.code = std::string(reply.substr(0, std::min(codeLength, reply.size())));
    id.revision = std::string(at(codeLength));
    id.subRevision = std::string(at(codeLength + 1));
    for (char& c : id.revision) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return id;
}

// Each line describes one module. "5;STP/THT;2;0012;" becomes type 5, name STP/THT, two channels
// and calibration type 2. One bad line throws and discards the modules collected so far, so the
// caller gets a complete list or none.
std::vector<FittedModule> ParseDevicesFitted(std::string_view reply) {
    std::vector<FittedModule> modules;
    TextCursor text(reply);
    while (text.Contains(";")) {
        const std::string line(text.Take("\n"));
        if (TrimReply(line).empty()) {
            continue;
        }
        TextCursor fields(line);
        FittedModule module;
        module.type = static_cast<int>(ReplyInteger(fields.Take(";")));
        module.name = std::string(fields.Take(";"));
        module.count = ReplyInteger(fields.Take(";"));
        const std::string code = TrimReply(fields.Take(";"));
        if (code.empty() || !std::isdigit(static_cast<unsigned char>(code.back()))) {
            // The calibration type is the last hexadecimal digit taken as a decimal one.
            throw ReplyFormatError("calibration type is no decimal digit: '" + code + "'");
        }
        module.calType = static_cast<unsigned>(code.back() - '0');
        modules.push_back(std::move(module));
    }
    return modules;
}

// Names the channel by module and by its place within the module: STP/THT gives PRESSURE for 1 and
// TEMPERATURE for 2. Unlisted modules and places above 2 give an empty name, and
// ApplyDevicesFitted defines such channels all the same.
std::string ModuleChannelName(std::string_view module, int sub) {
    if (sub == 1) {
        if (module == "COND") {
            return "CONDUCTIVITY";
        }
        static constexpr std::string_view pressure[] = {"RPT", "PAA",   "QTP",     "STP",
                                                        "IPS", "DIGIQ", "STP/THT", "PAA/THT"};
        if (std::find(std::begin(pressure), std::end(pressure), module) != std::end(pressure)) {
            return "PRESSURE";
        }
        if (module == "SVP") {
            return "SOUND VELOCITY";
        }
        if (module == "THT") {
            return "TEMPERATURE";
        }
        if (module == "CMP") {
            return "HEADING";
        }
        if (module == "EMXY") {
            return "EM X";
        }
    } else if (sub == 2) {
        if (module == "STP/THT" || module == "PAA/THT") {
            return "TEMPERATURE";
        }
        if (module == "EMXY") {
            return "EM Y";
        }
    }
    return {};
}

void ApplyDevicesFitted(const std::vector<FittedModule>& modules, ChannelStore& store) {
    // A module that delivers no channel still takes a place in the name list; those
    // places end up after every real and calculated channel.
    int emptyPlaces = 0;
    // Leaving the inner loop alone would go on with the next module; this flag ends the outer loop
    // too once the store takes no more channels.
    bool full = false;
    for (const FittedModule& module : modules) {
        if (full) {
            break;
        }
        if (module.count < 1) {
            ++emptyPlaces;
            continue;
        }
        for (long long sub = 1; sub <= module.count; ++sub) {
            // The count comes from the reply and may be large. Places from 3 up have no name
            // anyway, so limiting the number to 3 keeps the conversion to int in range without
            // changing the result.
            const std::string name = ModuleChannelName(module.name, static_cast<int>(std::min(sub, 3LL)));
            const int slot =
                store.DefineChannel(name, "", module.type, module.calType, static_cast<int>(sub));
            if (slot == NoChannel) {
                full = true;
                break;
            }
            if (module.type == 49) {
                store.Address49Fitted = 1;
            }
            if (name == "CONDUCTIVITY") {
                store.ConductivityModuleFitted = 1;
            }
            // Updated only while fitted modules are being defined, so the calculated channels
            // added below are not counted as measured.
            store.MeasuredChannelCount = slot + 1;
        }
    }
    // Calculated channels follow the measured ones, these three before speed and direction.
    // MergeUnits skips exactly three slots for them, so a change in their number or place must be
    // made there as well.
    if (store.ConductivityIndex < MaxChannels) {
        store.DefineChannel("Calc. SALINITY", "PSU");
        store.DefineChannel("Calc. DENSITY", "KG/M3");
        store.DefineChannel("Calc. SOUND VELOCITY", "M/SEC");
    }
    if (store.EmXIndex < MaxChannels) {
        store.DefineChannel("Calc. SPEED");
        store.DefineChannel("Calc. DIRECTION");
    }
    for (int i = 0; i < emptyPlaces && store.ChannelCount() < MaxChannels; ++i) {
        store.DefineChannel("");
    }
}

SamplingRegime ParseSamplingRegime(std::string_view reply) {
    TextCursor fields(reply);
    SamplingRegime regime;
    regime.mode = std::string(fields.Take(";"));
    regime.rate = std::string(fields.Take(";"));
    regime.burst = std::string(fields.Take(";"));
    // Whole-number division drops the remainder: 90 becomes "1" and 30 becomes "0".
    regime.minutes = std::to_string(ReplyInteger(fields.Take(";")) / 60);
    regime.average = std::string(fields.Take(";"));
    regime.tail = std::string(fields.Rest());
    return regime;
}

void MergeUnits(std::string_view factory, std::string_view user, bool loggerInstrument, ChannelStore& store,
                TInstrumentConfig& config) {
    TextCursor f(factory);
    TextCursor u(user);
    int slot = 0;
    // Both cursors move together, field by field, so a user unit is matched to its factory unit by
    // position alone. A missing field would shift every later unit, which is why UserLabels
    // compares the field counts first.
    const auto dropField = [&] {
        f.DropThrough(";");
        u.DropThrough(";");
    };
    const bool conductivity = store.ConductivityIndex < MaxChannels;
    const bool emX = store.EmXIndex < MaxChannels;

    if (loggerInstrument) {
        // Each module's labels are "name;unit1;unit2;"; a single blank is no unit.
        while (f.Contains(";")) {
            for (int unit = 0; unit < 2; ++unit) {
                // The first round drops the module name and the second drops the first unit. For
                // "PRESSURE;DBAR; ;" the rounds see DBAR and then a blank, so one slot is used;
                // the drop after the loop removes the second unit.
                dropField();
                const std::string_view factoryUnit = f.Peek(";");
                if (factoryUnit != " ") {
                    store.SetChannelUnit(slot, factoryUnit);
                    const std::string_view userUnit = u.Peek(";");
                    if (userUnit != " ") {
                        // The user's unit replaces the factory unit just set; a blank one leaves
                        // the factory unit in force and the unit flags untouched.
                        store.SetChannelUnit(slot, userUnit);
                        SetUnitFlags(userUnit, config);
                    }
                    ++slot;
                }
            }
            dropField();
        }
        if (!conductivity && emX) {
            // The slot now stands just past the labelled channels. With pressure at 0 and EM X and
            // EM Y at 1 and 2 it is 3, so speed at 3 takes the unit of 1 and direction at 4 that
            // of 2.
            CopyUnit(store, slot, slot - 2);
            CopyUnit(store, slot + 1, slot - 1);
        }
        if (conductivity) {
            slot += 3; // past salinity, density and sound velocity, whose units are fixed
            if (emX) {
                CopyUnit(store, slot, slot - 6);
                CopyUnit(store, slot + 1, slot - 5);
            }
        }
        return;
    }

    // Direct-reading instruments: one line "name;unit1;unit2" per module.
    while (f.Contains(";")) {
        dropField();
        const std::string_view factoryUnit = f.Peek(";");
        if (factoryUnit != " ") {
            store.SetChannelUnit(slot, factoryUnit);
            const std::string_view userUnit = u.Peek(";");
            if (userUnit != " ") {
                store.SetChannelUnit(slot, userUnit);
            }
            ++slot;
        }
        dropField();
        // The second unit ends at the line end and not at a semicolon, so it is read up to the
        // carriage return. The next round's first drop then removes this unit, the line break and
        // the next module's name together.
        const std::string_view factoryLineEnd = UpToCarriageReturn(f.Rest());
        if (!factoryLineEnd.empty()) {
            store.SetChannelUnit(slot, factoryLineEnd);
            const std::string_view userLineEnd = UpToCarriageReturn(u.Rest());
            if (!userLineEnd.empty()) {
                store.SetChannelUnit(slot, userLineEnd);
            }
            ++slot;
        }
    }
    if (!f.Rest().empty()) {
        store.SetChannelUnit(slot, f.Rest());
        if (!u.Rest().empty()) {
            store.SetChannelUnit(slot, u.Rest());
            SetUnitFlags(u.Rest(), config);
        }
    }
    if (emX) {
        CopyUnit(store, slot, slot - 2);
        CopyUnit(store, slot + 1, slot - 1);
    }
}

std::string PressureTareFromReply(std::string_view reply) {
    std::string text(reply);
    const std::size_t semicolon = text.find(';');
    if (semicolon != std::string::npos) {
        // Removes up to three characters before the first semicolon and keeps the semicolon:
        // "12.345ABS;1" becomes "12.345;1". With fewer than three in front, all of them go;
        // without a semicolon the text is returned unchanged.
        const std::size_t from = semicolon >= 3 ? semicolon - 3 : 0;
        text.erase(from, semicolon - from);
    }
    return text;
}

TripParameters ParseTripParameters(std::string_view reply) {
    TextCursor fields(reply);
    TripParameters trip;
    trip.start = ReplyReal(fields.Take(";"));
    trip.interval = ReplyReal(fields.Rest());
    return trip;
}

long long BlankSeparatedNumber(std::string_view reply, int n) {
    TextCursor words(reply);
    // Words count from 1, and the wanted one must be followed by a blank. In "USED 1200 OF 8000
    // BYTES" word 2 is 1200 and word 4 is 8000, while word 5 throws. Two blanks in a row count as
    // an empty word between them.
    for (int i = 1; i < n; ++i) {
        words.DropThrough(" ");
    }
    if (!words.Contains(" ")) {
        throw ReplyFormatError("memory reply has too few words");
    }
    return ReplyInteger(words.Take(" "));
}

std::string LithiumVoltsFromReply(std::string_view reply) {
    TextCursor text(reply);
    // Passing the equals sign first keeps a V in the leading text from ending the value: "VOLTS =
    // 3.05V" gives "3.05". The skip steps over the blank after the sign, and takes one character
    // off even when there is no sign.
    if (text.Contains("=")) {
        text.DropThrough("=");
    }
    text.Skip(1);
    return std::string(text.Peek("V"));
}

std::string PsuVoltsFromReply(std::string_view reply) {
    const std::size_t at = reply.find(';');
    return std::string(at == std::string_view::npos ? reply : reply.substr(at + 1));
}

std::vector<FileTableEntry> ParseFileTableA(std::string_view reply) {
    std::vector<FileTableEntry> entries;
    TextCursor text(reply);
    // Stops at the entry limit, and further lines are dropped without an error. In each line the
    // third tab field is split at its first blank into fields 3 and 4.
    while (text.Contains("\t") && entries.size() < kMaxFileTableEntries) {
        FileTableEntry entry;
        entry.SetField(1, text.Take("\t"));
        entry.SetField(2, text.Take("\t"));
        TextCursor dateTime(text.Take("\t"));
        entry.SetField(3, dateTime.Take(" "));
        entry.SetField(4, dateTime.Rest());
        const std::string_view rest = text.Rest();
        // Ends at a carriage return or a line feed, whichever comes first; a last line with
        // neither is taken to its end.
        entry.SetField(5, rest.substr(0, rest.find_first_of("\r\n")));
        text.DropThrough("\n");
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace halvane
