// The Sequential method on looped networks written by someone else from the file format alone (the
// checking kit's writer): two loops up a slope fed at one pressure whose deliveries all have given
// flows, three loops between two supplies, two loops between two pressures, an irregular mesh of
// three loops. It solves each, to
// the flows of an independent Newton solution. A delivery its supply cannot lift is refused with
// the reason and the place.
#include "../demo/demo_fixture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string fixture(const char* name) { return (std::filesystem::path(pvn_test::test_dir()) / name).string(); }

struct ReferenceFlow {
    int32_t branch;
    double lbh;
};
// Mass flows (lb/hr) from the checking kit's refsolve: a Newton solution of the branch equations
// (Colebrook friction, fittings at n fT), the junction balances and equal total pressure at every
// junction, with water properties from IAPWS-IF97.
struct LoopCase {
    const char* file;
    const char* what;
    std::vector<ReferenceFlow> flows;
};
const LoopCase kLoops[] = {
    // Drawn for this test: a supply at 75 psia at the foot of a slope, junctions at 0, 12 and 25 ft,
    // four deliveries of given flow (one below the foot, one 30 ft up): the deliveries fix the
    // supply's flow, and the loops are searched from the supply's tee.
    {"TWORISE.NET", "two loops up a slope",
     {{1, 209913.0}, {2, 109982.0}, {3, 66905.2}, {4, 99931.0}, {5, 69943.4}, {6, 53045.1}, {7, 43076.8},
      {8, -8063.8}, {9, 74968.9}, {10, 59975.1}, {11, 44981.4}, {12, 29987.6}}},
    // The kit's case 05_three_loop_12: supplies at 90 and 86 psia, one delivery of 450 gpm.
    {"THREELOOP.NET", "three loops between two supplies",
     {{1, 339333.8}, {2, 115524.1}, {3, 164548.7}, {4, 116857.5}, {5, 59261.0}, {6, 106952.2}, {7, 174785.1},
      {8, 47691.2}, {9, 7390.2}, {10, 109467.3}, {11, 114342.4}, {12, 223809.7}}},
    // The kit's open network mesh_7_two_pressures: seven 10 in branches, two loops (two branches in
    // parallel) between 165 and 150 psia.
    {"MESH7.NET", "two loops between two pressures",
     {{1, 469320.9}, {2, 322729.4}, {3, 792050.3}, {4, -322729.4}, {6, 214481.1}, {7, 108248.3}, {13, 792050.3}}},
    // The kit's open network matrix_mesh_16: a jittered 3 by 4 mesh of 10 in pipes, supplies at 165
    // and 150 psia, five deliveries.
    {"MESH16.NET", "an irregular mesh of three loops",
     {{1, 586009.7}, {2, 550475.9}, {3, 413194.8}, {4, 110256.9}, {5, -40037.1}, {6, 357651.9}, {7, 192824.0},
      {8, 610686.4}, {9, -142777.6}, {10, 993853.4}, {11, 913779.2}, {12, 50046.4}, {13, 1136485.5},
      {14, 62558.0}, {15, 30027.8}, {16, 40037.1}}},
};

class SequentialLoops : public DemoTest {
protected:
    HarnessResult solve(const char* file) {
        boxes->clear_log();
        std::FILE* out = std::tmpfile();
        const HarnessResult r = run_netsolve(fixture(file), HarnessMethod::Sequential, 1, out);
        std::fclose(out);
        return r;
    }
};

TEST_F(SequentialLoops, SolvesLoopedNetworksToTheReferenceFlows) {
    for (const LoopCase& c : kLoops) {
        const HarnessResult r = solve(c.file);
        EXPECT_EQ(r.exit_code, 0) << c.what << ": " << r.message;
        for (const auto& box : boxes->log()) ADD_FAILURE() << c.what << ": " << box.caption << ": " << box.text;
        double largest = 0;
        for (const ReferenceFlow& f : c.flows) largest = std::max(largest, std::fabs(f.lbh));
        for (const ReferenceFlow& f : c.flows) {
            make_current(f.branch);
            // A branch the solution turned round shows its flow the other way.
            const double w = std::fabs(get_param(&current_branch_head, 13));
            EXPECT_NEAR(w, std::fabs(f.lbh), 0.005 * std::max(std::fabs(f.lbh), largest / 50))
                << c.what << ", branch " << f.branch;
        }
    }
}

// A pipe 100 ft up from a supply at 20 psia to a delivery of 100 gpm, alone and beside a second
// delivery at the supply's level: the pressure at the delivery falls below zero. The solution is not
// called converged, and says so, naming the branch.
TEST_F(SequentialLoops, ADeliveryTheSupplyCannotLiftIsRefusedWithThePlace) {
    const struct {
        const char* file;
        const char* branch;
    } cases[] = {{"LIFT.NET", "Branch 1"}, {"LIFTTEE.NET", "Branch 3"}};
    for (const auto& c : cases) {
        const HarnessResult r = solve(c.file);
        EXPECT_EQ(r.exit_code, 1) << c.file;
        bool named = false;
        for (const auto& box : boxes->log())
            named = named || (box.text.find("less than absolute zero") != std::string::npos &&
                              box.text.find(c.branch) != std::string::npos);
        EXPECT_TRUE(named) << c.file << ": refused without naming " << c.branch;
    }
}

}  // namespace
