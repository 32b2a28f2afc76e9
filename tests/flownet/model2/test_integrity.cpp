// Network checks and their exact messages, the repairs they make, and branch reversal.
#include "files_fixture.h"

#include "model/integrity.h"
#include "model/network_file.h"
#include "model/params.h"

#include <cmath>
#include <cstring>

namespace {

// Messages are compared whole, so the two leading spaces count: they separate this sentence from
// the one before it.
const char* kTail = "  If this problem is not corrected, any solutions may be incorrect.";

// Gives tee n a leg list whose legs carry these mass flows (-127: not set).
void tee_with_flows(int32_t n, const double flows[4]) {
    // The leg list is built in the shared current-branch state and reaches tee n only through
    // store_branch at the end, so the next call can start a new list without losing this one. Legs
    // are numbered from 1, the flows array from 0.
    Network.CurrentElement = n;
    new_item_list(0);
    for (int leg = 1; leg <= 4; ++leg) set_param(branch_item(leg), 13, flows[leg - 1]);
    store_branch(n);
}

}  // namespace

// The check runs once per element number, not once per duplicate pair, so the two branches
// numbered 7 give the same message twice.
TEST_F(FilesTest, DuplicateNumbersAreReportedForEachElement) {
    append_network_element(1, 7);
    append_network_element(1, 7);
    // Kinds 3 and 4 share one count of tees. The label follows from the distance below 9999 in
    // base 26 with A as zero: 9999 - 9973 = 26, which is 1 * 26 + 0 and reads BA.
    append_network_element(3, 9973);
    append_network_element(4, 9973);
    for (int32_t n : {7, 7, 9973}) check_duplicate_numbers(n);
    check_duplicate_numbers(9999);   // none: no box
    const auto texts = box_texts(*boxes);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], std::string("ERROR -- There are 2 branches numbered 7.") + kTail);
    EXPECT_EQ(texts[1], texts[0]);
    EXPECT_EQ(texts[2], std::string("ERROR -- There are 2 tees labeled  BA .") + kTail);
    EXPECT_EQ(boxes->log()[0].caption, "Error");
    EXPECT_EQ(boxes->log()[0].style, plat::MB_OK | plat::MB_ICONERROR);
}

TEST_F(FilesTest, HiddenSpecifiedValuesAndTheirMessages) {
    NetworkElement* b1 = append_network_element(1, 1);
    NetworkElement* b2 = append_network_element(1, 2);
    append_network_element(3, 9999);
    // Link 0 is a branch's inlet end and link 2 its outlet end, so branch 2 flows into branch 1
    // here, although branch 1 comes first in the list.
    b1->links[0] = 2;
    b2->links[2] = 1;
    // The element under test is given by kind and n, its neighbour by b. Swapping n and b can
    // change the answer, as the first two cases show.
    struct Case { int32_t kind, n, b, hidden; };
    const Case kCases[] = {
        {1, 1, 2, 1},        // two branches joined directly: the earlier one loses its value
        {1, 2, 1, 0},        // ... the later one keeps it
        {3, 9999, 1, 1},     // a tee under test next to a branch
        {1, 1, 9999, 0},     // a branch next to a tee
        {1, 1, 0, 0},        // open leg
        {1, 1, 10001, 0},    // a line
        {1, 1, 55, 0},       // no such element
    };
    for (const auto& c : kCases)
        EXPECT_EQ(specified_value_hidden(c.kind, c.n, c.b), c.hidden) << c.n << " next to " << c.b;

    // A bare record is enough for this part. Status 34 counts for end 0 only, since end 1 still
    // answers 0 after it is set; status 17 is what turns end 1 on.
    BRANCH rec;
    clear_branch_record(&rec);
    EXPECT_EQ(has_specified_end_value(&rec, 0), 0);
    rec.status[34] = kStatusGiven;
    EXPECT_EQ(has_specified_end_value(&rec, 0), 1);
    EXPECT_EQ(has_specified_end_value(&rec, 1), 0);
    rec.status[17] = kStatusGiven;
    EXPECT_EQ(has_specified_end_value(&rec, 1), 1);

    // None of these numbers is an element of the network, so the wording rests on the number
    // alone. 9324 is 675 below 9999, or 25 * 26 + 25, the last two-letter label ZZ; the next
    // number down, 9323, moves on to the form A0A.
    for (int32_t n : {12, 9324, 9323}) check_hidden_specified_values(n);
    const auto texts = box_texts(*boxes);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "There is a hidden specified flow or pressure in branch 12.  This value will be cleared.");
    const std::string tee_tail =
        ".  Version 4 does not allow flows or pressures to be specified on tee nodes.  This value will be cleared.  "
        "A branch should be added to this node and the flow or pressure value specified on that branch.";
    EXPECT_EQ(texts[1], "A flow or pressure value is specified on tee  ZZ " + tee_tail);
    EXPECT_EQ(texts[2], "A flow or pressure value is specified on tee  A0A " + tee_tail);
}

