#pragma once

// Unit and scale conversions shared by every sea-water equation.

namespace halvane {

// Degrees to radians (pi / 180).
inline constexpr double kDegreesToRadians = 0.017453292519943295769;

// Conductivity of standard sea water (S = 35, T68 = 15 degC, 0 dbar) in mS/cm.
inline constexpr double kStandardConductivity = 42.914;

// Converts an ITS-90 temperature to the IPTS-68 scale on which every published
// formula here is written.
//   t90 : temperature, degC (ITS-90), any value
// Returns the IPTS-68 temperature in degC (1.00024 * t90).
inline constexpr double Ipts68FromIts90(double t90) {
    return 1.00024 * t90;
}

// Converts an IPTS-68 temperature, as older instruments and tables give it, to ITS-90.
//   t68 : temperature, degC (IPTS-68), any value
// Returns the ITS-90 temperature in degC (t68 / 1.00024).
inline constexpr double Its90FromIpts68(double t68) {
    return t68 / 1.00024;
}

// Local gravity at sea level (UNESCO 1983 form of the international gravity formula).
//   lat : latitude, decimal degrees, -90 .. 90
// Returns g in m/s^2.
double LocalGravity(double lat);

// Sea pressure expressed in kilogram-force per square centimetre, scaled by local gravity.
//   P   : sea pressure, dbar (0 at the surface), any value
//   lat : latitude, decimal degrees, -90 .. 90
// Returns P / LocalGravity(lat) in kgf/cm^2.
double PressureToKgPerCm2(double P, double lat);

} // namespace halvane
