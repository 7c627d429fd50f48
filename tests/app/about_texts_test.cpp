// What the About box says of the instrument that was read.
#include <gtest/gtest.h>

#include "app/about_texts.h"

namespace halvane::app {
namespace {

// Each row sets up a configuration and gives the two texts it must yield; the message in what
// tells failing rows apart.
TEST(AboutInstrument, NamesTheLoggerOnlyWhereThereIsOne) {
    struct Case {
        const char* what;
        const char* code;
        int compact;
        int directOnly;
        const char* loggerVersion;
        const char* firmware;
        const char* logger;
    };
    const Case cases[] = {
        {"nothing read yet", "", 1, 0, "", "Not interrogated", "Not fitted"},
        {"KORVA logging CTD", "3815520", 0, 0, "", "3815520B1", "Part of the firmware version"},
        {"KORVA direct-reading SVP", "3815710", 0, 1, "", "3815710B1", "Not fitted"},
        {"Vesk with its logger", "3816610", 1, 0, "3816620A", "3816610B1", "3816620A"},
        {"Vesk reporting no logger", "3816610", 1, 0, "", "3816610B1", "Not fitted"},
    };
    for (const Case& c : cases) {
        TInstrumentConfig config;
        config.SoftwareCode = c.code;
        // The empty code leaves the revision fields as constructed, which is the state before
        // anything was read. Otherwise the three parts run together: 3815520, B and 1 give
        // 3815520B1.
        if (*c.code != '\0') {
            config.SoftwareRevision = "B";
            config.SoftwareSubRevision = "1";
        }
        // In the compact rows the logger version alone decides: the last row has directOnly 0 and
        // still expects Not fitted, because no version was reported.
        config.CompactFamily = FamilyFromCompact(c.compact == 1);
        config.DirectReadingOnly = c.directOnly;
        config.LoggerVersion = c.loggerVersion;
        const AboutInstrumentTexts texts = AboutInstrument(config);
        EXPECT_EQ(texts.Firmware, c.firmware) << c.what;
        EXPECT_EQ(texts.LoggerFirmware, c.logger) << c.what;
    }
}

} // namespace
} // namespace halvane::app
