#pragma once
// A survey cast from a Vesk CTD as its logger writes it: down to 48 dbar through a
// thermocline and back up, 180 samples. Display tests and the guide's pictures open it.
#include <QString>

#include <cmath>
#include <string>
#include <vector>

#include "support/crlf_lines.h"

namespace halvane::test {

inline std::string VeskCtdCastFile() {
    std::vector<std::string> lines = {
        "Now: 15/03/2024 10:00:00", "Battery Level: 12.5V", "VeskCTD: S/N 5678", "Site info: Harbour wall",
        "Calibrated: 01/02/2023",   "Latitude: 51.5",       "Mode: M1",          "Tare: 0.12",
        "Pressure units: dBar"};
    for (int i = 0; i < 180; ++i) {
        const double p = 48.0 * std::sin(M_PI * i / 179.0);
        const double t = 8.5 + 7.0 / (1.0 + std::exp((p - 20.0) / 3.5));
        const double c = 33.0 + 1.05 * (t - 8.5) + 0.02 * p;
        lines.push_back(
            QStringLiteral("%1\t%2\t%3").arg(p, 0, 'f', 3).arg(t, 0, 'f', 3).arg(c, 0, 'f', 3).toStdString());
    }
    return JoinCrLf(lines);
}

} // namespace halvane::test
