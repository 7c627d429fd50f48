/*
 * Turns a configuration record and its channels into text lines or JSON. The two full reports send
 * the record through the same field lists, which call an abstract printer; a filter in front of it
 * replaces fields whose names are in the not-read set, and a text or JSON printer does the
 * writing. Lists, instrument errors and channels do not fit that scheme, so each report writes
 * them itself after the plain fields and checks the not-read set by hand. The setup and identity
 * reports are shorter, choose their own fields and take no such set.
 */
#include "cli/config_report.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/cli_support.h"
#include "core/date_time.h"
#include "core/text_escape.h"

namespace halvane::cli {
namespace {

// One way of printing the plain fields of the record, so the text and the JSON forms
// list the same fields under the same names.
class FieldPrinter {
public:
    virtual ~FieldPrinter() = default;
    // The field lists choose the method by the kind of value, and each printer decides how that
    // kind looks in its output.
    virtual void Text(std::string_view name, const std::string& value) = 0;
    virtual void Integer(std::string_view name, std::int64_t value) = 0;
    virtual void Real(std::string_view name, double value) = 0;
    virtual void Moment(std::string_view name, DateTime value) = 0;
    // Takes no value, so a printer cannot show what the record happens to hold for a field that
    // was not read.
    virtual void NotRead(std::string_view name) = 0;
};

// Passes the fields on, except those that were not read, which it marks as such.
class ReadFieldsOnly final : public FieldPrinter {
public:
    // Keeps references to both arguments, so the inner printer and the set must outlive this
    // object. Both report functions meet this by creating it as a local after the inner printer.
    ReadFieldsOnly(FieldPrinter& inner, const std::set<std::string>& notRead)
        : inner_(inner), notRead_(notRead) {}
    void Text(std::string_view name, const std::string& value) override {
        // Exactly one of the two calls runs, so a field gives one entry either way and keeps its
        // place in the output.
        Missing(name) ? inner_.NotRead(name) : inner_.Text(name, value);
    }
    void Integer(std::string_view name, std::int64_t value) override {
        Missing(name) ? inner_.NotRead(name) : inner_.Integer(name, value);
    }
    void Real(std::string_view name, double value) override {
        Missing(name) ? inner_.NotRead(name) : inner_.Real(name, value);
    }
    void Moment(std::string_view name, DateTime value) override {
        Missing(name) ? inner_.NotRead(name) : inner_.Moment(name, value);
    }
    void NotRead(std::string_view name) override { inner_.NotRead(name); }

private:
    // The set is ordered by plain string comparison and cannot be searched with a string_view,
    // hence the temporary string. The match is exact, including case: "baudRate" in the set would
    // not hide "BaudRate".
    bool Missing(std::string_view name) const { return notRead_.count(std::string(name)) != 0; }
    FieldPrinter& inner_;
    const std::set<std::string>& notRead_;
};

// Each name here is both the printed label and the key looked up in the not-read set. Renaming one
// changes the output for its readers and also stops the field from being marked unless the code
// that fills the set changes with it.
void PrintIdentityFields(FieldPrinter& p, const TInstrumentConfig& c) {
    p.Integer("CompactFamily", FamilyNumber(c.CompactFamily));
    p.Text("SoftwareCode", c.SoftwareCode);
    p.Text("SoftwareRevision", c.SoftwareRevision);
    p.Text("SoftwareSubRevision", c.SoftwareSubRevision);
    p.Text("LoggerVersion", c.LoggerVersion);
    p.Text("SerialNo", c.SerialNo);
    p.Text("InstrumentName", c.InstrumentName);
    p.Text("ModuleSerialNumbers", c.ModuleSerialNumbers);
    p.Integer("DirectReadingOnly", c.DirectReadingOnly);
    p.Text("CalibrationDay", c.CalibrationDay);
    p.Text("CalibrationMonth", c.CalibrationMonth);
    p.Text("CalibrationYear", c.CalibrationYear);
    p.Integer("CompactDisplayMask", c.CompactDisplayMask);
}

// Runs after the identity fields in both full reports, and the order of the calls is the order of
// the output. A plain field added here appears in text and JSON at once, with the not-read check
// already applied; it needs a name not used in either list, since JSON keys would otherwise
// repeat.
void PrintOtherFields(FieldPrinter& p, const TInstrumentConfig& c) {
    // Link settings
    p.Integer("ComPort", c.ComPort);
    p.Integer("BaudRate", c.BaudRate);
    p.Text("CommsMode", c.CommsMode);
    p.Integer("LinkSettleDelayMs", c.LinkSettleDelayMs);
    p.Text("FskMode", c.FskMode);
    p.Text("Rs485Mode", c.Rs485Mode);
    p.Text("Rs422Mode", c.Rs422Mode);
    p.Text("Rs485Option", c.Rs485Option);
    p.Text("AddressMode", c.AddressMode);
    // Sampling regime
    p.Text("SamplingMode", c.SamplingMode);
    p.Text("SampleRate", c.SampleRate);
    p.Text("BurstSamples", c.BurstSamples);
    p.Text("BurstIntervalMinutes", c.BurstIntervalMinutes);
    p.Text("AverageMode", c.AverageMode);
    p.Text("SamplingRegimeTail", c.SamplingRegimeTail);
    p.Real("ProfileStart", c.ProfileStart);
    p.Real("ProfileInterval", c.ProfileInterval);
    p.Text("TripParameter", c.TripParameter);
    p.Text("ConditionalSampling", c.ConditionalSampling);
    // Tare, labels, units and calibration
    p.Text("PressureTare", c.PressureTare);
    p.Text("TareSettings", c.TareSettings);
    p.Text("TareMode", c.TareMode);
    p.Text("FactoryLabels", c.FactoryLabels);
    p.Text("UserLabels", c.UserLabels);
    p.Integer("ImperialUnits", c.ImperialUnits);
    p.Integer("DepthOutput", c.DepthOutput);
    p.Text("PressureUnit", c.PressureUnit);
    p.Real("LocalLatitude", c.LocalLatitude);
    // Output format and option switches
    p.Text("OutputFormat", c.OutputFormat);
    p.Text("IdentOption", c.IdentOption);
    p.Text("StringSeparator", c.StringSeparator);
    p.Text("OperatingMode", c.OperatingMode);
    p.Text("SdLoggingOption", c.SdLoggingOption);
    p.Text("SdOutputOption", c.SdOutputOption);
    p.Text("SalinityParameters", c.SalinityParameters);
    p.Integer("EmHeadDirection", c.EmHeadDirection);
    p.Text("EmPolarOption", c.EmPolarOption);
    p.Text("StartupMode", c.StartupMode);
    p.Text("LoggerHeader", c.LoggerHeader);
    p.Text("HeaderInfo", c.HeaderInfo);
    p.Text("PressureFitted", c.PressureFitted);
    p.Text("TemperatureFitted", c.TemperatureFitted);
    // Site, clock and delayed start
    p.Text("SiteInfo", c.SiteInfo);
    p.Text("ClockText", c.ClockText);
    p.Moment("InstrumentClock", c.InstrumentClock);
    p.Integer("ClockOffsetMs", c.ClockOffsetMs);
    p.Text("DelayStartText", c.DelayStartText);
    p.Moment("DelayStartTime", c.DelayStartTime);
    p.Integer("DelayStartEnabled", c.DelayStartEnabled);
    p.Integer("WarmUpSeconds", c.WarmUpSeconds);
    // Memory and supply
    p.Integer("MemoryUsed", c.MemoryUsed);
    p.Integer("MemoryTotal", c.MemoryTotal);
    p.Integer("MemoryFree", c.MemoryFree);
    p.Integer("FileCount", c.FileCount);
    p.Text("PsuVolts", c.PsuVolts);
    p.Text("LithiumVolts", c.LithiumVolts);
    // Status found while reading
    p.Integer("RestoreDefaults", c.RestoreDefaults);
    p.Integer("CommsModeMismatch", c.CommsModeMismatch);
    p.Integer("CommsTypeChosen", c.CommsTypeChosen);
    // Write requests
    p.Integer("SetSamplingRegime", c.SetSamplingRegime);
    p.Integer("SetClock", c.SetClock);
    p.Integer("SetDelayStart", c.SetDelayStart);
    p.Integer("EraseMemory", c.EraseMemory);
    p.Integer("SetUserLabels", c.SetUserLabels);
    p.Integer("SetSiteInfo", c.SetSiteInfo);
    p.Integer("SetPressureTare", c.SetPressureTare);
    p.Integer("ZeroPressureTare", c.ZeroPressureTare);
    p.Integer("SetLatitude", c.SetLatitude);
}

// Writes each field as a key followed at once by its value, into an object the caller has already
// opened. It neither opens nor closes anything, so other keys can follow the fields in the same
// object.
class JsonFields final : public FieldPrinter {
public:
    explicit JsonFields(JsonWriter& json) : json_(json) {}
    void Text(std::string_view name, const std::string& value) override { json_.Key(name).String(value); }
    void Integer(std::string_view name, std::int64_t value) override { json_.Key(name).Integer(value); }
    void Real(std::string_view name, double value) override { json_.Key(name).Real(value); }
    // JSON has no date type, so a moment is written as a string, in the same format as the text
    // report uses.
    void Moment(std::string_view name, DateTime value) override {
        json_.Key(name).String(FormatDateTimeFull(value));
    }
    // The key stays present with null, so a reader can tell a field that was not read from an
    // empty string or a zero.
    void NotRead(std::string_view name) override { json_.Key(name).Null(); }

private:
    JsonWriter& json_;
};

// Writes one line per field. Only Text needs EscapeControls, because its values are free strings
// and a raw line break in one would look like the start of another field.
class TextFields final : public FieldPrinter {
public:
    explicit TextFields(std::ostream& out) : out_(out) {}
    void Text(std::string_view name, const std::string& value) override {
        out_ << name << ": " << EscapeControls(value) << '\n';
    }
    void Integer(std::string_view name, std::int64_t value) override {
        out_ << name << ": " << value << '\n';
    }
    void Real(std::string_view name, double value) override {
        // Uses the shortest form that reads back to the same double, so 0.1 appears as "0.1"
        // without a tail of digits and nothing is lost.
        out_ << name << ": " << FormatShortest(value) << '\n';
    }
    void Moment(std::string_view name, DateTime value) override {
        out_ << name << ": " << FormatDateTimeFull(value) << '\n';
    }
    void NotRead(std::string_view name) override { out_ << name << ": (not read: its step failed)\n"; }

private:
    std::ostream& out_;
};

// Every family value other than Vesk gets the second name, so a new enumerator would be reported
// as KORVA or RUNDA until it has a case here.
const char* FamilyName(const TInstrumentConfig& config) {
    return config.CompactFamily == InstrumentFamily::Vesk ? "Vesk Series" : "KORVA or RUNDA Series";
}

} // namespace

// Adds keys to an object that the caller must have opened and must close afterwards, unlike
// WriteConfigJson, which writes a whole object. This lets the caller put further keys beside
// these.
void WriteIdentityJson(JsonWriter& json, const TInstrumentConfig& config) {
    // Only what the identification reads.
    json.Key("Family").String(FamilyName(config));
    json.Key("CompactFamily").Integer(FamilyNumber(config.CompactFamily));
    json.Key("SoftwareCode").String(config.SoftwareCode);
    json.Key("SoftwareRevision").String(config.SoftwareRevision);
    json.Key("SoftwareSubRevision").String(config.SoftwareSubRevision);
    json.Key("LoggerVersion").String(config.LoggerVersion);
    json.Key("DirectReadingOnly").Integer(config.DirectReadingOnly);
    json.Key("BaudRate").Integer(config.BaudRate);
    json.Key("CommsMode").String(config.CommsMode);
}

void WriteIdentityText(std::ostream& out, const TInstrumentConfig& config) {
    out << "Family: " << FamilyName(config) << '\n';
    // The three parts are joined without a separator: "AB", "1" and "2" print as "AB12". The JSON
    // form keeps them apart under their own keys.
    out << "Software: "
        << EscapeControls(config.SoftwareCode + config.SoftwareRevision + config.SoftwareSubRevision) << '\n';
    // The line is left out when there is no logger version, whereas the JSON form writes the key
    // with an empty string.
    if (!config.LoggerVersion.empty()) {
        out << "Logger: " << EscapeControls(config.LoggerVersion) << '\n';
    }
    // Only the value 1 counts as yes; any other number prints as no. The JSON form gives the
    // number itself.
    out << "Direct reading only: " << (config.DirectReadingOnly == 1 ? "yes" : "no") << '\n';
    out << "Baud rate: " << config.BaudRate << '\n';
    out << "Link: " << EscapeControls(config.CommsMode) << '\n';
}

// Writes one complete object, so the writer must be at a place where a value may stand. Every path
// has to close what it opened, including the early return for channels that were not read.
void WriteConfigJson(JsonWriter& json, const TInstrumentConfig& config, const ChannelStore& store,
                     const std::set<std::string>& notRead) {
    json.BeginObject();
    JsonFields json_fields(json);
    ReadFieldsOnly fields(json_fields, notRead);
    PrintIdentityFields(fields, config);
    PrintOtherFields(fields, config);

    // ChannelUserCal is a list and cannot go through the field printer, so the not-read check is
    // repeated here. Null means not read, while [] means read and found empty.
    if (notRead.count("ChannelUserCal") != 0) {
        json.Key("ChannelUserCal").Null();
    } else {
        json.Key("ChannelUserCal").BeginArray();
        for (const std::string& cal : config.ChannelUserCal) {
            json.String(cal);
        }
        json.EndArray();
    }

    // Written whatever the not-read set contains. With no error texts the object still has both
    // keys, and "texts" is an empty array.
    json.Key("InstrumentErrors").BeginObject();
    json.Key("value").Integer(config.InstrumentErrors);
    json.Key("texts").BeginArray();
    for (const std::string& text : InstrumentErrorTexts(config.InstrumentErrors)) {
        json.String(text);
    }
    json.EndArray().EndObject();

    // The array is opened here, filled by the loop and closed after it under the same condition.
    // All three checks must agree, or the null would be followed by stray objects or an unmatched
    // end.
    if (notRead.count("FileTable") != 0) {
        json.Key("FileTable").Null();
    } else {
        json.Key("FileTable").BeginArray();
    }
    // When the table was not read the loop runs over an empty vector, so nothing follows the null.
    // As one branch is a temporary, the expression yields a vector by value, and the real table is
    // copied for the loop.
    for (const FileTableEntry& file :
         notRead.count("FileTable") != 0 ? std::vector<FileTableEntry>{} : config.FileTable) {
        json.BeginObject()
            .Key("FileName")
            .String(file.FileName)
            .Key("SiteInfo")
            .String(file.SiteInfo)
            .Key("FileDate")
            .String(file.FileDate)
            .Key("FileTime")
            .String(file.FileTime)
            .Key("FileSize")
            .String(file.FileSize)
            .EndObject();
    }
    if (notRead.count("FileTable") == 0) {
        json.EndArray();
    }

    if (notRead.count("Channels") != 0) {
        json.Key("Channels").Null();
        // Closes the outer object before leaving, as the EndObject at the end of the function is
        // not reached on this path.
        json.EndObject();
        return;
    }
    json.Key("Channels").BeginArray();
    // Slots count from 0 and are written out, so an entry can be matched to its store slot without
    // relying on its position in the array.
    for (int slot = 0; slot < store.ChannelCount(); ++slot) {
        json.BeginObject()
            .Key("slot")
            .Integer(slot)
            .Key("name")
            .String(store.ChannelName(slot))
            .Key("unit")
            .String(store.ChannelUnit(slot))
            .Key("moduleAddress")
            .Integer(store.ChannelModuleAddress(slot))
            .Key("calType")
            .Integer(store.ChannelCalType(slot))
            .Key("subIndex")
            .Integer(store.ChannelSubIndex(slot))
            .Key("userCal")
            .String(store.ChannelUserCal(slot))
            .Key("format")
            .String(store.ChannelFormat(slot))
            .EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// Prints through TextFields directly, without the not-read filter, so the caller must pass a
// record whose values are worth showing. The labels match those of the full text report.
void WriteSetupText(std::ostream& out, const TInstrumentConfig& config, const ChannelStore& store) {
    TextFields p(out);
    p.Text("SamplingMode", config.SamplingMode);
    p.Text("SampleRate", config.SampleRate);
    p.Text("BurstSamples", config.BurstSamples);
    p.Text("BurstIntervalMinutes", config.BurstIntervalMinutes);
    p.Text("AverageMode", config.AverageMode);
    p.Integer("DelayStartEnabled", config.DelayStartEnabled);
    p.Text("DelayStartText", config.DelayStartText);
    p.Moment("DelayStartTime", config.DelayStartTime);
    p.Moment("InstrumentClock", config.InstrumentClock);
    p.Integer("ClockOffsetMs", config.ClockOffsetMs);
    p.Integer("ImperialUnits", config.ImperialUnits);
    p.Integer("DepthOutput", config.DepthOutput);
    p.Real("ProfileStart", config.ProfileStart);
    p.Real("ProfileInterval", config.ProfileInterval);
    p.Text("SiteInfo", config.SiteInfo);
    p.Real("LocalLatitude", config.LocalLatitude);
    p.Text("PressureTare", config.PressureTare);
    out << "Channels: " << store.ChannelCount() << '\n';
    for (int slot = 0; slot < store.ChannelCount(); ++slot) {
        out << "  " << slot << '\t' << EscapeControls(store.ChannelName(slot)) << '\t'
            << EscapeControls(store.ChannelUnit(slot)) << '\t' << EscapeControls(store.ChannelUserCal(slot))
            << '\n';
    }
}

void WriteConfigText(std::ostream& out, const TInstrumentConfig& config, const ChannelStore& store,
                     const std::set<std::string>& notRead) {
    TextFields text_fields(out);
    // The filter wraps the text printer, so both lists below print the not-read mark without
    // knowing about it.
    ReadFieldsOnly fields(text_fields, notRead);
    PrintIdentityFields(fields, config);
    PrintOtherFields(fields, config);
    out << "InstrumentErrors: " << config.InstrumentErrors;
    // The texts continue the line begun with the number: A and B are added as " |A |B". With no
    // texts the line holds the number alone.
    for (const std::string& text : InstrumentErrorTexts(config.InstrumentErrors)) {
        out << " |" << text;
    }
    out << '\n';
    // Kept in a variable because both the heading and the row loop depend on it; without it in the
    // loop condition, rows would follow the not-read line.
    const bool channelsRead = notRead.count("Channels") == 0;
    if (channelsRead) {
        out << "Channels: " << store.ChannelCount() << '\n';
        out << "  slot\tname\tunit\tmodule\tcal type\tsub-index\tuser calibration\n";
    } else {
        out << "Channels: (not read: its step failed)\n";
    }
    for (int slot = 0; channelsRead && slot < store.ChannelCount(); ++slot) {
        // Tabs separate the columns in the order of the heading above, so a new column has to be
        // added in both places. Strings pass through EscapeControls to keep a tab in a name from
        // shifting the row.
        out << "  " << slot << '\t' << EscapeControls(store.ChannelName(slot)) << '\t'
            << EscapeControls(store.ChannelUnit(slot)) << '\t' << store.ChannelModuleAddress(slot) << '\t'
            << store.ChannelCalType(slot) << '\t' << store.ChannelSubIndex(slot) << '\t'
            << EscapeControls(store.ChannelUserCal(slot)) << '\n';
    }
    // Returning here is fine only while the file table is the last section; anything added after
    // it would be skipped when the table was not read.
    if (notRead.count("FileTable") != 0) {
        out << "FileTable: (not read: its step failed)\n";
        return;
    }
    out << "FileTable: " << config.FileTable.size() << '\n';
    for (const FileTableEntry& file : config.FileTable) {
        out << "  " << EscapeControls(file.FileName) << '\t' << EscapeControls(file.FileDate) << '\t'
            << EscapeControls(file.FileTime) << '\t' << EscapeControls(file.FileSize) << '\t'
            << EscapeControls(file.SiteInfo) << '\n';
    }
}

} // namespace halvane::cli
