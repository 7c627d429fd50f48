/*
 * Evaluates six speed-of-sound equations and selects one by name. SoundVelocity tests the name
 * against kSoundVelocityFormulas by position, so the table's order and these tests must change
 * together. The equations share the IPTS-68 conversion but take pressure differently: Chen &
 * Millero in bar, Del Grosso and the full Wilson equation in kgf/cm^2, the other three as a depth.
 * Latitude therefore matters to all but Chen & Millero.
 */
#include "seawater/sound_speed.h"

#include "seawater/conversions.h"
#include "seawater/depth.h"

#include <algorithm>
#include <cmath>

namespace halvane {

bool IsSoundVelocityFormula(std::string_view name) {
    return std::find(kSoundVelocityFormulas.begin(), kSoundVelocityFormulas.end(), name) !=
           kSoundVelocityFormulas.end();
}

double SoundVelocity(double T, double P, double S, double lat, std::string_view formula) {
    if (formula == kSoundVelocityFormulas[1]) {
        return DelGrosso1974(T, P, S, lat);
    }
    if (formula == kSoundVelocityFormulas[2]) {
        return McKenzie1981(T, P, S, lat);
    }
    if (formula == kSoundVelocityFormulas[3]) {
        return Medwin1975(T, P, S, lat);
    }
    if (formula == kSoundVelocityFormulas[4]) {
        return WilsonFull1960(T, P, S, lat);
    }
    if (formula == kSoundVelocityFormulas[5]) {
        return WilsonSimple1960(T, P, S, lat);
    }
    // Entry 0 has no test of its own: it and unknown names both end here. A caller that must tell
    // them apart has to ask IsSoundVelocityFormula first.
    return ChenMillero1977(T, P, S);
}

double ChenMillero1977(double T, double P, double S) {
    if (S <= 0.0) {
        return 0.0;
    }
    const double t = Ipts68FromIts90(T);
    const double p = P / 10.0;

    const double c3 = (-2.3643e-12 * t + 3.8504e-10) * t - 9.7729e-9;
    const double c2 = (((1.0405e-12 * t - 2.5335e-10) * t + 2.5974e-8) * t - 1.7107e-6) * t + 3.1260e-5;
    const double c1 = (((-6.1185e-10 * t + 1.3621e-7) * t - 8.1788e-6) * t + 6.8982e-4) * t + 0.153563;
    const double c0 =
        ((((3.1464e-9 * t - 1.47800e-6) * t + 3.3420e-4) * t - 5.80852e-2) * t + 5.03711) * t + 1402.388;
    // A polynomial in pressure whose coefficients c0 to c3 are themselves polynomials in
    // temperature; at t = 0 and p = 0 only 1402.388 is left.
    const double pureWater = ((c3 * p + c2) * p + c1) * p + c0;

    const double a3 = (-3.389e-13 * t + 6.649e-12) * t + 1.100e-10;
    const double a2 = ((7.988e-12 * t - 1.6002e-10) * t + 9.1041e-9) * t - 3.9064e-7;
    const double a1 = (((-2.0122e-10 * t + 1.0507e-8) * t - 6.4885e-8) * t - 1.2580e-5) * t + 9.4742e-5;
    const double a0 = (((-3.21e-8 * t + 2.006e-6) * t + 7.164e-5) * t - 1.262e-2) * t + 1.389;
    const double a = ((a3 * p + a2) * p + a1) * p + a0;

    const double b = (-1.922e-2 - 4.42e-5 * t) + (7.3637e-5 + 1.7945e-7 * t) * p;
    const double d = 1.727e-3 - 7.9836e-6 * p;

    // Multiplying out gives a S + b S^1.5 + d S^2. With S = 35, t = 0 and p = 0 the bracket is
    // about 1.3357, which adds 46.75 to 1402.388 and gives about 1449.14 m/s.
    return pureWater + (a + b * std::sqrt(S) + d * S) * S;
}

double DelGrosso1974(double T, double P, double S, double lat) {
    if (S <= 0.0) {
        return 0.0;
    }
    const double t = Ipts68FromIts90(T);
    const double p = PressureToKgPerCm2(P, lat);

    // The letters after kC name the factors a coefficient multiplies and a digit gives the power
    // of the letter before it: kCS2TP goes with S * S * t * p, kCTP3 with t * p * p * p.
    constexpr double kC000 = 1402.392;
    constexpr double kCT1 = 5.01109398873;
    constexpr double kCT2 = -0.0550946843172;
    constexpr double kCT3 = 2.2153596924e-4;
    constexpr double kCS1 = 1.32952290781;
    constexpr double kCS2 = 1.28955756844e-4;
    constexpr double kCP1 = 0.156059257041;
    constexpr double kCP2 = 2.44998688441e-5;
    constexpr double kCP3 = -8.83392332513e-9;
    constexpr double kCST = -0.0127562783426;
    constexpr double kCTP = 6.35191613389e-3;
    constexpr double kCT2P2 = 2.65484716608e-8;
    constexpr double kCTP2 = -1.59349479045e-6;
    constexpr double kCTP3 = 5.22116437235e-10;
    constexpr double kCT3P = -4.38031096213e-7;
    constexpr double kCS2P2 = -1.61674495909e-9;
    constexpr double kCST2 = 9.6840315641e-5;
    constexpr double kCS2TP = 4.85639620015e-6;
    constexpr double kCSTP = -3.40597039004e-4;

    const double dT = ((kCT3 * t + kCT2) * t + kCT1) * t;
    const double dS = (kCS2 * S + kCS1) * S;
    const double dP = ((kCP3 * p + kCP2) * p + kCP1) * p;
    // Only products of two or more variables belong here; the pure powers of t, S and p are
    // already in dT, dS and dP.
    const double dSTP = kCTP * t * p + kCT3P * t * t * t * p + kCTP2 * t * p * p + kCT2P2 * t * t * p * p +
                        kCTP3 * t * p * p * p + kCST * S * t + kCST2 * S * t * t + kCSTP * S * t * p +
                        kCS2TP * S * S * t * p + kCS2P2 * S * S * p * p;
    return kC000 + dT + dS + dP + dSTP;
}

double McKenzie1981(double T, double P, double S, double lat) {
    if (S <= 0.0) {
        return 0.0;
    }
    const double t = Ipts68FromIts90(T);
    const double z = UnescoDepth(P, lat);
    // Salinity counts from 35, so its terms vanish there: t = 10 at the surface with S = 35 gives
    // 1448.96 + 40.84 = 1489.80 m/s.
    const double s = S - 35.0;
    return 1448.96 + ((2.374e-4 * t - 5.304e-2) * t + 4.591) * t + 1.340 * s + 1.630e-2 * z +
           1.675e-7 * z * z - 1.025e-2 * t * s - 7.139e-13 * t * z * z * z;
}

double Medwin1975(double T, double P, double S, double lat) {
    if (S <= 0.0) {
        return 0.0;
    }
    const double t = Ipts68FromIts90(T);
    const double z = UnescoDepth(P, lat);
    // The effect of salinity weakens with warmth: one unit of S is worth 1.34 m/s at t = 0 and
    // 1.24 m/s at t = 10. Depth enters linearly, 16 m/s per 1000 m.
    return 1449.2 + ((2.9e-4 * t - 0.055) * t + 4.6) * t + (1.34 - 0.01 * t) * (S - 35.0) + 0.016 * z;
}

double WilsonFull1960(double T, double P, double S, double lat) {
    if (S <= 0.0) {
        return 0.0;
    }
    const double t = Ipts68FromIts90(T);
    const double p = PressureToKgPerCm2(P, lat);
    const double s = S - 35.0;

    const double temperatureTerm = (((7.9851e-6 * t - 2.6045e-4) * t - 0.044532) * t + 4.5721) * t;
    const double pressureTerm = (((-3.3603e-12 * p + 3.5216e-9) * p + 1.0268e-5) * p + 0.160272) * p;
    const double salinityTerm = (1.69202e-3 * s + 1.39799) * s;
    const double salinityCross = s * (-0.011244 * t + 7.7711e-7 * t * t + 7.7016e-5 * p - 1.2943e-7 * p * p +
                                      3.158e-8 * p * t + 1.579e-9 * p * t * t);
    // Every term here holds both p and t, so the sum is 0 at the surface or at t = 0;
    // salinityCross likewise is 0 at S = 35.
    const double pressureCross = p * ((4.5283e-8 * t + 7.4812e-6) * t - 1.8607e-4) * t +
                                 p * p * (1.8563e-9 * t - 2.5294e-7) * t - 1.9646e-10 * p * p * p * t;
    return 1449.14 + temperatureTerm + pressureTerm + salinityTerm + salinityCross + pressureCross;
}

double WilsonSimple1960(double T, double P, double S, double lat) {
    if (S <= 0.0) {
        return 0.0;
    }
    const double t = Ipts68FromIts90(T);
    const double z = UnescoDepth(P, lat);
    // Shares the full equation's constant and lower-order coefficients but drops its t^4 term,
    // among others, and replaces the pressure terms with one linear in depth. At the surface with
    // S = 35 and t = 20 the missing t^4 term makes this result about 1.28 m/s lower than
    // WilsonFull1960.
    return 1449.14 + ((-2.6045e-4 * t - 0.044532) * t + 4.5721) * t + (1.39799 - 0.011244 * t) * (S - 35.0) +
           0.01643 * z;
}

} // namespace halvane
