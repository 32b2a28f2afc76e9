// The catalogue reader on unit files of many rows: a load must grow with the rows, not with
// their square (each row was once put in front of all the rows read before it).
#include "datahandling.h"
#include "r_binw.h"

#include "platform/winfile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::string unit_file(int rows) {
    plat::ByteWriter w;
    w.i16(2);
    w.i16(0);
    w.fixed_text(" 7/ 3/2024  9: 5: 3", 19);
    w.fixed_text("Length", 30);
    w.i16(30);
    w.i16(0);
    w.i16(static_cast<int16_t>(rows));
    for (int i = 0; i < rows; ++i) {
        w.f64(1.0 + i);
        w.f64(0.0);
        w.fixed_text("unit " + std::to_string(i), 20);
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("pvn-bench-units-" + std::to_string(rows) + ".UNI")).string();
    plat::save_file_atomically(path, w.data());
    return path;
}

void BM_UnitFileLoad(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::string path = unit_file(rows);
    for (auto _ : state) {
        datahandling::clear();
        benchmark::DoNotOptimize(read_and_insert_data("U", path));
    }
    state.SetComplexityN(rows);
    std::filesystem::remove(path);
}
BENCHMARK(BM_UnitFileLoad)->Arg(1750)->Arg(7000)->Arg(28000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
