// Cost of one evaluation of the equations evaluated for every sample of a CTD profile.
#include "seawater/seawater.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct OceanPoint {
    double temperature;  // degC ITS-90
    double pressure;     // dbar
    double salinity;     // PSU
    double conductivity; // mS/cm, consistent with the three above
};

// A grid that covers the ocean as profiles see it: cold to warm, fresh-ish to salty,
// surface to abyss.
const std::vector<OceanPoint>& OceanGrid() {
    static const std::vector<OceanPoint> grid = [] {
        std::vector<OceanPoint> points;
        for (double t = -2.0; t <= 30.0; t += 2.0) {
            for (double s = 30.0; s <= 38.0; s += 1.0) {
                for (double p = 0.0; p <= 6000.0; p += 500.0) {
                    points.push_back({t, p, s, halvane::ConductivityFromSalinity(s, t, p)});
                }
            }
        }
        return points;
    }();
    return grid;
}

// Shows "per_eval" as seconds per evaluation (printed with an SI prefix, e.g. 18n = 18 ns).
void ReportPerEvaluation(benchmark::State& state, std::size_t evaluationsPerIteration) {
    state.counters["per_eval"] =
        benchmark::Counter(static_cast<double>(evaluationsPerIteration),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PracticalSalinity(benchmark::State& state) {
    const auto& grid = OceanGrid();
    for (auto _ : state) {
        for (const auto& point : grid) {
            benchmark::DoNotOptimize(
                halvane::PracticalSalinity(point.temperature, point.pressure, point.conductivity));
        }
    }
    ReportPerEvaluation(state, grid.size());
}

void BM_DensityAnomaly(benchmark::State& state) {
    const auto& grid = OceanGrid();
    for (auto _ : state) {
        for (const auto& point : grid) {
            benchmark::DoNotOptimize(
                halvane::DensityAnomaly(point.temperature, point.pressure, point.salinity));
        }
    }
    ReportPerEvaluation(state, grid.size());
}

void BM_ChenMillero1977(benchmark::State& state) {
    const auto& grid = OceanGrid();
    for (auto _ : state) {
        for (const auto& point : grid) {
            benchmark::DoNotOptimize(
                halvane::ChenMillero1977(point.temperature, point.pressure, point.salinity));
        }
    }
    ReportPerEvaluation(state, grid.size());
}

BENCHMARK(BM_PracticalSalinity);
BENCHMARK(BM_DensityAnomaly);
BENCHMARK(BM_ChenMillero1977);

} // namespace
