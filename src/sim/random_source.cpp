#include "sim/random_source.h"

namespace halvane::sim {

std::uint64_t RandomSource::NextBits() {
    // splitmix64: tiny, fast and well mixed.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double RandomSource::Uniform() {
    return static_cast<double>(NextBits() >> 11) * (1.0 / 9007199254740992.0);
}

bool RandomSource::Chance(double p) {
    if (p <= 0.0) {
        return false;
    }
    if (p >= 1.0) {
        return true;
    }
    return Uniform() < p;
}

double RandomSource::Gaussian(double sd) {
    // Sum of twelve uniforms (Irwin-Hall): good enough for sensor noise, and free of
    // library-specific distribution code.
    double sum = 0.0;
    for (int i = 0; i < 12; ++i) {
        sum += Uniform();
    }
    return (sum - 6.0) * sd;
}

unsigned char RandomSource::Byte() {
    return static_cast<unsigned char>(NextBits() >> 56);
}

} // namespace halvane::sim
