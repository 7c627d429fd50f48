/*
 * Turns command-line options, environment ports and stored settings into one port, link type and
 * baud item. ChooseLink settles the link type first, because the list of baud items depends on it,
 * and then picks the baud item from that list. ChoosePort returns a name to open, while
 * PortItemToPreselect returns an index into a list already shown. The functions keep no state
 * between calls.
 */
#include "app/com_port_choices.h"

#include <algorithm>
#include <cctype>

#include "protocol/link_choices.h"

namespace halvane::app {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Sizes are compared first because std::equal reads as many characters from `b` as `a` has.
    // The casts matter because std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool Offered(const std::vector<std::string>& items, std::string_view item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// The items as --baud takes them.
std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        // Comparing the optional with 0 is true only when it holds 0, so only an item whose rate
        // is 0 is listed as "auto".
        const auto rate = BaudRateOfChoice(item);
        text +=
            (text.empty() ? "" : ", ") + (rate == 0 ? std::string("auto") : std::to_string(rate.value_or(0)));
    }
    return text;
}

// The baud item of a rate on a link's list: "19200 WLR" stands for 19200 on Bluetooth.
std::optional<std::string> BaudItemOfRate(const std::vector<std::string>& items, int rate) {
    for (const std::string& item : items) {
        // The search item is passed over, so a rate of 0 cannot select it here; callers decide on
        // it themselves. The first item with the rate wins.
        if (item != kDontKnowBaud && BaudRateOfChoice(item) == rate) {
            return item;
        }
    }
    return std::nullopt;
}

} // namespace

// Either the short name or the full item text matches, so "rs422" and "RS422(Not VESK)" both give
// "RS422(Not VESK)".
std::optional<std::string> LinkTypeOfOption(std::string_view option) {
    static const std::pair<std::string_view, std::string_view> shortNames[] = {
        {"RS232", "RS232"},           {"Bluetooth", "Bluetooth"}, {"RS485", "RS485"},
        {"RS422", "RS422(Not VESK)"}, {"FSK", "FSK(Not VESK)"},
    };
    for (const auto& [name, item] : shortNames) {
        if (SameIgnoringCase(option, name) || SameIgnoringCase(option, item)) {
            return std::string(item);
        }
    }
    return std::nullopt;
}

// Matching is case-sensitive here, unlike the option's, and an unknown or empty mode becomes
// "RS232" instead of an error.
std::string LinkTypeOfStoredMode(std::string_view mode) {
    if (mode == "RS485") {
        return "RS485";
    }
    if (mode.find("RS422") != std::string_view::npos) {
        return "RS422(Not VESK)";
    }
    if (mode.find("FSK") != std::string_view::npos) {
        return "FSK(Not VESK)";
    }
    if (mode == "Bluetooth") {
        return "Bluetooth";
    }
    return "RS232";
}

// An explicit baud option is either met or refused with an error that lists the offered rates.
// Without one, a changed type takes its default, and an unchanged type keeps the stored rate if
// the list has it. Callers must look at `error` before using the result, since linkType may
// already be filled in when the baud is refused.
LinkChoice ChooseLink(std::string_view storedMode, int storedBaud,
                      const std::optional<std::string>& linkOption,
                      const std::optional<std::string>& baudOption) {
    LinkChoice choice;
    const std::string stored = LinkTypeOfStoredMode(storedMode);
    if (linkOption) {
        const auto type = LinkTypeOfOption(*linkOption);
        if (!type) {
            choice.error =
                "unknown link type \"" + *linkOption + "\": choose RS232, Bluetooth, RS485, RS422 or FSK";
            return choice;
        }
        choice.linkType = *type;
    } else {
        choice.linkType = stored;
    }
    // Item texts are compared, so an option that names the stored type again is no change and the
    // stored baud still counts.
    choice.typeChanged = choice.linkType != stored;

    const std::vector<std::string> items = BaudChoicesFor(choice.linkType);
    if (baudOption) {
        if (SameIgnoringCase(*baudOption, "auto") || *baudOption == kDontKnowBaud) {
            if (!Offered(items, kDontKnowBaud)) {
                choice.error = "link type " + choice.linkType +
                               " cannot search the baud rate; choose one of " + Listed(items);
                return choice;
            }
            choice.baudItem = std::string(kDontKnowBaud);
            return choice;
        }
        const auto rate = BaudRateOfChoice(*baudOption);
        // Text that gives no rate, or a rate of 0, ends in the same refusal as a rate the list
        // lacks.
        const auto item = rate && *rate > 0 ? BaudItemOfRate(items, *rate) : std::nullopt;
        if (!item) {
            choice.error = "baud rate \"" + *baudOption + "\" is not offered for link type " +
                           choice.linkType + "; choose one of " + Listed(items);
            return choice;
        }
        choice.baudItem = *item;
        return choice;
    }
    if (choice.typeChanged) {
        choice.baudItem = DefaultBaudChoiceFor(choice.linkType);
    } else if (const auto item = BaudItemOfRate(items, storedBaud)) {
        choice.baudItem = *item;
    } else {
        // A stored rate that the list lacks falls back to searching, or to the type's default
        // where searching is not offered.
        choice.baudItem = Offered(items, kDontKnowBaud) ? std::string(kDontKnowBaud)
                                                        : DefaultBaudChoiceFor(choice.linkType);
    }
    return choice;
}

