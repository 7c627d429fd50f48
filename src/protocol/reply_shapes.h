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
bool AnyText(std::string_view reply);          // free text: not empty, no controls
bool OptionWord(std::string_view reply);       // "ON", "OFF", "BOTH", "1": capitals and digits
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
bool TripParameterShape(std::string_view reply); // "11;1;ABS;INCREASE" or a message

// Family B
bool PressureUnitsShape(std::string_view reply);
bool OperatingModeReplyB(std::string_view reply);
bool CalibrationDateShape(std::string_view reply);
bool VoltReplyB(std::string_view reply);
bool MemoryReplyB(std::string_view reply);
bool DirListingShape(std::string_view reply);

} // namespace halvane
