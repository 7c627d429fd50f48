#pragma once

namespace halvane {

// Depth from sea pressure, UNESCO 1983 (Fofonoff & Millard) formula for the standard ocean
// (S = 35, T = 0 degC).
//   P   : sea pressure, dbar (0 at the surface), 0 .. 10000; not range-checked, a negative
//         pressure gives a negative depth
//   lat : latitude, decimal degrees, -90 .. 90
// Returns depth in metres (positive downwards).
double UnescoDepth(double P, double lat);

} // namespace halvane
