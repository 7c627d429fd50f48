#pragma once
// The median and range of a benchmark's interleaved rounds, as every benchmark prints them.

#include <algorithm>
#include <vector>

namespace halvane::bench {

struct Spread {
    double Median = 0;
    double Low = 0;
    double High = 0;
};

inline Spread SpreadOf(std::vector<double> values) {
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

} // namespace halvane::bench
