// Adding, replacing and pasting components into the current branch, and the branch pump head.
#include "../dialogs/dialogs_fixture.h"

#include "calc/calc_seams.h"
#include "dialogs/catalogue_seams.h"
#include "dialogs/component_selection.h"
#include "fluids/pipe_specs.h"

#include <vector>

namespace {

class ComponentSelectionTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        reset_catalogue_seams();
        reset_component_selection();
        reset_pipe_specs();
        catalogue_seams().current_component_position = [this] { return position; };
        dialog_seams().select_component = [this](int n) { selected.push_back(n); };
        dialog_seams().tour_event = [this](int e) { tours.push_back(e); };
        component_selection_seams().recalculate_record = [](BRANCH*) {};
        component_selection_seams().calculate_branch = [this](plat::Window*) { ++solved; };
        current_branch_head.kind = 10;
        current_branch_head.next = current_branch_head.previous = nullptr;
    }
    void TearDown() override {
        release_branch_records(&current_branch_head);
        DialogState.ComponentEditMode = -1;
        ProgramSettings.smart_sizing = 0;
        reset_catalogue_seams();
        reset_component_selection();
        DialogTest::TearDown();
    }

    // A ring of pipes behind the head, each sized (11 and 36) with its number as a marker in 80.
    std::vector<BRANCH*> pipes(int n) {
        std::vector<BRANCH*> list;
        BRANCH* last = &current_branch_head;
        for (int i = 1; i <= n; ++i) {
            BRANCH* r = new BRANCH;
            init_blank_record(r, 1);
            clear_branch_record(r);
            r->kind = 100;
            r->sub_kind = 100;
            pvn_test::give(r, 11, 2.067);
            pvn_test::give(r, 36, 2.067);
            pvn_test::give(r, 80, i);
            last->next = r;
            r->previous = last;
            last = r;
            list.push_back(r);
        }
        last->next = &current_branch_head;
        current_branch_head.previous = last;
        return list;
    }
    std::vector<BRANCH*> walk() {
        std::vector<BRANCH*> out;
        for (BRANCH* r = current_branch_head.next; r && r != &current_branch_head; r = r->next) out.push_back(r);
        return out;
    }
    void expect_ring() {
        BRANCH* before = &current_branch_head;
        for (BRANCH* r : walk()) {
            EXPECT_EQ(r->previous, before);
            before = r;
        }
        EXPECT_EQ(current_branch_head.previous, before);
    }

    int position = 0;
    int solved = 0;
    std::vector<int> selected, tours;
};

TEST_F(ComponentSelectionTest, AddingAfterTheSecondOfFourPutsTheNewOneThirdWithItsNeighboursSize) {
    auto list = pipes(4);
    list[1]->status[36] = kStatusGiven;
    ProgramSettings.smart_sizing = 1;   // a tee after a sized pipe needs no dialog
    position = 2;
    DialogState.ComponentEditMode = 0;
    pvn_test::give(&current_record, 13, 55.0);   // the head record the dialogs show

    ASSERT_EQ(apply_component_selection(nullptr, 33), 1);
    auto after = walk();
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[0], list[0]);
    EXPECT_EQ(after[1], list[1]);
    EXPECT_EQ(after[3], list[2]);
    EXPECT_EQ(after[4], list[3]);
    EXPECT_EQ(after[2]->kind, 900);
    EXPECT_EQ(after[2]->sub_kind, 1);
    EXPECT_DOUBLE_EQ(get_param(after[2], 11), 2.067);
    EXPECT_EQ(after[2]->status[11], kStatusGiven);   // the status of the pipe's outlet size
    EXPECT_EQ(current_branch_head.previous, list[3]);
    expect_ring();
    // The head record is back as it was, and the new component is current.
    EXPECT_DOUBLE_EQ(get_param(&current_record, 13), 55.0);
    EXPECT_EQ(selected.back(), 3);
    EXPECT_EQ(solved, 0);
}

TEST_F(ComponentSelectionTest, ModeThreePutsTheNewComponentFirst) {
    auto list = pipes(3);
    ProgramSettings.smart_sizing = 1;
    position = 1;
    DialogState.ComponentEditMode = 3;
    ASSERT_EQ(apply_component_selection(nullptr, 34), 1);
    auto after = walk();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0]->kind, 900);
    EXPECT_EQ(after[1], list[0]);
    EXPECT_EQ(after[3], list[2]);
    expect_ring();
    EXPECT_EQ(selected.back(), 1);
}

TEST_F(ComponentSelectionTest, AnExitOnAnEmptyBranchBecomesAnEntrance) {
    struct Case {
        int row;
        int kind;
        bool radius_zero;
    };
    for (const Case c : {Case{37, 1000, false}, Case{38, 1010, true}}) {
        release_branch_records(&current_branch_head);
        current_branch_head.next = current_branch_head.previous = nullptr;
        DialogState.ComponentEditMode = 0;
        type_value(4005, "2.067");   // the inside diameter, fifth on the size dialog
        drive(23, plat::IDOK);
        ASSERT_EQ(apply_component_selection(nullptr, c.row), 1) << c.row << " " << (boxes->log().empty() ? std::string() : boxes->log()[0].text);
        auto after = walk();
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0]->kind, c.kind);
        if (c.radius_zero) {
            EXPECT_DOUBLE_EQ(get_param(after[0], 74), 0.0);
        }
        EXPECT_EQ(current_branch_head.next, after[0]);
        EXPECT_EQ(current_branch_head.previous, after[0]);
    }
}

