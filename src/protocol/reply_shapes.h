#pragma once
// What a well-formed reply to each query looks like. A reply that was damaged on the line
// (a byte lost or changed, a reply cut short) mostly no longer fits its shape; such a
// reply is treated as no reply and the query is sent again, so nothing damaged is stored.
// Free texts of the instrument (site information, headers, names) have no shape beyond
// being text; they are kept with their control characters removed.

#include <cstddef>
#include <string>
#include <string_view>

namespace halvane {

// A check of one reply (already trimmed of blanks and control characters at both ends).
using ReplyShape = bool (*)(std::string_view reply);

// --- building blocks -----------------------------------------------------------------
bool IsPlainText(std::string_view text);    // no control characters
bool IsNumberText(std::string_view text);   // "+12.5", "-0.3", "7"
bool IsDigitsText(std::string_view text);   // one or more decimal digits
bool IsDateTimeText(std::string_view text); // "dd/MM/yyyy HH:mm:ss", a real date and time
// "ERROR" with one character lost, added or changed: a refusal damaged on the line.
bool LooksLikeDamagedError(std::string_view text);

// The text without control characters (TAB, CR, LF and the like).
std::string WithoutControls(std::string_view text);

// --- shapes of the replies -----------------------------------------------------------
bool AnyText(std::string_view reply);    // free text: not empty, no controls
bool OptionWord(std::string_view reply); // "ON", "OFF", "BOTH", "1": capitals and digits
// Option switches and flags with a known set of answers. Damage turns a word into one
// outside the set ("OF", "AS"); an answer outside it that the instrument really gives
// comes the same twice and is taken then (see HandleReadStepReply).
bool OnOffShape(std::string_view reply);          // "ON", "OFF"
bool FlagShape(std::string_view reply);           // "0", "1"
bool FittedShape(std::string_view reply);         // "0", "1", "ON", "OFF"
bool OutputFormatShape(std::string_view reply);   // "OSTREVAN", "NMEA"
bool OperatingModeShapeA(std::string_view reply); // "BOTH", "LOG", "OUTPUT"
// A file name as the logger memory keeps them: up to 12 printable characters, no blanks,
// nothing a path or a file system would take as a separator or wildcard.
bool LoggerFileNameShape(std::string_view name);
bool NumberShape(std::string_view reply);      // a single number
bool WholeNumberShape(std::string_view reply); // digits, optionally signed
bool DateTimeShape(std::string_view reply);    // "dd/MM/yyyy HH:mm:ss"
bool SerialNumberShape(std::string_view reply);
bool NameShape(std::string_view reply);         // printable, at most 40 characters
bool SoftwareCodeShape(std::string_view reply); // 7 or 8 digits, revision, sub-revision
bool LoggerVersionShape(std::string_view reply);
bool SeparatorShape(std::string_view reply); // the separator, quoted
bool FieldsShape(std::string_view reply);    // printable text holding ";"-separated fields
bool LabelsShape(std::string_view reply);    // the label lists (may span lines)
// Fields and lines of a label list: the user labels are laid out as the factory labels.
std::size_t LabelFieldCount(std::string_view labels);

// Family A
bool DevicesFittedShape(std::string_view reply);
bool SamplingRegimeShape(std::string_view reply);
bool PressureTareReplyA(std::string_view reply);
bool TripParametersShape(std::string_view reply);
bool DelayedStartShape(std::string_view reply);
bool MemoryReplyA(std::string_view reply);
bool PsuStatusShape(std::string_view reply);
bool LithiumVoltsShape(std::string_view reply);
bool FileTableReplyA(std::string_view reply);
bool TripParameterShape(std::string_view reply);       // "11;1;ABS;INCREASE" or a message
bool TareSettingsShape(std::string_view reply);        // "11;TARE", "TARE", "11;NOTARE" or a message
bool ConditionalSamplingShape(std::string_view reply); // "1;60;OFF;10;1"
bool SalinityParametersShape(std::string_view reply);  // "OFF;49;1;20;2;20;1"
bool HeadDirectionShape(std::string_view reply);       // whole degrees, 0 to 360

// Family B
bool PressureUnitsShape(std::string_view reply);
bool OperatingModeReplyB(std::string_view reply);
bool OperatingModeFirstFormB(std::string_view reply);  // "Profile", "B3", "CONT:M4"
bool OperatingModeSecondFormB(std::string_view reply); // "P0.5", "B3", "M4"
bool LatitudeShape(std::string_view reply);            // degrees, -90 to 90
bool CalibrationDateShape(std::string_view reply);
bool VoltReplyB(std::string_view reply);
bool MemoryReplyB(std::string_view reply);
bool DirListingShape(std::string_view reply);

} // namespace halvane
