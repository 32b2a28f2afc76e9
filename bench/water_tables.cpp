// Cost of the water lookups a branch solution makes at every component and iteration.
// Run from the build folder (the tables are read from ./pvn/FLUIDS unless PVN_INSTALL_DIR is set).
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "fluids/water_tables.h"
#include "platform/winpath.h"

namespace {

void ensure_tables() {
    if (!std::getenv("PVN_INSTALL_DIR")) plat::set_install_folder_for_tests("pvn/");
    if (!water_tables().loaded) load_water_tables();
}

void BM_StateFromTemperatureAndPressure(benchmark::State& state) {
    ensure_tables();
    double T = 100.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(water_state_from_pt(T, 500.0));
        T += 7.3;
        if (T > 1100.0) T = 100.0;
    }
}
BENCHMARK(BM_StateFromTemperatureAndPressure);

void BM_StateFromPressureAndEnthalpy(benchmark::State& state) {
    ensure_tables();
    double h = 100.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(water_state_from_ph(500.0, h));
        h += 9.1;
        if (h > 1500.0) h = 100.0;
    }
}
BENCHMARK(BM_StateFromPressureAndEnthalpy);

void BM_SaturationByPressure(benchmark::State& state) {
    ensure_tables();
    SaturationRow s;
    double P = 1.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(saturation_lookup(s, 1, P, -127, 1));
        P *= 1.07;
        if (P > 3000.0) P = 1.0;
    }
}
BENCHMARK(BM_SaturationByPressure);

// Loading the steam tables, which every program run that solves a branch does once.
void BM_LoadTables(benchmark::State& state) {
    if (!std::getenv("PVN_INSTALL_DIR")) plat::set_install_folder_for_tests("pvn/");
    for (auto _ : state) benchmark::DoNotOptimize(load_water_tables());
}
BENCHMARK(BM_LoadTables)->Unit(benchmark::kMillisecond);

}  // namespace
