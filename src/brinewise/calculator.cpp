#include "brinewise/calculator.h"

#include "brinewise/locale_numbers.h"
#include "seawater/seawater.h"

#include <cmath>
#include <optional>

namespace brinewise {
namespace {

// Range of the inverse salinity equation; entries outside it are rewritten before use.
constexpr double kLowestSalinity = 0.02;
constexpr double kHighestSalinity = 41.99;
constexpr double kLowestTemperature = -2.0;
constexpr double kHighestTemperature = 34.99;

class Calculation {
public:
    Calculation(CalculatorView& view, std::string_view formula, const QLocale& locale)
        : view_(view), formula_(formula), locale_(locale) {}

    bool Run() {
        const InputKind kind = view_.inputKind();
        const auto first = Read(Entry::ConductivityOrSalinity);
        if (!first) {
            return false;
        }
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

        double salinity = 0.0;
        if (kind == InputKind::Salinity) {
            // The test is on the temperature as typed, whatever its scale.
            ClampEntry(Entry::ConductivityOrSalinity, *first, kLowestSalinity, 42.0, kHighestSalinity);
            ClampEntry(Entry::Temperature, *typedTemperature, kLowestTemperature, 35.0, kHighestTemperature);
            const auto clampedSalinity = Read(Entry::ConductivityOrSalinity);
            typedTemperature = Read(Entry::Temperature);
            if (!clampedSalinity || !typedTemperature) {
                return false;
            }
            salinity = *clampedSalinity;
            const double conductivity =
                halvane::ConductivityFromSalinity(salinity, Its90(*typedTemperature), *pressure);
            if (!Show(ResultPanel::SalinityOrConductivity, conductivity)) {
                return false;
            }
        } else {
            // Conductivity is not range-checked: out-of-scale salinities are shown as computed.
            salinity = halvane::PracticalSalinity(Its90(*typedTemperature), *pressure, *first);
            if (!Show(ResultPanel::SalinityOrConductivity, salinity)) {
                return false;
            }
        }

        const double temperature = Its90(*typedTemperature);
        return Show(ResultPanel::DensityAnomaly, halvane::DensityAnomaly(temperature, *pressure, salinity)) &&
               Show(ResultPanel::SoundSpeed,
                    halvane::SoundVelocity(temperature, *pressure, salinity, *latitude, formula_)) &&
               Show(ResultPanel::Depth, halvane::UnescoDepth(*pressure, *latitude));
    }

private:
    std::optional<double> Read(Entry entry) {
        const QString text = view_.entryText(entry);
        auto value = ReadLocaleNumber(text, locale_);
        if (!value) {
            view_.reportError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        }
        return value;
    }

    // Rewrites the entry when value < low or value >= highLimit.
    void ClampEntry(Entry entry, double value, double low, double highLimit, double high) {
        if (value < low) {
            view_.setEntryText(entry, WriteLocaleNumber(low, locale_));
        } else if (value >= highLimit) {
            view_.setEntryText(entry, WriteLocaleNumber(high, locale_));
        }
    }

    double Its90(double typed) const {
        return view_.temperatureScale() == TemperatureScale::Ipts68 ? halvane::Its90FromIpts68(typed) : typed;
    }

    bool Show(ResultPanel panel, double value) {
        if (!std::isfinite(value)) {
            view_.reportError(
                QStringLiteral("Invalid floating point operation: the entries give no finite result."));
            return false;
        }
        view_.showResult(panel, FormatResult(value, locale_));
        return true;
    }

    CalculatorView& view_;
    std::string_view formula_;
    const QLocale& locale_;
};

} // namespace

bool Calculate(CalculatorView& view, std::string_view soundVelocityFormula, const QLocale& locale) {
    return Calculation(view, soundVelocityFormula, locale).Run();
}

} // namespace brinewise
