/*
 * Chooses both texts by elimination: an empty firmware text returns at once, so the logger cases
 * apply only to an instrument with a known version.
 */
#include "app/about_texts.h"

namespace halvane::app {

AboutInstrumentTexts AboutInstrument(const TInstrumentConfig& config) {
    AboutInstrumentTexts texts;
    const std::string firmware = config.SoftwareCode + config.SoftwareRevision + config.SoftwareSubRevision;
    if (firmware.empty()) {
        return {"Not interrogated", "Not fitted"};
    }
    texts.Firmware = firmware;
    // A reported logger version wins, whatever the family or the direct-reading setting.
    if (!config.LoggerVersion.empty()) {
        texts.LoggerFirmware = config.LoggerVersion;
    } else if (config.CompactFamily != InstrumentFamily::Vesk && config.DirectReadingOnly != 1) {
        texts.LoggerFirmware = "Part of the firmware version";
    } else {
        texts.LoggerFirmware = "Not fitted";
    }
    return texts;
}

} // namespace halvane::app
