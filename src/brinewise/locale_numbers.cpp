/*
 * Converts between doubles and the text in the calculator's entries and panels, working on copies
 * of the caller's locale wherever number options have to change.
 */
#include "brinewise/locale_numbers.h"

#include "core/number_format.h"

#include <cmath>

namespace brinewise {

std::optional<double> ReadLocaleNumber(const QString& text, const QLocale& locale) {
    QLocale strict = locale;
    strict.setNumberOptions(strict.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = strict.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString WriteLocaleNumber(double value, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    // Fifteen digits hide binary rounding, so 42.914 is written with just those digits.
    return plain.toString(value, 'g', 15);
}

QString FormatResult(double value, const QLocale& locale) {
    QString text = QString::fromStdString(halvane::FormatFixed(value, 7, 3));
    // Swaps in the locale's decimal point afterwards, since the formatter is given no locale.
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}

} // namespace brinewise