// A size limit another dialog left (a reducer's end, a sizing range; in this network or the one
// open before) does not bound the next component's size, and none is left behind it.
TEST_F(ComponentSelectionTest, EveryComponentsSizesStartAndEndOpen) {
    for (const double left : {3.068, 1.61}) {
        release_branch_records(&current_branch_head);
        current_branch_head.next = current_branch_head.previous = nullptr;
        PermittedDiameterRange.smallest = left > 2.067 ? left : -127.0;
        PermittedDiameterRange.largest = left < 2.067 ? left : -127.0;
        DialogState.ComponentEditMode = 0;
        type_value(4005, "2.067");
        drive(23, plat::IDOK);
        ASSERT_EQ(apply_component_selection(nullptr, 37), 1)
            << left << ": " << (boxes->log().empty() ? std::string() : boxes->log()[0].text);
        EXPECT_DOUBLE_EQ(get_param(walk().front(), 11), 2.067) << left;
        EXPECT_FALSE(is_set(PermittedDiameterRange.smallest)) << left;
        EXPECT_FALSE(is_set(PermittedDiameterRange.largest)) << left;
    }
}

TEST_F(ComponentSelectionTest, CancelLeavesTheBranchAndTheHeadRecordAlone) {
    auto list = pipes(2);
    position = 1;
    DialogState.ComponentEditMode = 0;
    pvn_test::give(&current_record, 13, 7.0);
    script->add(23, [](plat::Dialog& d) { d.press(plat::IDCANCEL); });
    EXPECT_EQ(apply_component_selection(nullptr, 33), 0);
    EXPECT_EQ(walk().size(), 2u);
    EXPECT_DOUBLE_EQ(get_param(&current_record, 13), 7.0);
    expect_ring();
}

TEST_F(ComponentSelectionTest, PasteAndReplaceKeepTheirPlaces) {
    auto list = pipes(2);
    position = 1;
    // Paste: the last deleted component goes in after the current one without a dialog.
    clear_branch_record(&ComponentPasteRecord);
    ComponentPasteRecord.kind = 200;
    ComponentPasteRecord.sub_kind = 21;
    pvn_test::give(&ComponentPasteRecord, 11, 3.068);
    DialogState.ComponentEditMode = 4;
    ASSERT_EQ(apply_component_selection(nullptr, 8), 1);
    auto after = walk();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[1]->kind, 200);
    EXPECT_DOUBLE_EQ(get_param(after[1], 11), 3.068);
    expect_ring();

    // Replace the second with a tee: same record, same place, size kept.
    position = 2;
    ProgramSettings.smart_sizing = 0;
    DialogState.ComponentEditMode = 1;
    script->add(23, [](plat::Dialog& d) { d.press(plat::IDOK); });
    ASSERT_EQ(apply_component_selection(nullptr, 33), 1);
    after = walk();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[1]->kind, 900);
    EXPECT_DOUBLE_EQ(get_param(after[1], 11), 3.068);
    expect_ring();
}

TEST_F(ComponentSelectionTest, EditSolvesTheBranch) {
    auto list = pipes(1);
    position = 1;
    DialogState.ComponentEditMode = 2;
    script->add(23, [](plat::Dialog& d) { d.press(plat::IDOK); });
    ASSERT_EQ(apply_component_selection(nullptr, 33 /* ignored in edit: the record's own kind */), 1);
    EXPECT_EQ(solved, 1);
}

TEST_F(ComponentSelectionTest, BranchPumpHead) {
    auto list = pipes(2);
    // The head's 91 not set: nothing to go on.
    EXPECT_DOUBLE_EQ(branch_pump_head(), -127.0);
    pvn_test::give(&current_branch_head, 91, 10.0);
    pvn_test::give(&current_branch_head, 3, 62.4);
    // No pump: the head from the differential pressure (ft = psi x 144 / density).
    EXPECT_NEAR(branch_pump_head(), 10.0 * 144.0 / 62.4, 1e-9);
    EXPECT_NEAR(branch_pump_head(), 23.0769, 1e-4);
    list[1]->kind = 1200;
    list[1]->sub_kind = 1210;
    pvn_test::give(list[1], 92, -230.9);
    EXPECT_NEAR(branch_pump_head(), 230.9, 1e-9);
    // No components at all: nothing.
    release_branch_records(&current_branch_head);
    current_branch_head.next = current_branch_head.previous = nullptr;
    EXPECT_DOUBLE_EQ(branch_pump_head(), -127.0);
}

}  // namespace
