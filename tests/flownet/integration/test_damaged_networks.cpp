// Networks that a damaged file leaves once the reader has repaired it (an element placed on top
// of another and merged with it): they are solved, or stopped as a network that cannot be, with
// about the work of the sound network, not with a chain of calculations that starts itself again
// and again, each time preparing the network's tables anew.
#include "integration_fixture.h"

#include "model/network_file.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "solver/harness.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using DamagedNetworks = IntegrationTest;

std::vector<uint8_t> shipped(const char* name) {
    const auto bytes = plat::read_whole_file(std::string(PVN_TEST_INSTALL_DIR) + "DEMO/" + name);
    return bytes ? *bytes : std::vector<uint8_t>();
}

// The network with element `moved` (counted from 1) placed where element `onto` stands.
std::vector<uint8_t> overlapped(std::vector<uint8_t> net, int moved, int onto) {
    NetworkFileLayout layout;
    if (!parse_network_file(net, layout)) return {};
    auto at = [&](int n) {
        return kNetworkHeaderSize + static_cast<size_t>(n - 1) * kElementRecordSize +
               (n > 1 && layout.has_description ? kDescriptionBlockSize : 0);
    };
    std::copy_n(net.begin() + static_cast<long>(at(onto)), 4, net.begin() + static_cast<long>(at(moved)));
    return net;
}

struct SolveRun {
    int solutions = 0;   // the branch solutions a netsolve run of the file makes
    int exit_code = 0;
};

SolveRun branch_solutions(const std::vector<uint8_t>& net, HarnessMethod method) {
    const std::string name = "C:\\PVN4TEMP\\DAMAGED.NET";
    EXPECT_TRUE(plat::save_file_atomically(name, net));
    auto solve = solver_seams().solve_branch;
    int solutions = 0;
    solver_seams().solve_branch = [&](void* window, BRANCH* head, int progress, int level) {
        ++solutions;
        return solve(window, head, progress, level);
    };
    std::FILE* out = std::tmpfile();
    const HarnessResult r = run_netsolve(plat::to_host_path(name), method, 1, out);
    std::fclose(out);
    solver_seams().solve_branch = solve;
    SolverControl.StopRequest = 0;
    return {solutions, r.exit_code};
}

}  // namespace

// A file whose elements were put on top of each other is repaired by the reader (the two merged)
// and then solved, or stopped as a network that cannot be, with about the work of the sound one.
// Before the exchanges and chains were bounded, the branch on the cooling loop's tee made 320,000
// branch solutions (the end joined twice handing its values back and forth) and the air ring's
// branch on a branch nested its chains until the walk ran out of depth, each with a preparation
// that built the equation tables anew: minutes, where the sound networks take a second.
TEST_F(DamagedNetworks, AnElementMergedIntoAnotherIsSolvedWithTheWorkOfTheSoundNetwork) {
    struct Case {
        const char* network;
        int moved, onto;
    };
    const Case cases[] = {{"COOLING.NET", 1, 4}, {"AIR.NET", 1, 18}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> sound = shipped(c.network);
        if (sound.empty()) GTEST_SKIP() << "no shipped demonstration networks";
        const SolveRun good = branch_solutions(sound, HarnessMethod::Matrix);
        EXPECT_EQ(good.exit_code, 0) << c.network;
        const SolveRun damaged = branch_solutions(overlapped(sound, c.moved, c.onto), HarnessMethod::Matrix);
        // About 4,400 against 173 and 1,700 against 135 today (the repaired cooling loop's search
        // keeps aiming at the pressures the user gave, which the starting flows no longer replace),
        // where it was 320,000 and more. The merged network is not the one drawn: its solution is
        // not said to have converged.
        EXPECT_LE(damaged.solutions, 30 * good.solutions) << c.network << " element " << c.moved << " on " << c.onto;
        EXPECT_EQ(damaged.exit_code, 1) << c.network << " element " << c.moved << " on " << c.onto;
    }
}