// The tee is added first, so its message must come before the one for branch 1. Branch 2 shares
// the faulty joint but has no value specified and must stay silent.
TEST_F(FilesTest, ReadingANetworkReportsItsFaultsInFileOrder) {
    NetworkElement* tee = add_element(3, 9999, 0, 0);
    NetworkElement* b1 = add_element(1, 1, 100, 0);
    NetworkElement* b2 = add_element(1, 2, 200, 0);
    b1->links[0] = 2;
    b2->links[2] = 1;
    (void)tee;
    // A flow specified on leg 2 of the tee, and an inlet pressure on branch 1 where it meets the
    // outlet of branch 2.
    Network.CurrentElement = 0;
    load_branch(9999);
    branch_item(2)->status[13] = kStatusGiven;
    store_branch(9999);
    Network.CurrentElement = 0;
    load_branch(1);
    current_branch_head.status[1] = kStatusGiven;
    store_branch(1);
    const std::string name = "C:\\PVN4TEMP\\FAULTS.NET";
    ASSERT_TRUE(save_network_file(0, 1, name));
    // The records, the network and the branch cache are all emptied, so whatever the open finds
    // has come from the saved file and not from memory.
    release_branch_records(&current_branch_head);
    reset_network();
    reset_branch_cache();
    // Each seam marks a different status, 13 on a tee leg and 1 on a branch head. The checks at
    // the end can therefore tell that the tee was cleared through the first and the branch through
    // the second.
    model_seams().clear_derived_values = [&](BRANCH* rec, int) { rec->status[13] = kStatusComputed; };
    file_seams().reset_branch_results = [&](BRANCH* head, int) { head->status[1] = kStatusComputed; };
    boxes->clear_log();
    int32_t zero = 0;
    ASSERT_EQ(open_network_file(0, 0, name, 0, &zero, &zero, &zero, &zero, 0, 0), 1);
    const auto texts = box_texts(*boxes);
    ASSERT_EQ(texts.size(), 2u);
    // A search with rfind limited to position 0 is a test of how the text begins; the full wording
    // of the tee message is compared in the test of hidden values.
    EXPECT_EQ(texts[0].rfind("A flow or pressure value is specified on tee  A .", 0), 0u);
    EXPECT_EQ(texts[1], "There is a hidden specified flow or pressure in branch 1.  This value will be cleared.");
    // Both elements are loaded afresh, which shows that the cleared values were stored with the
    // elements and not just changed in the list that happened to be loaded.
    Network.CurrentElement = 0;
    load_branch(9999);
    EXPECT_EQ(branch_item(2)->status[13], kStatusComputed);
    Network.CurrentElement = 0;
    load_branch(1);
    EXPECT_EQ(current_branch_head.status[1], kStatusComputed);
}

// Having hardware outweighs list order: tee 9999 comes first but goes, because 9998 has the
// hardware. The survivor takes over the link to branch 1, and the branch's own link is renumbered
// from 9999 to 9998, so both directions still agree.
TEST_F(FilesTest, OverlappingTeesMergeIntoTheOneWithHardware) {
    NetworkElement* first = add_element(3, 9999, 100, 100);
    NetworkElement* second = add_element(3, 9998, 100, 100);
    NetworkElement* b = add_element(1, 1, 0, 100);
    second->has_hardware = 1;
    b->links[2] = 9999;
    first->links[0] = 1;
    check_overlapping_items();
    const auto texts = box_texts(*boxes);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0],
              "Error - Tee A and Tee B overlap (one is on top of the other).  The software will attempt to fix the "
              "problem.  If you have further difficulty with this file, contact Trevane.");
    EXPECT_EQ(find_element(9999, 0), nullptr);
    ASSERT_NE(find_element(9998, 0), nullptr);
    EXPECT_EQ(find_element(9998, 0)->links[0], 1);
    EXPECT_EQ(find_element(1, 0)->links[2], 9998);
    EXPECT_EQ(Network.ElementCount, 2);
    EXPECT_EQ(Network.TeeCount, 1);
    // The working file of the removed tee must leave the cache too, or its number would still lead
    // to old hardware.
    EXPECT_FALSE(cache_has_name_with_key(working_file_name(9999), 0));

    // While a block is placed nothing is checked at all.
    boxes->clear_log();
    // This leaves a one-sided link, branch 1 naming tee 9998 but not the reverse, a state
    // check_broken_connections reports elsewhere. With BlockMode at 9 the call must pass over it
    // without a box.
    find_element(1, 0)->links[2] = 9998;
    find_element(9998, 0)->links[0] = 0;
    ViewState.BlockMode = 9;
    check_overlapping_items();
    EXPECT_EQ(boxes->count(), 0u);
}

