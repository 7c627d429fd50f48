/*
 * Holds fixed knowledge about instruments: which codes belong to which group, which error bits
 * have which text, and which requests are set or cleared together. The code checks are plain
 * lookups without state, so a new instrument code has to be weighed for each list. The
 * TInstrumentConfig methods change only its own request flags and file table.
 */
#include "core/instrument_config.h"

#include <algorithm>
#include <array>

#include "core/number_format.h"
#include "core/text_helpers.h"

namespace halvane {
void FileTableEntry::SetField(int field, std::string_view text) {
    // Cut once for all five fields; a shorter text passes whole. Field numbers start at 1, and
    // others change nothing.
    const std::string cut(text.substr(0, kMaxFieldLength));
    switch (field) {
    case 1:
        FileName = cut;
        break;
    case 2:
        SiteInfo = cut;
        break;
    case 3:
        FileDate = cut;
        break;
    case 4:
        FileTime = cut;
        break;
    case 5:
        FileSize = cut;
        break;
    default:
        break;
    }
}

std::vector<std::string> InstrumentErrorTexts(std::int32_t errors) {
    static constexpr std::pair<std::int32_t, const char*> texts[] = {
        {kErrorTooOld, " Instrument too old to run with Halvane"},
        {kErrorBadUserCalibration, " Bad User Calibration"},
        {kErrorCorruptFileTable, " Corrupt File Table"},
        {kErrorInstrumentTime, " Instrument Time Incorrect"},
        {kErrorAlarmTime, " Instrument Alarm Time Incorrect"},
        {kErrorUnknown, " Unknown Error"},
        {kErrorMemoryBatteryFlat, " Memory Battery Flat"},
    };
    std::vector<std::string> out;
    for (const auto& [bit, text] : texts) {
        // Several bits may be set, and the texts come out in table order. Bits outside the table
        // add nothing, so 0 gives an empty list.
        if (errors & bit) {
            out.emplace_back(text);
        }
    }
    return out;
}

void TInstrumentConfig::SetFullReadRequests(bool on) {
    // Raises or clears all eight together, EraseMemory and ZeroPressureTare among them.
    // SetLatitude is not in the group, so ClearWriteRequests resets it separately.
    const std::int32_t v = on ? 1 : 0;
    SetSamplingRegime = SetClock = SetDelayStart = SetPressureTare = v;
    ZeroPressureTare = EraseMemory = SetUserLabels = SetSiteInfo = v;
}

void TInstrumentConfig::ClearWriteRequests() {
    SetFullReadRequests(false);
    SetLatitude = 0;
}

void TInstrumentConfig::ClearFileTable() {
    FileTable.clear();
    FileCount = 0;
}

bool TInstrumentConfig::IsSlowLink() const {
    return CommsMode.find("FSK") != std::string::npos || CommsMode.find("RS485") != std::string::npos;
}

bool IsFamilyACode(std::string_view code) {
    // Matches anywhere in the text, so both 3815520 and 38157410 pass.
    return code.find("3815") != std::string_view::npos;
}

bool IsDirectReadingOnlyCode(std::string_view code) {
    static constexpr std::array<std::string_view, 6> codes = {"3815520",  "3815680",  "38157410",
                                                              "38157420", "38157440", "38157450"};
    return IsOneOf(code, codes);
}

bool IsTooOld(std::string_view code, std::string_view revision) {
    // Revision letters compare by character code; an empty revision counts as oldest.
    const char letter = revision.empty() ? '\0' : revision.front();
    if (code == "3815520" || code == "3815680") {
        // Revision H is too old here and J is not; for the two codes below, the first accepted
        // letter is K. Only the first character counts.
        return letter < 'J';
    }
    if (code == "3815540" || code == "3815610") {
        return letter < 'K';
    }
    return false;
}

bool HasOutputFormat(std::string_view code) {
    static constexpr std::array<std::string_view, 4> codes = {"3815610", "3815720", "3815710", "38157440"};
    return IsOneOf(code, codes);
}

bool UsesShortTareCommands(std::string_view code) {
    // These four codes are also in IsDirectReadingOnlyCode's list, which has 38157420 and 38157450
    // besides.
    static constexpr std::array<std::string_view, 4> codes = {"3815520", "3815680", "38157410", "38157440"};
    return IsOneOf(code, codes);
}

bool RestoresRs485CommsMode(std::string_view code) {
    static constexpr std::array<std::string_view, 9> codes = {"3815710",  "3815720",  "3815730",
                                                              "38157410", "38157420", "38157440",
                                                              "38157450", "38157560", "38157610"};
    return IsOneOf(code, codes);
}

bool IsVeskTideGauge(std::string_view loggerVersion) {
    // Searches inside the version text, whereas the two checks below compare the whole code.
    return loggerVersion.find("3816620") != std::string_view::npos;
}

bool IsVeskSoundVelocityCode(std::string_view code) {
    return code == "3816510" || code == "3816530";
}

bool IsVeskCtdCode(std::string_view code) {
    return code == "3816630";
}

std::string BurstIntervalSecondsText(std::string_view minutesText) {
    const auto minutes = ParseInteger(minutesText);
    return minutes ? std::to_string(*minutes * 60) : std::string();
}

std::string BurstIntervalMinutesText(std::string_view secondsText) {
    const auto seconds = ParseInteger(secondsText);
    // Whole minutes only: "90" gives "1", so seconds beyond a full minute are dropped. Text that
    // is no integer gives an empty string.
    return seconds ? std::to_string(*seconds / 60) : std::string();
}

} // namespace halvane
