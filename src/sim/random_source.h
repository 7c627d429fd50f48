#pragma once
// A small seeded generator whose sequence is the same on every platform and standard
// library, so that a simulated instrument repeats itself exactly for a given seed.

#include <cstdint>

namespace halvane::sim {

class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed = 1) : state_(seed) {}

    std::uint64_t NextBits();
    // Uniform in [0, 1).
    double Uniform();
    // True with probability p (p <= 0 never, p >= 1 always).
    bool Chance(double p);
    // Approximately normal with mean 0 and the given standard deviation.
    double Gaussian(double sd);
    // A byte value in [0, 255].
    unsigned char Byte();

private:
    std::uint64_t state_;
};

} // namespace halvane::sim