// Several overlaps are reported one pair at a time: first the earliest element of the list that
// has another after it on its spot, with the first such other one; a connecting line on a spot is
// no overlap.
TEST_F(FilesTest, OverlapsAreReportedFromTheEarliestElementOn) {
    // Branches 1, 4 and 6 lie at x = 0, branches 2 and 3 at 100, and branch 5 shares 200 with a
    // line. Branch 1 survives its merge with 4 and is compared again, so its pair with 6 comes
    // before the pair 2 and 3.
    struct Placed { int32_t kind, number; int16_t x; };
    for (const Placed& p : {Placed{1, 1, 0}, Placed{1, 2, 100}, Placed{1, 3, 100}, Placed{11, 10001, 200},
                            Placed{1, 4, 0}, Placed{1, 5, 200}, Placed{1, 6, 0}})
        add_element(p.kind, p.number, p.x, 0);
    check_overlapping_items();
    std::vector<std::string> pairs;
    for (const std::string& t : box_texts(*boxes)) pairs.push_back(t.substr(0, t.find(" overlap")));
    EXPECT_EQ(pairs, (std::vector<std::string>{"Error - Branch 1 and Branch 4", "Error - Branch 1 and Branch 6",
                                               "Error - Branch 2 and Branch 3"}));
    // Seven elements were placed and each of the three reported pairs removed one; the line and
    // branch 5 both remain.
    EXPECT_EQ(Network.ElementCount, 4);
}

TEST_F(FilesTest, BrokenConnectionsAreRepairedOrTheLineDeleted) {
    NetworkElement* b = append_network_element(1, 1);
    NetworkElement* tee = append_network_element(3, 9999);
    b->links[2] = 9999;   // the tee does not link back
    // The tee still has an empty link, so the repair can write the missing back link there and
    // nothing needs deleting.
    check_broken_connections(3, 1, 9999);
    EXPECT_EQ(tee->links[0], 1);
    EXPECT_EQ(box_texts(*boxes).at(0),
              "Error - The connection between Branch 1 and Tee A is broken.  The software will attempt to fix this "
              "problem.  If you have further difficulty with this file, contact Trevane.");

    // A line already joined at both ends has no room: two messages, then it is gone.
    boxes->clear_log();
    NetworkElement* line = append_network_element(11, 10001);
    append_network_element(1, 2);
    append_network_element(1, 3);
    line->links[0] = 2;
    line->links[1] = 3;
    b->links[0] = 10001;
    // Branches 2 and 3 fill both ends of the line, leaving no place for branch 1. Deleting the
    // line must also clear the link branch 1 held to it, or that link would name an element that
    // is gone.
    check_broken_connections(1, 1, 10001);
    const auto texts = box_texts(*boxes);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0],
              "Error - The connection between Branch 1 and a line is broken.  The software will attempt to fix this "
              "connection.  If you have further difficulty with this file, contact Trevane.");
    EXPECT_EQ(texts[1], "The connection could not be fixed so the line will be deleted.");
    EXPECT_EQ(find_element(10001, 0), nullptr);
    EXPECT_EQ(b->links[0], 0);

    // A line whose element does not know it is deleted.
    boxes->clear_log();
    // The fault now runs the other way: the line names branch 2, which has no link back. Here the
    // line is deleted at once, without an attempt at repair.
    NetworkElement* stray = append_network_element(11, 10002);
    stray->links[0] = 2;
    check_broken_connections(1, 10002, 2);
    EXPECT_EQ(box_texts(*boxes).at(0),
              "Error - The connection between Branch 2 and a line is broken.  The software will delete the line.  If "
              "you have further difficulty with this file, contact Trevane.");
    EXPECT_EQ(find_element(10002, 0), nullptr);
}

// The imbalance is the negated sum of the leg flows and is compared with its sign, so +12 is
// reported while -12, equally far from zero, is not.
TEST_F(FilesTest, MassBalanceReportsOnlyAnExcessAboveTen) {
    append_network_element(3, 9999);
    append_network_element(3, 9998);
    append_network_element(3, 9997);
    const double loses[4] = {-10.0, -2.0, 0.0, 0.0};   // sum -12: imbalance +12
    const double gains[4] = {10.0, 2.0, 0.0, 0.0};     // imbalance -12
    const double open[4] = {5.0, -127.0, 0.0, 0.0};    // a leg without a flow
    tee_with_flows(9999, loses);
    tee_with_flows(9998, gains);
    // If -127 were added as a flow, this tee would sum to -122 and show an imbalance of +122. The
    // single message proves that a tee with an unset leg is passed over.
    tee_with_flows(9997, open);
    Network.CurrentElement = 0;
    check_mass_balance();
    const auto texts = box_texts(*boxes);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0],
              "Error - Mass is not conserved around Tee A  - Error is 12.000000.  You need to review the problem very "
              "closely.  One possible cause is if the problem is overspecified.  If not, you can attempt to solve a "
              "smaller piece of the problem to isolate the cause.");
    EXPECT_EQ(find_element(9999, 0)->error_flag, 1);
    EXPECT_EQ(find_element(9998, 0)->error_flag, 0);
}

