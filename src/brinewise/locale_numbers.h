#pragma once

// Numbers as the calculator reads and shows them: in the number format of the system
// locale (decimal comma where the user's settings say so).

#include <QLocale>
#include <QString>

#include <optional>

namespace brinewise {

// Reads a finite number written in `locale`; blanks around it are allowed, thousands
// separators are not (so "1,5" is not read as 15 where ',' groups thousands).
std::optional<double> ReadLocaleNumber(const QString& text, const QLocale& locale);

// Writes an entry value such as 0.02 or -2 the way ReadLocaleNumber reads it back.
QString WriteLocaleNumber(double value, const QLocale& locale);

// Fixed notation with 7 significant digits and 3 decimals ("54.000", "1.234568E+007"),
// with the locale's decimal point.
QString FormatResult(double value, const QLocale& locale);

} // namespace brinewise
