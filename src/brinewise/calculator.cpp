/*
 * Carries out one calculation against a CalculatorView, from typed text to filled panels. Each
 * call builds a short-lived Calculation that notes which panels it filled and which warnings it
 * gathered. The work itself may stop early at several points; Run then tidies up in one place,
 * blanking what was not filled and publishing or dropping the warnings. Temperatures are converted
 * to ITS-90 before they reach an equation, while clamping works on the typed figures.
 */
#include "brinewise/calculator.h"

#include "brinewise/locale_numbers.h"
#include "seawater/seawater.h"

#include <QStringList>

#include <array>
#include <cmath>
#include <optional>

namespace brinewise {
namespace {

// Range of the inverse salinity equation; entries outside it are rewritten before use.
constexpr double kLowestSalinity = 0.02;
// Written in place of salinities of 42 or more, so it lies just under the limit that triggers the
// rewrite.
constexpr double kHighestSalinity = 41.99;
constexpr double kLowestTemperature = -2.0;
constexpr double kHighestTemperature = 34.99;

// Where the equations hold (UNESCO 1983: PSS-78 and EOS-80); results beyond are warned of.
struct ValidRange {
    const char* what;
    double low, high;
    const char* unit;
};
constexpr ValidRange kPressureRange{"Pressure", 0, 10000, "dBar"};
constexpr ValidRange kTemperatureRange{"Temperature", -2, 40, "deg. C"};
constexpr ValidRange kSalinityRange{"Salinity", 2, 42, "PSU"};
constexpr ValidRange kLatitudeRange{"Latitude", -90, 90, "degrees"};

class Calculation {
public:
    // The view, the formula text and the locale are referred to, not copied, so they must outlive
    // this object.
    Calculation(CalculatorView& view, std::string_view formula, const QLocale& locale)
        : view_(view), formula_(formula), locale_(locale) {}

    bool Run() {
        // Must come first: it sets the shown_ flags that the loop below relies on.
        const bool done = Calculate();
        // Results of earlier entries never stay beside new ones.
        for (const ResultPanel panel : {ResultPanel::DensityAnomaly, ResultPanel::SalinityOrConductivity,
                                        ResultPanel::SoundSpeed, ResultPanel::Depth}) {
            if (!shown_[static_cast<std::size_t>(panel)]) {
                view_.showResult(panel, QString());
            }
        }
        // Warnings gathered before a failure are dropped, and an empty text clears any warning
        // left from an earlier run.
        view_.showWarning(done ? warnings_.join(QLatin1Char('\n')) : QString());
        return done;
    }

private:
    bool Calculate() {
        const InputKind kind = view_.inputKind();
        const auto first = Read(Entry::ConductivityOrSalinity);
        if (!first) {
            return false;
        }
        // The heading names the result, the unit belongs to the entry, so the two arguments speak
        // of opposite quantities. Both change only once the first entry has proved to be a number.
        if (kind == InputKind::Conductivity) {
            view_.setInputCaptions(QStringLiteral("Salinity [PSU]"), QStringLiteral("mS/cm"));
        } else {
            view_.setInputCaptions(QStringLiteral("Conductivity [mS/cm]"), QStringLiteral("PSU"));
        }
        const auto pressure = Read(Entry::Pressure);
        if (!pressure) {
            return false;
        }
        auto typedTemperature = Read(Entry::Temperature);
        if (!typedTemperature) {
            return false;
        }
        const auto latitude = Read(Entry::Latitude);
        if (!latitude) {
            return false;
        }
        // These checks come after all four entries have been read and before any clamping, so they
        // judge the values as entered. A warning does not stop the calculation.
        Check(kPressureRange, *pressure);
        Check(kTemperatureRange, Its90(*typedTemperature));
        Check(kLatitudeRange, *latitude);

        double salinity = 0.0;
        if (kind == InputKind::Salinity) {
            // The test is on the temperature as typed, whatever its scale.
            ClampEntry(Entry::ConductivityOrSalinity, *first, kLowestSalinity, 42.0, kHighestSalinity);
            // With these limits a typed 35 becomes 34.99 and -5 becomes -2, while 34.995 stays as
            // it is.
            ClampEntry(Entry::Temperature, *typedTemperature, kLowestTemperature, 35.0, kHighestTemperature);
            // Reading the entries back makes the calculation use exactly what the window now
            // shows, whether or not an entry was rewritten.
            const auto clampedSalinity = Read(Entry::ConductivityOrSalinity);
            typedTemperature = Read(Entry::Temperature);
            if (!clampedSalinity || !typedTemperature) {
                return false;
            }
            salinity = *clampedSalinity;
            // Checked after clamping: a typed 50 has become 41.99 and passes, while a typed 1 is
            // not clamped but lies below 2 and is warned about.
            Check(kSalinityRange, salinity);
            const double conductivity =
                halvane::ConductivityFromSalinity(salinity, Its90(*typedTemperature), *pressure);
            if (!Show(ResultPanel::SalinityOrConductivity, conductivity)) {
                return false;
            }
        } else {
            // Conductivity is not range-checked: out-of-scale salinities are shown as computed.
            salinity = halvane::PracticalSalinity(Its90(*typedTemperature), *pressure, *first);
            // Show comes before Check because it turns away NaN, which would slip through the
            // comparisons in Check without a warning.
            if (!Show(ResultPanel::SalinityOrConductivity, salinity)) {
                return false;
            }
            Check(kSalinityRange, salinity);
        }

        // Converted here rather than earlier because the salinity branch may have replaced
        // typedTemperature.
        const double temperature = Its90(*typedTemperature);
        // The && chain stops at the first result that is not finite, so the user gets one message
        // and Run blanks the panels after it.
        return Show(ResultPanel::DensityAnomaly, halvane::DensityAnomaly(temperature, *pressure, salinity)) &&
               Show(ResultPanel::SoundSpeed,
                    halvane::SoundVelocity(temperature, *pressure, salinity, *latitude, formula_)) &&
               Show(ResultPanel::Depth, halvane::UnescoDepth(*pressure, *latitude));
    }

