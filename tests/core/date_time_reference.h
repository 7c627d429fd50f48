#pragma once
// The general date and time readers, without the shortcuts for the forms files are
// written in; the differential tests check that the shortcuts read the same.

#include <optional>
#include <string_view>

#include "core/date_time.h"

namespace halvane::reference {

std::optional<DateTime> ParseDate(std::string_view text, int pivotYear = 2000);
std::optional<DateTime> ParseTime(std::string_view text);

} // namespace halvane::reference
