// benchgen FOLDER: writes the speed benchmark's networks through the program's network writer
// into FOLDER, so that netsolve (and other programs given the same pipes) can be timed on them as
// whole processes: ring mains RING100.NET, RING400.NET, RING1000.NET, RING3000.NET and square
// grids GRID10.NET, GRID20.NET, GRID30.NET, GRID31.NET and the grid of 32 by 31 junctions GRID32X31.NET (the
// largest a network file holds: its junctions are numbered down from 9999 and a file numbers
// junctions from 9000 on, so it holds a thousand at most), built as bench_network_solve builds
// them. Exit code 0 when every file was written. The installation folder comes from PVN_INSTALL_DIR, or is the
// folder above FOLDER.
#include "netbuild/network_builder.h"
#include "model/network_file.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "generator_setup.h"

int main(int argc, char** argv) {
    int code = 0;
    const auto start = start_generator("benchgen", argc, argv, code);
    if (!start) return code;
    const std::filesystem::path& folder = *start;
    std::vector<std::pair<std::string, std::function<void()>>> networks;
    for (int branches : {100, 400, 1000, 3000})
        networks.emplace_back("RING" + std::to_string(branches) + ".NET", [branches] {
            LoopSpec spec;
            spec.branches = branches;
            build_looped_network(spec);
        });
    for (const auto& size : {std::pair{10, 10}, {20, 20}, {30, 30}, {31, 31}, {32, 31}}) {
        const int cols = size.first, rows = size.second;
        const std::string name = cols == rows ? std::to_string(cols) : std::to_string(cols) + "X" + std::to_string(rows);
        networks.emplace_back("GRID" + name + ".NET", [cols, rows] {
            GridSpec spec;
            spec.cols = cols;
            spec.rows = rows;
            build_grid_network(spec);
        });
    }
    bool ok = true;
    for (const auto& [file, build] : networks) {
        begin_built_network();
        build();
        for (const std::string& fault : built_network_faults()) std::printf("%s: %s\n", file.c_str(), fault.c_str());
        const std::string path = (folder / file).string();
        if (!save_network_file(0, 0, path)) {
            std::fprintf(stderr, "benchgen: could not write %s\n", path.c_str());
            ok = false;
        }
    }
    begin_built_network();
    return ok ? 0 : 1;
}
