#pragma once

namespace halvane {

// In-situ density anomaly (density - 1000) from the International Equation of State of
// Seawater 1980 (EOS-80): rho(S, T68, 0) / (1 - p / K(S, T68, p)) - 1000 with p in bar.
//   T : temperature, degC (ITS-90), -2 .. 40
//   P : sea pressure, dbar (0 at the surface), 0 .. 10000
//   S : practical salinity, 0 .. 42; the S^1.5 terms use sqrt(S) = 0 for S <= 0
// Returns sigma in kg/m^3. Returns -1000 when the secant bulk modulus K is exactly 0 or
// when 1 - p / K is exactly 0 (instead of dividing by zero).
double DensityAnomaly(double T, double P, double S);

} // namespace halvane
