// The flow-range warning of value entry.
#include "../dialogs/dialogs_fixture.h"

#include "dialogs/flow_range.h"

namespace {

// Fixture for check_flow_range, which compares an entered flow with the limits of the library
// pumps hanging behind the global branch head.
class FlowRangeTest : public DialogTest {
protected:
    void TearDown() override {
        // The pump records are made with new and hang on a global head, so they are released here,
        // before the base teardown, or they would reach into the next test.
        release_branch_records(&current_branch_head);
        DialogTest::TearDown();
    }
    // Library pumps with the given lowest and highest flows behind the head.
    void pumps(std::initializer_list<std::pair<double, double>> limits) {
        current_branch_head.kind = 10;
        BRANCH* last = &current_branch_head;
        for (auto [low, high] : limits) {
            BRANCH* r = new BRANCH;
            init_blank_record(r, 1);
            clear_branch_record(r);
            r->kind = 9996;
            r->sub_kind = 1220;
            // Slot 4 of the control block holds the lowest flow the check accepts for this pump
            // and slot 5 the highest.
            r->control_block[4] = low;
            r->control_block[5] = high;
            last->next = r;
            r->previous = last;
            last = r;
        }
        // Closes the ring through the head. With no limits given the head would simply point to
        // itself.
        last->next = &current_branch_head;
        current_branch_head.previous = last;
    }
};

TEST_F(FlowRangeTest, AFlowAboveTheLowestHighLimitAsksAboutThatLimit) {
    struct Case {
        int answer, result;
        bool kept;
    };
    // A flow of 400 suits the first pump (up to 500) but not the second (up to 300), so 300 is the
    // limit quoted. No gives 1 and clears the entry; Yes gives 0 and keeps it.
    for (const Case c : {Case{plat::IDNO, 1, false}, Case{plat::IDYES, 0, true}}) {
        release_branch_records(&current_branch_head);
        pumps({{10.0, 500.0}, {10.0, 300.0}});
        give(14, 400.0);
        boxes->clear_log();
        boxes->add_answer(c.answer);
        EXPECT_EQ(check_flow_range(14), c.result);
        ASSERT_EQ(boxes->log().size(), 1u);
        const std::string& text = boxes->log()[0].text;
        EXPECT_NE(text.find("This flow is too big for a Library Pump in this branch."), std::string::npos) << text;
        EXPECT_NE(text.find("300.000000"), std::string::npos) << text;
        EXPECT_EQ(boxes->log()[0].caption, "Warning");
        EXPECT_EQ(is_set(get_param(rec(), 14)), c.kept);
    }
}

TEST_F(FlowRangeTest, FlowsInsideTheLimitsOrWithoutWhatTheCheckNeedsPassQuietly) {
    pumps({{10.0, 500.0}});
    give(14, 400.0);
    EXPECT_EQ(check_flow_range(14), 0);
    // A mass flow without the inlet density cannot be checked.
    give(13, 1.0e9);
    EXPECT_EQ(check_flow_range(13), 0);
    // Another parameter is no flow.
    EXPECT_EQ(check_flow_range(11), 0);
    // Below the lowest flow.
    give(14, 5.0);
    boxes->add_answer(plat::IDYES);
    EXPECT_EQ(check_flow_range(14), 0);
    // One box in the whole test: the three earlier calls asked nothing, and only the flow of 5
    // under the limit of 10 did.
    ASSERT_EQ(boxes->log().size(), 1u);
    EXPECT_NE(boxes->log()[0].text.find("too small for a Library Pump"), std::string::npos);
}

}  // namespace
