/*
 * Derives gravity from latitude and divides pressure by it; the factors of 10,000 for dbar to
 * pascal and square metres to square centimetres cancel.
 */
#include "seawater/conversions.h"

#include <cmath>

namespace halvane {

double LocalGravity(double lat) {
    const double sinLat = std::sin(lat * kDegreesToRadians);
    const double x = sinLat * sinLat;
    return 9.780318 * (1.0 + (5.2788e-3 + 2.36e-5 * x) * x);
}

double PressureToKgPerCm2(double P, double lat) {
    return P / LocalGravity(lat);
}

} // namespace halvane
