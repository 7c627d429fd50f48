#include "seawater/salinity.h"

#include "seawater/conversions.h"

#include <array>
#include <cmath>

namespace halvane {
namespace {

// PSS-78 polynomial in sqrt(Rt): S = sum a[i] X^i + f(dT) * sum b[i] X^i.
constexpr std::array<double, 6> kA = {0.0080, -0.1692, 25.3851, 14.0941, -7.0261, 2.7081};
constexpr std::array<double, 6> kB = {0.0005, -0.0056, -0.0066, -0.0375, 0.0636, -0.0144};

// Conductivity ratio of standard sea water at temperature t (IPTS-68) to that at 15 degC.
double StandardRatio(double t) {
    return (((1.0031e-9 * t - 6.9698e-7) * t + 1.104259e-4) * t + 2.00564e-2) * t + 0.6766097;
}

// Pressure correction terms: Rp = 1 + Cp(P) / (A(t) + B(t) * R).
double PressureTerm(double P) {
    return P * (2.070e-5 + P * (-6.370e-10 + P * 3.989e-15));
}
double TemperatureTermA(double t) {
    return 1.0 + t * (3.426e-2 + t * 4.464e-4);
}
double TemperatureTermB(double t) {
    return 4.215e-1 - 3.107e-3 * t;
}

double TemperatureFactor(double t) {
    const double dT = t - 15.0;
    return dT / (1.0 + 0.0162 * dT);
}

double Polynomial(const std::array<double, 6>& c, double x) {
    double sum = 0.0;
    for (auto it = c.rbegin(); it != c.rend(); ++it) {
        sum = sum * x + *it;
    }
    return sum;
}

double PolynomialDerivative(const std::array<double, 6>& c, double x) {
    double sum = 0.0;
    for (std::size_t i = c.size() - 1; i >= 1; --i) {
        sum = sum * x + static_cast<double>(i) * c[i];
    }
    return sum;
}

} // namespace

double PracticalSalinity(double T, double P, double C) {
    const double t = Ipts68FromIts90(T);
    const double r = C / kStandardConductivity;
    const double rp = 1.0 + PressureTerm(P) / (TemperatureTermA(t) + r * TemperatureTermB(t));
    const double rt = r / (rp * StandardRatio(t));
    const double x = rt > 0.0 ? std::sqrt(rt) : 0.0;
    return Polynomial(kA, x) + TemperatureFactor(t) * Polynomial(kB, x);
}

double ConductivityFromSalinity(double S, double T, double P) {
    if (S <= 0.0) {
        return 0.0;
    }
    const double t = Ipts68FromIts90(T);
    const double f = TemperatureFactor(t);
    std::array<double, 6> c{};
    for (std::size_t i = 0; i < c.size(); ++i) {
        c[i] = kA[i] + f * kB[i];
    }

    // A fixed number of steps: from sqrt(S / 35) this converges to full precision over the
    // scale's range, and keeps the result independent of any tolerance.
    double x = std::sqrt(S / 35.0);
    for (int step = 0; step < 11; ++step) {
        x += (S - Polynomial(c, x)) / PolynomialDerivative(c, x);
    }

    const double rt = x * x;
    const double rT = StandardRatio(t);
    const double a = TemperatureTermA(t);
    const double b = TemperatureTermB(t);
    const double cp = PressureTerm(P);
    // R solves B R^2 + (A - B rT Rt) R - rT Rt (A + Cp) = 0, from R = Rt rT Rp(R).
    const double u = a - b * rT * rt;
    const double r = (std::sqrt(u * u + 4.0 * b * rT * rt * (a + cp)) - u) / (2.0 * b);
    return kStandardConductivity * r;
}

} // namespace halvane
