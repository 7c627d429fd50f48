#pragma once

// What the "Calculate" button does, written against a small view of the window so the
// order of reading, clamping and showing can be followed without widgets.

#include <QLocale>
#include <QString>

#include <string_view>

namespace brinewise {

enum class InputKind { Conductivity, Salinity };
enum class TemperatureScale { Its90, Ipts68 };
enum class Entry { ConductivityOrSalinity, Pressure, Temperature, Latitude };
enum class ResultPanel { DensityAnomaly, SalinityOrConductivity, SoundSpeed, Depth };

class CalculatorView {
public:
    virtual ~CalculatorView() = default;

    virtual InputKind inputKind() const = 0;
    virtual TemperatureScale temperatureScale() const = 0;
    virtual QString entryText(Entry entry) const = 0;
    virtual void setEntryText(Entry entry, const QString& text) = 0;
    // The heading of the salinity-or-conductivity result and the unit beside the first entry.
    virtual void setInputCaptions(const QString& resultHeading, const QString& entryUnit) = 0;
    virtual void showResult(ResultPanel panel, const QString& text) = 0;
    virtual void reportError(const QString& message) = 0;
    // Entries or a salinity outside the range where the equations hold: the results are
    // shown all the same, with this warning beside them (empty: no warning).
    virtual void showWarning(const QString& text) = 0;
};

// Reads the entries, brings salinity and temperature into the range of the inverse
// salinity equation when computing conductivity, and fills the four result panels in
// order. Stops at the first entry that is not a number (the message names the entry), or
// result that is not finite, after reporting it; panels filled before that keep their new
// values, the others are emptied so that no result of earlier entries stays beside the
// new ones. Warns of entries outside the equations' range. Returns whether every panel
// was filled.
bool Calculate(CalculatorView& view, std::string_view soundVelocityFormula, const QLocale& locale);

} // namespace brinewise
