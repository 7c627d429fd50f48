/*
 * Checks how a link type, a baud rate and a port are settled from command-line options, the
 * environment and stored settings, and how the port and baud lists are filled. The functions under
 * test take plain values and return their choice, so no serial port is opened and the tests share
 * no state. ChooseLink brings type and rate together and reports a refusal through its error text.
 * The port tests cover both the name to connect with and the list item to select, including the
 * difference between COM names and device paths.
 */
#include "app/com_port_choices.h"

#include <gtest/gtest.h>

#include "app/baud_rates.h"
#include "protocol/link_choices.h"

namespace halvane::app {
namespace {

// The result is the full item text of the page, so short names gain their suffix: fsk becomes
// FSK(Not VESK). Unknown and empty names give nullopt, which leaves the caller to refuse them.
TEST(LinkTypeOfOption, TakesShortNamesInAnyCaseAndThePageItems) {
    EXPECT_EQ(LinkTypeOfOption("rs232"), "RS232");
    EXPECT_EQ(LinkTypeOfOption("BLUETOOTH"), "Bluetooth");
    EXPECT_EQ(LinkTypeOfOption("RS485"), "RS485");
    EXPECT_EQ(LinkTypeOfOption("RS422"), "RS422(Not VESK)");
    EXPECT_EQ(LinkTypeOfOption("fsk"), "FSK(Not VESK)");
    EXPECT_EQ(LinkTypeOfOption("FSK(Not VESK)"), "FSK(Not VESK)");
    EXPECT_EQ(LinkTypeOfOption("USB"), std::nullopt);
    EXPECT_EQ(LinkTypeOfOption(""), std::nullopt);
}

// A stored mode has no refusal: what is not recognised falls back to RS232. The match covers the
// whole text, so RS485x falls back too.
TEST(LinkTypeOfStoredMode, PreselectsAsTheComPortPageDoes) {
    EXPECT_EQ(LinkTypeOfStoredMode("RS485"), "RS485");
    EXPECT_EQ(LinkTypeOfStoredMode("RS485x"), "RS232");
    EXPECT_EQ(LinkTypeOfStoredMode("RS422"), "RS422(Not VESK)");
    EXPECT_EQ(LinkTypeOfStoredMode("FSK(Not VESK)"), "FSK(Not VESK)");
    EXPECT_EQ(LinkTypeOfStoredMode("Bluetooth"), "Bluetooth");
    EXPECT_EQ(LinkTypeOfStoredMode(""), "RS232");
    EXPECT_EQ(LinkTypeOfStoredMode("garbage"), "RS232");
}

// Stored and requested types are compared after the option has been turned into a page item. That
// is why rs485 against a stored RS485, or FSK against FSK(Not VESK), counts as no change.
TEST(ChooseLink, ChangesTheTypeOnlyWhenItDiffersFromTheStoredOne) {
    const struct {
        const char* stored;
        std::optional<std::string> link;
        bool changed;
        const char* type;
    } cases[] = {
        {"RS232", std::nullopt, false, "RS232"},
        {"RS232", "RS232", false, "RS232"},
        {"RS232", "RS485", true, "RS485"},
        {"RS485", "rs485", false, "RS485"},
        {"RS485", std::nullopt, false, "RS485"},
        {"RS485", "RS232", true, "RS232"},
        {"FSK(Not VESK)", "FSK", false, "FSK(Not VESK)"},
    };
    for (const auto& c : cases) {
        // The stored and requested rates are both 19200, so only the type can make a row differ.
        const LinkChoice choice = ChooseLink(c.stored, 19200, c.link, std::string("19200"));
        EXPECT_EQ(choice.typeChanged, c.changed) << c.stored << " -> " << c.link.value_or("(none)");
        EXPECT_EQ(choice.linkType, c.type);
    }
}

// A changed type drops the stored rate for the new type's preset, so 9600 on RS232 becomes 57600
// on Bluetooth. A requested rate is matched to the item that carries it, as 19200 to 19200 WLR.
TEST(ChooseLink, PicksTheBaudItemAsThePageWould) {
    const struct {
        const char* stored;
        int storedBaud;
        std::optional<std::string> link;
        std::optional<std::string> baud;
        const char* item;
    } cases[] = {
        {"RS232", 38400, std::nullopt, std::nullopt, "38400"},    // the stored rate
        {"RS232", 1200, std::nullopt, std::nullopt, "Dont Know"}, // not offered: search
        {"RS232", 38400, "RS485", std::nullopt, "38400"},         // a new type's preset
        {"RS232", 9600, "Bluetooth", std::nullopt, "57600"},      // preset, no search offered
        {"RS232", 9600, "Bluetooth", std::string("19200"), "19200 WLR"},
        {"RS232", 9600, std::nullopt, std::string("auto"), "Dont Know"},
        {"RS232", 9600, std::nullopt, std::string("AUTO"), "Dont Know"},
        {"RS232", 9600, std::nullopt, std::string("115200"), "115200"},
        {"Bluetooth", 19200, std::nullopt, std::nullopt, "19200 WLR"},
    };
    for (const auto& c : cases) {
        const LinkChoice choice = ChooseLink(c.stored, c.storedBaud, c.link, c.baud);
        EXPECT_EQ(choice.error, "");
        EXPECT_EQ(choice.baudItem, c.item) << c.stored << " " << c.storedBaud << " " << c.baud.value_or("-");
    }
}

// A requested rate is held to the list of the link it will be used on: 115200 is accepted for
// RS232 above but refused for RS485, and auto is refused for FSK. A requested 1200 is an error,
// while a stored 1200 merely turns into a search.
TEST(ChooseLink, RefusesChoicesThePageDoesNotOffer) {
    EXPECT_NE(ChooseLink("RS232", 19200, std::string("USB"), std::nullopt).error, "");
    EXPECT_NE(ChooseLink("RS232", 19200, std::string("RS485"), std::string("115200")).error, "");
    EXPECT_NE(ChooseLink("RS232", 19200, std::string("FSK"), std::string("auto")).error, "");
    EXPECT_NE(ChooseLink("RS232", 19200, std::nullopt, std::string("1200")).error, "");
    EXPECT_NE(ChooseLink("RS232", 19200, std::nullopt, std::string("fast")).error, "");
    // The refusal has to list the rates that can be chosen instead.
    const LinkChoice bluetooth = ChooseLink("RS232", 19200, std::string("Bluetooth"), std::string("9600"));
    EXPECT_NE(bluetooth.error.find("19200, 57600"), std::string::npos) << bluetooth.error;
}

// The first source that names a port wins, and of several names from the environment the first is
// taken.
TEST(ChoosePort, PrefersTheOptionThenTheEnvironmentThenTheStoredPort) {
    EXPECT_EQ(ChoosePort(std::string("/dev/a"), {"/dev/b"}, "/dev/c", 3), "/dev/a");
    EXPECT_EQ(ChoosePort(std::nullopt, {"/dev/b", "/dev/x"}, "/dev/c", 3), "/dev/b");
    EXPECT_EQ(ChoosePort(std::nullopt, {}, "/dev/c", 3), "/dev/c");
#ifdef _WIN32
    // With no name from any source, the stored number is turned into a COM name here; on other
    // platforms it names no device and the result stays empty.
    EXPECT_EQ(ChoosePort(std::nullopt, {}, "", 3), "COM3");
#else
    EXPECT_EQ(ChoosePort(std::nullopt, {}, "", 3), "");
#endif
}

TEST(PortItemToPreselect, TheCommandLinePortWinsOverTheStoredOne) {
    const std::vector<std::string> listed{"/dev/ttyS0", "/tmp/sim-port", "/dev/ttyUSB0", "COM3"};
    struct Case {
        std::vector<std::string> named;
        std::string storedName;
        int storedCom;
        int item;
    };
    // The second row stores both a path and COM number 3: the path wins with item 2, although COM3
    // is listed as item 3.
    const Case cases[] = {
        {{"/tmp/sim-port"}, "/dev/ttyUSB0", 1, 1}, // --port beats the stored device path
        {{}, "/dev/ttyUSB0", 3, 2},                // no --port: the stored device path
        {{}, "", 3, 3},                            // then the stored COM number
        {{"/dev/gone"}, "", 7, 0},                 // nothing listed matches: the first item
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PortItemToPreselect(listed, c.named, c.storedName, c.storedCom), c.item)
            << (c.named.empty() ? c.storedName : c.named.front());
    }
    // An empty list has no first item to fall back on, so the result is -1 rather than 0.
    EXPECT_EQ(PortItemToPreselect({}, {"/tmp/sim-port"}, "", 1), -1);
}

TEST(ComPortNumber, ReadsTheNumberAfterCom) {
    EXPECT_EQ(ComPortNumber("COM3"), 3);
    EXPECT_EQ(ComPortNumber("com12"), 12);
    EXPECT_EQ(ComPortNumber("COM"), std::nullopt);
    // Port numbers start at 1, and the digits must run to the end of the name, so COM3a is no port
    // either.
    EXPECT_EQ(ComPortNumber("COM0"), std::nullopt);
    EXPECT_EQ(ComPortNumber("COM3a"), std::nullopt);
    EXPECT_EQ(ComPortNumber("/dev/ttyS0"), std::nullopt);
}

TEST(PortItems, ShowComNamesOnWindowsAndEveryDeviceElsewhereInTheSlotsThereAre) {
    const std::vector<std::string> found = {"COM1", "/dev/ttyUSB0", "", "COM12"};
    // A name that is not a COM port leaves an empty text in its slot instead of being removed, so
    // COM12 keeps index 3.
    EXPECT_EQ(PortItems(found, 10, true), (std::vector<std::string>{"COM1", "", "", "COM12"}));
    EXPECT_EQ(PortItems(found, 10, false), (std::vector<std::string>{"COM1", "/dev/ttyUSB0", "", "COM12"}));
    // The second argument caps the number of slots, and entries beyond it are dropped.
    EXPECT_EQ(PortItems(found, 2, false), (std::vector<std::string>{"COM1", "/dev/ttyUSB0"}));
    EXPECT_TRUE(PortItems({}, 10, false).empty());
}

// COM ports yield an empty name, so for them only the stored number can identify the port;
// PortItemToPreselect tries the name first.
TEST(StoredPortName, KeepsTheDevicePathOnlyForPortsWithoutACOMNumber) {
    EXPECT_EQ(StoredPortName("COM3"), "");
    EXPECT_EQ(StoredPortName("com12"), "");
    EXPECT_EQ(StoredPortName("/dev/ttyUSB0"), "/dev/ttyUSB0");
    // Without digits there is no number to store, so the text itself is kept.
    EXPECT_EQ(StoredPortName("COM"), "COM");
}

// "Setup Com Port" on RS232 offers "Dont Know" and every rate an instrument can be set to.
TEST(BaudChoices, TheStandardLinkOffersEveryInstrumentRate) {
    // The expected list is built from the instrument's own rates, with the search item first. The
    // comparison includes order, so both lists must change together.
    std::vector<std::string> expected = {std::string(kDontKnowBaud)};
    for (const int rate : InstrumentBaudRates()) {
        expected.push_back(std::to_string(rate));
    }
    EXPECT_EQ(BaudChoicesFor("RS232"), expected);
}

} // namespace
} // namespace halvane::app
