// halvane-cli against halvane-sim on a pseudo-terminal: connecting as the comms wizard
// does (the full read, link types, baud search and change), and its failures.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <future>
#include <regex>

#include "e2e_processes.h"
#include "e2e_support.h"

namespace halvane::e2e {
namespace {

// What a simulator preset is expected to report. The channels are listed in the order of the JSON
// array, and PRESSURE has to come first because the check below reads its module address from
// entry 0.
struct ConfigCase {
    const char* preset;
    int compactFamily;
    const char* code;
    const char* serialNo;
    const char* instrumentName;
    std::vector<std::string> channels;
};

// Every field of the configuration record, by its own name.
const char* const kRecordFields[] = {"CompactFamily",      "SoftwareCode",
                                     "SoftwareRevision",   "SoftwareSubRevision",
                                     "LoggerVersion",      "SerialNo",
                                     "InstrumentName",     "ModuleSerialNumbers",
                                     "DirectReadingOnly",  "CalibrationDay",
                                     "CalibrationMonth",   "CalibrationYear",
                                     "CompactDisplayMask", "ComPort",
                                     "BaudRate",           "CommsMode",
                                     "LinkSettleDelayMs",  "FskMode",
                                     "Rs485Mode",          "Rs422Mode",
                                     "Rs485Option",        "AddressMode",
                                     "SamplingMode",       "SampleRate",
                                     "BurstSamples",       "BurstIntervalMinutes",
                                     "AverageMode",        "SamplingRegimeTail",
                                     "ProfileStart",       "ProfileInterval",
                                     "TripParameter",      "ConditionalSampling",
                                     "PressureTare",       "TareSettings",
                                     "TareMode",           "FactoryLabels",
                                     "UserLabels",         "ChannelUserCal",
                                     "ImperialUnits",      "DepthOutput",
                                     "PressureUnit",       "LocalLatitude",
                                     "OutputFormat",       "IdentOption",
                                     "StringSeparator",    "OperatingMode",
                                     "SdLoggingOption",    "SdOutputOption",
                                     "SalinityParameters", "EmHeadDirection",
                                     "EmPolarOption",      "StartupMode",
                                     "LoggerHeader",       "HeaderInfo",
                                     "PressureFitted",     "TemperatureFitted",
                                     "SiteInfo",           "ClockText",
                                     "InstrumentClock",    "ClockOffsetMs",
                                     "DelayStartText",     "DelayStartTime",
                                     "DelayStartEnabled",  "WarmUpSeconds",
                                     "MemoryUsed",         "MemoryTotal",
                                     "MemoryFree",         "FileTable",
                                     "FileCount",          "PsuVolts",
                                     "LithiumVolts",       "InstrumentErrors",
                                     "RestoreDefaults",    "CommsModeMismatch",
                                     "CommsTypeChosen",    "SetSamplingRegime",
                                     "SetClock",           "SetDelayStart",
                                     "EraseMemory",        "SetUserLabels",
                                     "SetSiteInfo",        "SetPressureTare",
                                     "ZeroPressureTare",   "SetLatitude"};

// Starts a simulator, reads its configuration once through the command line program and compares
// the JSON, then the settings file the run left behind. The ASSERT checks leave only this function
// when they fail, so other scenarios of the same test still run.
void ConfigJsonReportsEveryFieldAndTheChannelsAndStoresTheLink(const ConfigCase& c) {
    SimProcess sim({"--preset", c.preset, "--baud", "115200"});
    ASSERT_FALSE(sim.Port().empty());
    // A fresh home holds no settings file, so whatever is found there at the end was stored by
    // this run.
    TempFolder home;

    const CliResult result =
        RunCli({"config", "--json", "--port", sim.Port(), "--baud", "115200"}, home.Path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QJsonObject config = ParseObject(result.out);
    ASSERT_FALSE(config.isEmpty()) << result.out;
    // Only the presence of each field is checked here; the values that a preset fixes are compared
    // below.
    for (const char* field : kRecordFields) {
        EXPECT_TRUE(config.contains(QLatin1String(field))) << field;
    }
    EXPECT_EQ(Int(config, "CompactFamily"), c.compactFamily);
    EXPECT_EQ(Text(config, "SoftwareCode"), c.code);
    EXPECT_EQ(Text(config, "SerialNo"), c.serialNo);
    EXPECT_EQ(Text(config, "InstrumentName"), c.instrumentName);
    EXPECT_EQ(Int(config, "BaudRate"), 115200);
    // The clock values vary from run to run, so only their shape is checked: digits as in
    // 15/03/2026 10:00:00. regex_match needs the whole text to fit, so extra characters before or
    // after it fail.
    const std::regex dateTime(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)");
    EXPECT_TRUE(std::regex_match(Text(config, "InstrumentClock"), dateTime))
        << Text(config, "InstrumentClock");
    EXPECT_TRUE(std::regex_match(Text(config, "DelayStartTime"), dateTime));
    const QJsonObject errors = config.value("InstrumentErrors").toObject();
    // The default of -1 keeps a missing or non-numeric value from passing as 0, that is, as no
    // errors.
    EXPECT_EQ(errors.value("value").toInt(-1), 0);
    EXPECT_TRUE(errors.value("texts").toArray().isEmpty());
    EXPECT_EQ(config.value("FileTable").toArray().size(), 2);
    EXPECT_EQ(Int(config, "FileCount"), 2);

    const QJsonArray channels = config.value("Channels").toArray();
    // Has to be an ASSERT: the loop uses the same index for the expected names, and a longer array
    // would read past their end.
    ASSERT_EQ(channels.size(), static_cast<qsizetype>(c.channels.size()));
    for (qsizetype i = 0; i < channels.size(); ++i) {
        const QJsonObject channel = channels[i].toObject();
        EXPECT_EQ(Text(channel, "name"), c.channels[static_cast<std::size_t>(i)]);
        // These keys must be there for every channel, calculated ones included; their values are
        // not compared except for the pressure channel.
        for (const char* key : {"unit", "moduleAddress", "calType", "subIndex", "userCal"}) {
            EXPECT_TRUE(channel.contains(QLatin1String(key))) << key;
        }
    }
    const QJsonObject pressure = channels[0].toObject();
    EXPECT_EQ(Int(pressure, "moduleAddress"), 11);
    EXPECT_EQ(Int(pressure, "subIndex"), 1);

    // The link settings are stored for the next start, as the program does on closing.
    const SettingsReadResult stored = StoredSettings(home.Path());
    // Stops here if there is no file, since the comparisons below would then only look at settings
    // that nobody stored.
    ASSERT_TRUE(stored.FileFound);
    EXPECT_EQ(stored.Settings.SerialNo, c.serialNo);
    EXPECT_EQ(stored.Settings.BaudRate, 115200);
    EXPECT_EQ(stored.Settings.CommsMode, "RS232");
    EXPECT_EQ(stored.Settings.PortName, sim.Port());
}

// Three measured channels followed by three calculated ones. Both CTD presets are expected to
// report the same list.
const std::vector<std::string> kCtdChannels = {"PRESSURE",       "TEMPERATURE",   "CONDUCTIVITY",
                                               "Calc. SALINITY", "Calc. DENSITY", "Calc. SOUND VELOCITY"};

// A silent instrument is given up after the first interrupt tick: after the interrupt
// time set (4 s; 15 s unless set), the give-up a second later.
void SilentInstrumentFailsWithinItsBoundedTime(const char* preset, const char* command) {
    // The simulator opens its port but does not answer, so the program can connect to the port and
    // still never reach an instrument.
    SimProcess sim({"--preset", preset, "--baud", "115200", "--silent"});
    ASSERT_FALSE(sim.Port().empty());
    TempFolder home;
    const CliResult result = RunCli(
        {command, "--port", sim.Port(), "--baud", "115200", "--interrupt-time", "4"}, home.Path(), 60s);
    // The 60 s given to RunCli only ends a run that hangs. Checked first, it tells a hanging
    // program from one that gave up with the wrong exit code.
    EXPECT_FALSE(result.timedOut);
    // Exit code 3 stands for an instrument that does not answer, as opposed to 4 for a port that
    // cannot be opened and 2 for a bad option.
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.err.find("Failed to Interrupt"), std::string::npos) << result.err;
    // About 5 s are expected. The limit lies below the standard interrupt time of 15 s, so a run
    // that ignored the 4 s option would fail here even if it gave up correctly.
    EXPECT_LT(result.seconds, 14.0) << "the interrupt time set was not kept to";
    // Errors go to the error stream alone, so a script that reads the output gets nothing it could
    // take for a result.
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(StoredSettings(home.Path()).FileFound) << "nothing is stored without a connection";
}

// Found by "auto" at 38400 (each rate tried for the 4 s set), changed to 115200, and found
// there from the stored rate.
void BaudSearchFindsTheInstrumentAndTheChangeMovesBothSides(const char* preset, int compactFamily) {
    // One simulator and one home serve all three runs: each run depends on the rate the instrument
    // was left at and on the settings the run before it stored.
    SimProcess sim({"--preset", preset, "--baud", "38400"});
    ASSERT_FALSE(sim.Port().empty());
    TempFolder home;
    const std::vector<std::string> port = {"--port", sim.Port()};
    // Takes the arguments by value because it appends the port to them. Each run has its own time
    // limit, as a search over several rates takes far longer than a connection at a known one.
    const auto run = [&](std::vector<std::string> arguments, std::chrono::seconds limit) {
        arguments.insert(arguments.end(), port.begin(), port.end());
        return RunCli(arguments, home.Path(), limit);
    };

    CliResult result = run({"identify", "--json", "--baud", "auto", "--interrupt-time", "4"}, 100s);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QJsonObject identity = ParseObject(result.out);
    // The rate reported is the one the search found, not the word given on the command line.
    EXPECT_EQ(Int(identity, "BaudRate"), 38400);
    EXPECT_EQ(Int(identity, "CompactFamily"), compactFamily);
    // The next run gives no rate, so it can only succeed if the found one was stored.
    EXPECT_EQ(StoredSettings(home.Path()).Settings.BaudRate, 38400);

    // No --baud: the stored 38400 is used.
    result = run({"baud", "--to", "115200"}, 60s);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Baud Rate Changed to 115200 baud"), std::string::npos);
    // The new rate has to be stored together with the change; otherwise the next start would call
    // the instrument at 38400, where it no longer listens.
    EXPECT_EQ(StoredSettings(home.Path()).Settings.BaudRate, 115200);

    // Again without a rate. The simulator was started at 38400, so an answer at 115200 shows that
    // the instrument changed over too, and not just the stored setting.
    result = run({"identify", "--json"}, 30s);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Int(ParseObject(result.out), "BaudRate"), 115200);
}

// Choosing a link type acts as a click on "Setup Com Port": the link modes are set (and
// the instrument's are read and put right) only when the type differs from the stored one.
void LinkTypeIsChosenOnlyWhenItDiffersFromTheStoredOne() {
    // RS422 adaptors go up to 57600 baud.
    SimProcess sim({"--preset", "ctd", "--baud", "57600"});
    ASSERT_FALSE(sim.Port().empty());
    // Shared by the three connections below: the link type stored by one is what the next compares
    // its own with.
    TempFolder home;
    const std::vector<std::string> connect = {"config", "--json", "--port", sim.Port(), "--baud", "57600"};
    // Uses EXPECT because a lambda that returns a value cannot contain an ASSERT. After a failed
    // run the object is most likely empty, and the comparisons that follow fail as well.
    const auto configWith = [&](const std::string& link) {
        std::vector<std::string> arguments = connect;
        arguments.insert(arguments.end(), {"--link", link});
        const CliResult result = RunCli(arguments, home.Path());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ParseObject(result.out);
    };

    // No settings file: the stored type is RS232, so RS422 is a change. The instrument
    // reports RS422 off, the mismatch is written at once.
    QJsonObject config = configWith("RS422");
    // The short name given as the option is turned into the full name, which is also the form that
    // is stored.
    EXPECT_EQ(Text(config, "CommsMode"), "RS422(Not VESK)");
    EXPECT_EQ(Text(config, "Rs422Mode"), "ON");
    // Choosing a link type sets the delay, here to 1000 ms; the run that chooses nothing new
    // reports 100.
    EXPECT_EQ(Int(config, "LinkSettleDelayMs"), 1000);
    // 1 records that the instrument's mode differed from the chosen one, even though it has been
    // put right by the time the JSON is written.
    EXPECT_EQ(Int(config, "CommsModeMismatch"), 1);
    EXPECT_EQ(Int(config, "CommsTypeChosen"), 0) << "cleared after the wizard's write";
    EXPECT_EQ(StoredSettings(home.Path()).Settings.CommsMode, "RS422(Not VESK)");

    // The same type again is no change: the modes are neither set nor read.
    config = configWith("rs422");
    // The mode is empty rather than ON because it was not read. The option was given in lower case
    // and still counted as the stored "RS422(Not VESK)", so case does not make it a change.
    EXPECT_EQ(Text(config, "Rs422Mode"), "");
    EXPECT_EQ(Int(config, "LinkSettleDelayMs"), 100);
    EXPECT_EQ(Int(config, "CommsModeMismatch"), 0);

    // Back to RS232 is a change again: the instrument, switched to RS422 by the first
    // connection, is found to differ.
    config = configWith("RS232");
    // OFF, unlike the empty text of the run before, shows that the mode was read and written
    // again.
    EXPECT_EQ(Text(config, "Rs422Mode"), "OFF");
    // The simulator keeps its state between connections. Had the first run not really switched it
    // to RS422, there would be no difference to find here.
    EXPECT_EQ(Int(config, "CommsModeMismatch"), 1);
    EXPECT_EQ(StoredSettings(home.Path()).Settings.CommsMode, "RS232");
}

TEST(Connect, ConfigReportsEveryFieldAndTheLinkTypeIsChosenAsOnTheComPortPage) {
    // The scenarios refer to these two objects instead of copying them, so both must live until
    // RunTogether has returned.
    const ConfigCase familyA{"ctd", 0, "3815610", "41237", "KORVA CTD", kCtdChannels};
    const ConfigCase vesk{"vesk-ctd", 1, "3816630", "52814", "VeskCTD", kCtdChannels};
    // Each scenario starts its own simulator and uses its own home, so they share neither a port
    // nor a settings file.
    RunTogether(
        {{"config, family A", [&] { ConfigJsonReportsEveryFieldAndTheChannelsAndStoresTheLink(familyA); }},
         {"config, Vesk", [&] { ConfigJsonReportsEveryFieldAndTheChannelsAndStoresTheLink(vesk); }},
         {"link type", LinkTypeIsChosenOnlyWhenItDiffersFromTheStoredOne}});
}

// Both instrument families are taken through the search and the silent case. The silent runs use
// different commands, which must give up in the same way.
TEST(Interrupt, BaudSearchAndChangeFindTheInstrumentAndSilentOnesAreGivenUp) {
    RunTogether(
        {{"baud, family A", [] { BaudSearchFindsTheInstrumentAndTheChangeMovesBothSides("ctd", 0); }},
         {"baud, Vesk", [] { BaudSearchFindsTheInstrumentAndTheChangeMovesBothSides("vesk-svp", 1); }},
         {"silent, family A", [] { SilentInstrumentFailsWithinItsBoundedTime("ctd", "identify"); }},
         {"silent, Vesk", [] { SilentInstrumentFailsWithinItsBoundedTime("vesk-svp", "config"); }}});
}

TEST(Options, PortsThatCannotBeOpenedAndBadChoicesFailClearly) {
    TempFolder home;
    // A path inside the fresh folder that is never created, so opening it is sure to fail.
    const std::string missing = (home / "no-such-port").string();
    // With valid options the program gets as far as opening the port: exit code 4, with the path
    // and the system's own message in the error text.
    CliResult result = RunCli({"identify", "--port", missing}, home.Path(), 20s);
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_NE(result.err.find(missing), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("No such file"), std::string::npos) << result.err;

    const auto existing = home / "kept.000";
    { std::ofstream(existing) << "an earlier recording"; }
    // Each case pairs a command line with a piece of text the error must contain, often just the
    // name of the option at fault.
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"log", "--port", missing, "--out", existing.string()}, "exists"},
        {{"identify", "--port", missing, "--baud", "300"}, "not offered"},
        {{"identify", "--port", missing, "--link", "USB"}, "unknown link type"},
        {{"identify", "--port", missing, "--link", "FSK", "--baud", "auto"}, "cannot search"},
        {{"identify"}, "--port"},
        {{"baud", "--port", missing, "--to", "1200"}, "--to"},
        {{"log", "--port", missing, "--samples", "0"}, "--samples"},
        {{"setup", "--port", missing, "--mode", "sideways"}, "--mode"},
        {{"identify", "--port", missing, "--reply-timeout", "0.1"}, "--reply-timeout"},
        {{"config", "--port", missing, "--interrupt-time", "many"}, "--interrupt-time"},
        {{"run", "--port", missing, "--silence-limit", "0"}, "--silence-limit"},
    };
    for (const auto& c : cases) {
        result = RunCli(c.arguments, home.Path(), 20s);
        // Nearly all cases name the missing port too. Code 2 instead of 4 therefore shows that the
        // options are checked before the port is opened.
        EXPECT_EQ(result.exitCode, 2) << c.arguments.back();
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // The refused "log" run must not have emptied or replaced the recording it was pointed at.
    EXPECT_EQ(ReadText(existing), "an earlier recording");

    // The waits a user may set are listed with their standard values.
    result = RunCli({"config", "--help"}, home.Path(), 20s);
    // Help needs no port, although "identify" without one is refused above. It succeeds and prints
    // to the output, not to the error stream.
    EXPECT_EQ(result.exitCode, 0);
    for (const char* text : {"--reply-timeout", "(default 20)", "--interrupt-time", "(default 15)",
                             "--silence-limit", "(default 60)"}) {
        EXPECT_NE(result.out.find(text), std::string::npos) << text << '\n' << result.out;
    }
}

} // namespace
} // namespace halvane::e2e