    QString EntryName(Entry entry) const {
        switch (entry) {
        case Entry::ConductivityOrSalinity:
            return view_.inputKind() == InputKind::Salinity ? QStringLiteral("Salinity")
                                                            : QStringLiteral("Conductivity");
        case Entry::Pressure:
            return QStringLiteral("Pressure");
        case Entry::Temperature:
            return QStringLiteral("Temperature");
        case Entry::Latitude:
            return QStringLiteral("Latitude");
        }
        return {};
    }

    // Reports a bad entry itself, so callers only have to return when the result is empty.
    std::optional<double> Read(Entry entry) {
        const QString text = view_.entryText(entry);
        auto value = ReadLocaleNumber(text, locale_);
        if (!value) {
            view_.reportError(
                QStringLiteral("%1: '%2' is not a valid floating point value").arg(EntryName(entry), text));
        }
        return value;
    }

    void Check(const ValidRange& range, double value) {
        // Both bounds count as inside: a pressure of 10000 passes, and 10000.5 gives "Pressure
        // 10000.5 dBar is outside 0 to 10000 dBar".
        if (value < range.low || value > range.high) {
            QLocale plain = locale_;
            plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
            warnings_ << QStringLiteral("%1 %2 %3 is outside %4 to %5 %3, where the equations hold.")
                             .arg(QString::fromLatin1(range.what), plain.toString(value, 'g', 6),
                                  QString::fromLatin1(range.unit), WriteLocaleNumber(range.low, locale_),
                                  WriteLocaleNumber(range.high, locale_));
        }
    }

    // Rewrites the entry when value < low or value >= highLimit.
    void ClampEntry(Entry entry, double value, double low, double highLimit, double high) {
        // The trigger and the replacement differ at the top end: with highLimit 42 and high 41.99,
        // an entry of 41.995 is left alone and 42 is rewritten. An entry in range keeps its text
        // untouched.
        if (value < low) {
            view_.setEntryText(entry, WriteLocaleNumber(low, locale_));
        } else if (value >= highLimit) {
            view_.setEntryText(entry, WriteLocaleNumber(high, locale_));
        }
    }

    double Its90(double typed) const {
        return view_.temperatureScale() == TemperatureScale::Ipts68 ? halvane::Its90FromIpts68(typed) : typed;
    }

    // Every result passes through here, so infinities and NaN never reach a panel. The flag is set
    // only after the text is shown, which keeps Run from blanking it.
    bool Show(ResultPanel panel, double value) {
        if (!std::isfinite(value)) {
            view_.reportError(
                QStringLiteral("Invalid floating point operation: the entries give no finite result."));
            return false;
        }
        view_.showResult(panel, FormatResult(value, locale_));
        shown_[static_cast<std::size_t>(panel)] = true;
        return true;
    }

    CalculatorView& view_;
    // Indexed by the value of ResultPanel, so its size must follow that enum, as must the list in
    // Run.
    std::array<bool, 4> shown_{};
    QStringList warnings_;
    std::string_view formula_;
    const QLocale& locale_;
};

} // namespace

bool Calculate(CalculatorView& view, std::string_view soundVelocityFormula, const QLocale& locale) {
    return Calculation(view, soundVelocityFormula, locale).Run();
}

} // namespace brinewise
