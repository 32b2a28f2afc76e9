// Going round a ring main the solution's walk nests one tee inside another: the path search of a
// tee's leg calculates the branches beyond it, whose far end hands over to the next tee, whose
// legs' path searches go on, as deep as the ring has tees. Whatever each of those levels holds is
// held that many times over at the deepest, and a whole record copy per level (about 1.5 KB with
// its texts) made up most of a 3000-branch ring's memory. On rings drawn as the editor draws them
// and solved from their files, the records in use must grow by far less than one for every level
// the walk nests deeper, and the solution must still be the reference's.
#include "large_network_drawing.h"

#include "model/branch.h"
#include "solver/tee_solution.h"
#include "solver/walk_state.h"

namespace {

using namespace large_networks;

class NestingMemory : public DemoTest {
protected:
    void TearDown() override {
        reset_tee_seams();
        DemoTest::TearDown();
    }
};

// The records in use and the walk's depth as a tee's leg takes its flow.
struct Sample {
    int depth;
    long records;
};

TEST_F(NestingMemory, DeeperNestingHoldsNoWholeRecordPerLevel) {
    const Case kCases[] = {
        {"ring of 400 equal pipes, one supply", false, 400, false, false, false},
        {"ring of 400 mixed pipes, two supplies, tee friction", false, 400, true, true, true},
        {"ring of 400 equal pipes, deliveries to 90 psia", false, 400, false, false, false, 90.0},
    };
    for (const Case& c : kCases) {
        begin_built_network();
        Drawing g(c.tee_friction);
        draw_ring(g, c);
        join_adjacent_elements();
        ASSERT_TRUE(built_network_faults().empty()) << c.name;

        reset_tee_seams();
        std::vector<Sample> samples;
        TeeSeams& ts = tee_seams();
        const auto leg_flow = ts.calculate_tee_leg_flow;
        ts.calculate_tee_leg_flow = [&](int32_t element, int32_t kind, int i, int g, BRANCH* leg) {
            samples.push_back({walk_slot(), live_branch_records()});
            leg_flow(element, kind, i, g, leg);
        };
        const HarnessResult r = solve_saved_network("C:\\PVN4TEMP\\NESTED.NET");
        reset_tee_seams();
        EXPECT_EQ(r.exit_code, 0) << c.name << ": " << r.message;
        expect_matches(g.d, c.name);

        ASSERT_FALSE(samples.empty()) << c.name;
        Sample shallow = samples.front(), deep = samples.front();
        for (const Sample& s : samples) {
            if (s.depth < shallow.depth || (s.depth == shallow.depth && s.records > shallow.records)) shallow = s;
            if (s.depth > deep.depth || (s.depth == deep.depth && s.records < deep.records)) deep = s;
        }
        // The ring nests deep enough for the levels to show.
        const int levels = deep.depth - shallow.depth;
        EXPECT_GE(levels, 100) << c.name;
        const double per_level = static_cast<double>(deep.records - shallow.records) / std::max(levels, 1);
        EXPECT_LT(per_level, 0.5) << c.name << ": " << shallow.records << " records at depth " << shallow.depth
                                  << ", " << deep.records << " at depth " << deep.depth;
    }
}

}  // namespace
