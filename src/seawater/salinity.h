#pragma once

namespace halvane {

// Practical salinity from conductivity, Practical Salinity Scale 1978 (PSS-78).
//   T : temperature, degC (ITS-90), scale valid -2 .. 35
//   P : sea pressure, dbar (0 at the surface), scale valid 0 .. 10000
//   C : conductivity, mS/cm; the ratio to 42.914 mS/cm is used
// Returns practical salinity (scale valid 2 .. 42). Not clamped to the scale's range: any
// conductivity gives a number; zero conductivity gives 0.008 + 0.0005 dT / (1 + 0.0162 dT)
// with dT = T68 - 15.
double PracticalSalinity(double T, double P, double C);

// Conductivity from practical salinity, the inverse of PracticalSalinity (PSS-78): eleven
// Newton steps on sqrt(Rt), then the pressure correction solved exactly.
//   S : practical salinity, 0.02 .. 42 (must be > 0)
//   T : temperature, degC (ITS-90), -2 .. 35
//   P : sea pressure, dbar (0 at the surface), 0 .. 10000
// Returns conductivity in mS/cm. Returns 0 for S <= 0 (fresh water), where the inversion
// has no root.
double ConductivityFromSalinity(double S, double T, double P);

} // namespace halvane