TEST_F(FilesTest, VersionLinesOfTheTrailerDecideLineConversion) {
    struct Case { const char* trailer; int32_t attachment; const char* created; };
    // The attachment code 23 survives only where a saved-version line is present; a
    // created-version line alone resets it to 0. Without either line the created version falls
    // back to 3. The stored line keeps its leading spaces but not its line end.
    const Case kCases[] = {
        {"\n\rX\n\r  Created Version: 4.10\n\r  Saved Version: 4.16\n\r", 23, "  Created Version: 4.10"},
        {"\n\r  Created Version: 4.10\n\r", 0, "  Created Version: 4.10"},
        {"nothing here\n", 0, "  Created Version: 3"},
    };
    for (const auto& c : kCases) {
        reset_network();
        NetworkElement* line = append_network_element(11, 10001);
        line->attachment_code = 23;
        const std::string t = c.trailer;
        plat::ByteReader in(reinterpret_cast<const uint8_t*>(t.data()), t.size());
        read_version_trailer(in, &Network.first, 1);
        EXPECT_EQ(line->attachment_code, c.attachment) << c.trailer;
        EXPECT_EQ(BranchFiles.created_version_line, c.created) << c.trailer;
    }
}

// Branch 1 keeps what add_element gave it and counts one component; branch 2 has its list replaced
// by three and stored before the count.
TEST_F(FilesTest, ComponentCountsForPrinting) {
    add_element(1, 1, 0, 0);
    add_element(1, 2, 100, 0);
    Network.CurrentElement = 0;
    load_branch(2);
    make_current_branch({100, 200, 300});
    store_branch(2);
    count_branch_components();
    EXPECT_EQ(find_element(1, 0)->component_count, 1);
    EXPECT_EQ(find_element(2, 0)->component_count, 3);
}

TEST_F(FilesTest, ReversingAChainReversesEveryBranchOfIt) {
    // 1 -> 2 -> 3 joined end to end, each branch with two components.
    NetworkElement* b[3];
    for (int i = 0; i < 3; ++i) {
        b[i] = append_network_element(1, i + 1);
        b[i]->x = static_cast<int16_t>(100 * i);
        make_current_branch({100, 200});
        // Each component's diameter names its branch and place: branch 2 gets 20 and 21, so a
        // reversed branch 2 must begin with 21. All three branches are built in the same current
        // branch, so each is written to its working file before the next replaces it.
        components()[0]->inside_diameter = 10 * (i + 1);
        components()[1]->inside_diameter = 10 * (i + 1) + 1;
        write_branch_file(working_file_name(i + 1));
    }
    b[0]->links[2] = 2;
    b[1]->links[0] = 1;
    b[1]->links[2] = 3;
    b[2]->links[0] = 2;
    file_seams().reverse_component = [](BRANCH* r) { r->inlet_pressure = -r->inlet_pressure; };
    Network.LastBranch = 1;
    Network.CurrentElement = 0;
    // Starting from the middle branch makes the reversal spread both ways, to branch 1 through the
    // inlet link and to branch 3 through the outlet link.
    load_branch(2);
    reverse_branch();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b[i]->reversed, 1) << i + 1;
        Network.CurrentElement = 0;
        load_branch(i + 1);
        auto list = components();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0]->inside_diameter, 10 * (i + 1) + 1) << i + 1;
        EXPECT_EQ(list[0]->reverse_flow, 1) << i + 1;
    }
    // The origin must be back at 0 once the chain is done, ready for the second reversal below.
    EXPECT_EQ(Reversal.origin, 0);
    Network.CurrentElement = 0;
    load_branch(2);
    reverse_branch();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b[i]->reversed, 0) << i + 1;
        Network.CurrentElement = 0;
        load_branch(i + 1);
        auto list = components();
        EXPECT_EQ(list[0]->inside_diameter, 10 * (i + 1)) << i + 1;
        EXPECT_EQ(list[0]->reverse_flow, 0) << i + 1;
        // The component list is a ring through the head. After two relinkings the last component
        // must still point back to it, or a walk along the list would not end there.
        EXPECT_EQ(list[1]->next, &current_branch_head);
    }
}
