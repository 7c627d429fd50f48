#pragma once
// The number, date and time conventions every conversion of the instrument program uses,
// whatever the system locale: full stop as decimal separator, "/" between date fields,
// ":" between time fields. The formatting functions of number_format.h and date_time.h
// apply them; the thousands separator follows the user's locale.

#include <string>

namespace halvane {

struct ProgramFormat {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "dd/MM/yyyy";
    std::string LongDateFormat = "dd MMMM yyyy";
    std::string ShortTimeFormat = "HH:mm:ss";
    std::string LongTimeFormat = "HH:mm:ss";
};

} // namespace halvane
