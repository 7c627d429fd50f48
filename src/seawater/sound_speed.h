#pragma once

#include <array>
#include <string_view>

namespace halvane {

// Names of the speed-of-sound formulas, in the order the calculator lists them. The first
// is the default and is used for any name that is not one of these.
inline constexpr std::array<std::string_view, 6> kSoundVelocityFormulas = {
    "Chen & Millero 1977", "Del Grosso 1974",        "McKenzie 1981",
    "Medwin 1975",         "Wilson (Full) Oct 1960", "Wilson (Simple) Oct 1960"};

inline constexpr std::string_view kDefaultSoundVelocityFormula = kSoundVelocityFormulas[0];

// True when name is exactly (case-sensitive, whole text) one of kSoundVelocityFormulas.
bool IsSoundVelocityFormula(std::string_view name);

// Every speed-of-sound function below returns exactly 0 when S <= 0, and otherwise
// evaluates its published formula with T68 = 1.00024 * T.

// Speed of sound by the formula that `formula` names (exact, case-sensitive match against
// kSoundVelocityFormulas); any other name selects Chen & Millero (1977).
//   T       : temperature, degC (ITS-90), -2 .. 40
//   P       : sea pressure, dbar (0 at the surface), 0 .. 10000
//   S       : practical salinity, 0 .. 42
//   lat     : latitude, decimal degrees, -90 .. 90 (not used by Chen & Millero)
//   formula : formula name
// Returns m/s.
double SoundVelocity(double T, double P, double S, double lat,
                     std::string_view formula = kDefaultSoundVelocityFormula);

// Chen & Millero (1977), in the UNESCO 1983 (Fofonoff & Millard) form and coefficients.
//   T : temperature, degC (ITS-90), 0 .. 40
//   P : sea pressure, dbar, 0 .. 10000 (evaluated in bar, P / 10)
//   S : practical salinity, 0 .. 40
// Returns m/s.
double ChenMillero1977(double T, double P, double S);

// Del Grosso (1974), 1974 coefficients.
//   T   : temperature, degC (ITS-90), 0 .. 35
//   P   : sea pressure, dbar, 0 .. ~9800 (evaluated in kgf/cm^2 as PressureToKgPerCm2)
//   S   : practical salinity, 29 .. 43
//   lat : latitude, decimal degrees, -90 .. 90 (enters through local gravity)
// Returns m/s.
double DelGrosso1974(double T, double P, double S, double lat);

// McKenzie (1981) nine-term equation, with depth from UnescoDepth(P, lat).
//   T   : temperature, degC (ITS-90), 2 .. 30
//   P   : sea pressure, dbar, 0 .. ~8000
//   S   : practical salinity, 25 .. 40
//   lat : latitude, decimal degrees, -90 .. 90
// Returns m/s.
double McKenzie1981(double T, double P, double S, double lat);

// Medwin (1975) simple equation, with depth from UnescoDepth(P, lat).
//   T   : temperature, degC (ITS-90), 0 .. 35
//   P   : sea pressure, dbar, 0 .. ~1000
//   S   : practical salinity, 0 .. 45
//   lat : latitude, decimal degrees, -90 .. 90
// Returns m/s.
double Medwin1975(double T, double P, double S, double lat);

// Wilson (October 1960) full equation, pressure in kgf/cm^2 as PressureToKgPerCm2.
//   T   : temperature, degC (ITS-90), -4 .. 30
//   P   : sea pressure, dbar, 0 .. ~9800
//   S   : practical salinity, 0 .. 37
//   lat : latitude, decimal degrees, -90 .. 90 (enters through local gravity)
// Returns m/s.
double WilsonFull1960(double T, double P, double S, double lat);

// Wilson (October 1960) simplified equation, with depth from UnescoDepth(P, lat).
//   T   : temperature, degC (ITS-90), -4 .. 30
//   P   : sea pressure, dbar, 0 .. ~9800
//   S   : practical salinity, 0 .. 37
//   lat : latitude, decimal degrees, -90 .. 90
// Returns m/s.
double WilsonSimple1960(double T, double P, double S, double lat);

} // namespace halvane
