// Looped networks solved while they change under the solver: the tests of the solver's kept
// indexes and lists compare them with a look at every entry, element or tee at each step.
#pragma once
#include "../demo/demo_fixture.h"

#include "model/network_services.h"
#include "platform/winpath.h"

#include <filesystem>
#include <string>

// Looped networks written by the independent checking kit from the file format alone: those of
// the verdict tests, and beside these tests a 4 by 4 grid (tee friction on, a supply, two given
// deliveries and a delivery to a pressure), whose solutions renumber its paths as they merge them.
inline std::string kit_network(const char* name) {
    const std::filesystem::path here(pvn_test::test_dir());
    return std::filesystem::exists(here / name) ? (here / name).string() : (here / ".." / "verdict" / name).string();
}

struct ChangingNetwork {
    const char* file;
    int32_t deleted;   // a branch of a loop, deleted after the first solution
    bool sequential;   // also by the Sequential method (seconds a solution on the grid)
};
inline constexpr ChangingNetwork kChangingNetworks[] = {
    {"LADDER.NET", 9, true},
    {"TWOLOOP.NET", 5, true},
    {"BRIDGE.NET", 4, true},
    {"GRID16.NET", 12, false},
};

// The network solved three times: as opened, after a branch of a loop is deleted, and after the
// solved network is saved and opened again (its path numbers read from the file). `stage` is
// called with the name of each before its solution, `solve` solves.
template <class Stage, class Solve>
void solve_while_changing(const ChangingNetwork& c, const std::string& what, Stage stage, Solve solve) {
    ASSERT_TRUE(DemoTest::open_network(kit_network(c.file))) << what;
    stage(what + ", opened");
    solve();

    ASSERT_NE(find_element(c.deleted, 0), nullptr) << what;
    delete_branch(c.deleted);
    stage(what + ", branch " + std::to_string(c.deleted) + " deleted");
    solve();

    const std::string saved = "C:\\PVN4TEMP\\CHANGING.NET";
    ASSERT_TRUE(save_network_file(0, 1, saved)) << what;
    ASSERT_TRUE(DemoTest::open_network(plat::to_host_path(saved))) << what;
    stage(what + ", saved and opened again");
    solve();
}
