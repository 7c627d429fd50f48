#include "seawater/depth.h"

#include "seawater/conversions.h"

namespace halvane {

double UnescoDepth(double P, double lat) {
    const double numerator = (((-1.82e-15 * P + 2.279e-10) * P - 2.2512e-5) * P + 9.72659) * P;
    // Mean gravity over the water column: half the pressure gradient 2.184e-5 per bar.
    const double gravity = LocalGravity(lat) + 0.5 * 2.184e-5 * P / 10.0;
    return numerator / gravity;
}

} // namespace halvane
