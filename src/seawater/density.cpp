/*
 * Computes the density of sea water under pressure, less 1000 kg/m^3, by correcting the density at
 * the surface for compression. DensityAnomaly converts its inputs to the IPTS-68 temperature and
 * bar that both helpers expect. It also takes the root of S once for both, so the guard against
 * negative S sits there and not in the helpers.
 */
#include "seawater/density.h"

#include "seawater/conversions.h"

#include <cmath>

namespace halvane {
namespace {

// Density of sea water at one standard atmosphere, kg/m^3 (EOS-80, T on IPTS-68).
double DensityAtSurface(double S, double t, double sqrtS) {
    const double pureWater =
        ((((6.536332e-9 * t - 1.120083e-6) * t + 1.001685e-4) * t - 9.095290e-3) * t + 6.793952e-2) * t +
        999.842594;
    const double a = (((5.3875e-9 * t - 8.2467e-7) * t + 7.6438e-5) * t - 4.0899e-3) * t + 0.824493;
    const double b = (-1.6546e-6 * t + 1.0227e-4) * t - 5.72466e-3;
    const double c = 4.8314e-4;
    return pureWater + (a + b * sqrtS + c * S) * S;
}

// Secant bulk modulus K(S, t, p), bar (EOS-80, T on IPTS-68, p in bar).
double SecantBulkModulus(double S, double t, double p, double sqrtS) {
    const double kWater = (((-5.155288e-5 * t + 1.360477e-2) * t - 2.327105) * t + 148.4206) * t + 19652.21;
    const double aWater = ((-5.77905e-7 * t + 1.16092e-4) * t + 1.43713e-3) * t + 3.239908;
    const double bWater = (5.2787e-8 * t - 6.12293e-6) * t + 8.50935e-5;

    const double k0 = kWater + (((-6.1670e-5 * t + 1.09987e-2) * t - 0.603459) * t + 54.6746) * S +
                      ((-5.3009e-4 * t + 1.6483e-2) * t + 7.944e-2) * S * sqrtS;
    const double a = aWater + ((-1.6078e-6 * t - 1.0981e-5) * t + 2.2838e-3) * S + 1.91075e-4 * S * sqrtS;
    const double b = bWater + ((9.1697e-10 * t + 2.0816e-8) * t - 9.9348e-7) * S;
    return (b * p + a) * p + k0;
}

} // namespace

double DensityAnomaly(double T, double P, double S) {
    const double t = Ipts68FromIts90(T);
    const double p = P / 10.0;
    const double sqrtS = S > 0.0 ? std::sqrt(S) : 0.0;

    const double k = SecantBulkModulus(S, t, p, sqrtS);
    if (k == 0.0) {
        return -1000.0;
    }
    // With S = 35, t = 25 and p = 1000 bar, k is about 27109 and compression about 0.963, so a
    // surface density of 1023.3 becomes 1062.5 and the result is about 62.5.
    const double compression = 1.0 - p / k;
    if (compression == 0.0) {
        return -1000.0;
    }
    return DensityAtSurface(S, t, sqrtS) / compression - 1000.0;
}

} // namespace halvane
