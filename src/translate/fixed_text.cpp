#include "translate/fixed_text.h"

#include "core/number_format.h"

namespace halvane {

void AppendFixed73(double value, std::string& out, double& readBack) {
    readBack = AppendFixed(value, kTranslatedPrecision, kTranslatedDecimals, out);
}

std::string Fixed73(double value) {
    std::string text;
    double readBack = 0;
    AppendFixed73(value, text, readBack);
    return text;
}

} // namespace halvane