std::optional<int> ComPortNumber(std::string_view portName) {
    // Four characters are the least that can hold "COM" and a digit; the prefix may be in any
    // case.
    if (portName.size() < 4 || !SameIgnoringCase(portName.substr(0, 3), "COM")) {
        return std::nullopt;
    }
    int number = 0;
    for (const char c : portName.substr(3)) {
        // The bound is tested before the next digit is added, so the largest result is 9999 * 10 +
        // 9 = 99999. "COM123456" is refused at its sixth digit, and `number` cannot overflow.
        if (!std::isdigit(static_cast<unsigned char>(c)) || number > 9999) {
            return std::nullopt;
        }
        number = number * 10 + (c - '0');
    }
    // "COM0" has no usable number, as ChoosePort too treats a stored 0 as no port.
    return number > 0 ? std::optional<int>(number) : std::nullopt;
}

std::string StoredPortName(const std::string& portName) {
    return ComPortNumber(portName) ? std::string() : portName;
}

std::vector<std::string> PortItems(const std::vector<std::string>& available, std::size_t slots,
                                   bool comNamesOnly) {
    std::vector<std::string> items;
    for (std::size_t i = 0; i < available.size() && i < slots; ++i) {
        const std::string& name = available[i];
        const bool shown = comNamesOnly ? name.find("COM") != std::string::npos : !name.empty();
        // A hidden port still takes its place as an empty item, so item i stays available[i].
        items.push_back(shown ? name : std::string());
    }
    return items;
}

std::string ChoosePort(const std::optional<std::string>& portOption, const std::vector<std::string>& envPorts,
                       const std::string& storedPortName, int storedComPort) {
    // An empty port option counts as not given, and the next source is tried.
    if (portOption && !portOption->empty()) {
        return *portOption;
    }
    if (!envPorts.empty()) {
        return envPorts.front();
    }
    if (!storedPortName.empty()) {
        return storedPortName;
    }
#ifdef _WIN32
    if (storedComPort > 0) {
        return "COM" + std::to_string(storedComPort);
    }
#else
    (void)storedComPort;
#endif
    return {};
}

int PortItemToPreselect(const std::vector<std::string>& listed, const std::vector<std::string>& namedPorts,
                        const std::string& storedPortName, int storedComPort) {
    if (listed.empty()) {
        return -1;
    }
    // Candidates go in by priority and must match a listed name exactly. With "COM3" named, 5
    // stored and only "COM1" and "COM5" listed, the result is index 1.
    std::vector<std::string> wanted;
    if (!namedPorts.empty()) {
        wanted.push_back(namedPorts.front());
    }
    if (!storedPortName.empty()) {
        wanted.push_back(storedPortName);
    }
    wanted.push_back("COM" + std::to_string(storedComPort));
    for (const std::string& name : wanted) {
        const auto found = std::find(listed.begin(), listed.end(), name);
        if (found != listed.end()) {
            return static_cast<int>(found - listed.begin());
        }
    }
    return 0;
}

} // namespace halvane::app
