// The element ring: lookups, number offsets, leg links, line ends, tee labels.
#include "model_fixture.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST_F(ModelTest, AnEmptyNetworkFindsNothing) {
    // The first record is embedded in Network and exists even when the ring is empty. It is given
    // number 5 and key 0 so that a lookup relying on the record instead of ElementCount would
    // wrongly find something.
    Network.first.number = 5;  // whatever the first record still holds
    Network.first.key = 0;
    for (int32_t n : {0, 5, 9999, -1}) {
        EXPECT_EQ(find_element(n, 0), nullptr) << n;
        EXPECT_EQ(find_element_by_number(n), nullptr) << n;
        EXPECT_EQ(element_number_exists(n), 0) << n;
    }
}

TEST_F(ModelTest, LookupsWalkTheRing) {
    // The arguments are kind and number. The first append fills Network.first itself; later ones
    // are linked in at the end of the ring, just before it.
    NetworkElement* a = append_network_element(1, 1);
    NetworkElement* t = append_network_element(3, 9999);
    NetworkElement* b = append_network_element(1, 2);
    NetworkElement* dup = append_network_element(1, 2);
    // Keys differ from ring order on purpose: b and dup share number 2, and only their keys 4 and
    // 3 tell them apart.
    a->key = 1;
    t->key = 2;
    b->key = 4;
    dup->key = 3;
    EXPECT_EQ(a, &Network.first);
    EXPECT_EQ(Network.ElementCount, 4);
    EXPECT_EQ(Network.TeeCount, 1);
    EXPECT_EQ(Network.first.prev, dup);
    EXPECT_EQ(dup->next, &Network.first);

    // The second argument of find_element chooses what is compared: 0 the element number, 1 the
    // key.
    EXPECT_EQ(find_element(9999, 0), t);
    EXPECT_EQ(find_element(2, 0), b);  // the first occurrence in ring order
    EXPECT_EQ(find_element(3, 1), dup);
    EXPECT_EQ(find_element(1, 1), a);
    EXPECT_EQ(find_element(7, 1), nullptr);
    EXPECT_EQ(find_element(0, 0), nullptr);
    EXPECT_EQ(find_element_by_number(0), nullptr);
    EXPECT_EQ(element_number_exists(9999), 1);
    EXPECT_EQ(new_element_key(), 5);
    EXPECT_EQ(lowest_free_number(10001, 15000), 10001);
    // The last argument limits how many elements are visited. Number 2 first occurs in third
    // place, so two steps miss it and three reach it.
    EXPECT_EQ(number_in_chain(2, &Network.first, 2), 0);
    EXPECT_EQ(number_in_chain(2, &Network.first, 3), 1);

    // Walks by number stop after ElementCount elements.
    Network.ElementCount = 2;
    EXPECT_EQ(find_element(2, 0), nullptr);
    EXPECT_EQ(find_element(4, 1), b);  // the key walk follows the ring
}

TEST_F(ModelTest, NumberOffsets) {
    struct Case { int32_t n, branch, tee, line, text, out; };
    // The range of n selects the offset: up to 8999 branch, 9000 to 9999 tee, 10000 to 14999 line,
    // from 15000 text. Tee offsets are subtracted because tees are numbered downwards, 9999 - 3 =
    // 9996. Results are not held within their range (8999 + 5 = 9004), and zero or negative
    // numbers stay as they are.
    const Case kCases[] = {
        {9000, 0, 0, 0, 0, 9000}, {15000, 0, 0, 0, 0, 15000}, {12, 0, 0, 0, 0, 12},
        {9999, 0, 3, 0, 0, 9996}, {8999, 5, 3, 0, 0, 9004}, {9000, 5, 3, 0, 0, 8997},
        {10000, 0, 0, 7, 0, 10007}, {14999, 0, 0, 7, 0, 15006}, {15000, 0, 0, 0, 9, 15009},
        {0, 5, 3, 7, 9, 0}, {-1, 5, 3, 7, 9, -1}, {12, 5, -5, 0, 0, 12},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(element_number_offset(c.n, c.branch, c.tee, c.line, c.text), c.out)
            << c.n << " offsets " << c.branch << "," << c.tee << "," << c.line << "," << c.text;
}

TEST_F(ModelTest, OpenEnds) {
    // Branch 1 --line 10001-- tee 9999; branch 2 joined directly to branch 1; line 10002 open.
    NetworkElement* b1 = append_network_element(1, 1);
    NetworkElement* tee = append_network_element(3, 9999);
    NetworkElement* l1 = append_network_element(11, 10001);
    NetworkElement* b2 = append_network_element(1, 2);
    NetworkElement* l2 = append_network_element(11, 10002);
    NetworkElement* l3 = append_network_element(11, 10003);
    NetworkElement* b3 = append_network_element(1, 3);
    // Links hold element numbers, not pointers, and each side stores its own. A connection is
    // complete only when both ends name each other.
    b1->links[0] = 10001;
    l1->links[0] = 1;
    l1->links[1] = 9999;
    tee->links[2] = 10001;
    b1->links[2] = 2;
    b2->links[0] = 1;
    b2->links[2] = 10002;
    l2->links[0] = 2;  // its other end is open
    b3->links[0] = 10003;
    l3->links[0] = 3;
    l3->links[1] = 1;  // a line to branch 1, which does not link back

    struct Case { int32_t a, b; int open; };
    // A link of 0 counts as open and -1, a leg that does not exist, does not. Via a line the
    // answer is 1 for 10002, whose far end is free, and for 10001, whose far element links back;
    // it is 0 for 10003, whose far element does not.
    const Case kCases[] = {
        {1, 0, 1}, {1, 2, 0}, {1, -1, 0}, {1, 10001, 1}, {2, 10002, 1}, {3, 10003, 0},
    };
    for (const auto& c : kCases) EXPECT_EQ(is_open_end_number(c.a, c.b), c.open) << c.a << " via " << c.b;

    int32_t number = 0, leg = 0;
    // The line is crossed and the element beyond it reported. The leg counts from 1: the tee holds
    // 10001 in links[2], hence leg 3.
    follow_connection(1, 10001, &number, &leg);
    EXPECT_EQ(number, 9999);
    EXPECT_EQ(leg, 3);
    follow_connection(1, 2, &number, &leg);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(leg, 1);
    // Both outputs still hold 2 and 1 from the call before, so this also shows that a failed walk
    // overwrites them with -1.
    follow_connection(1, 0, &number, &leg);
    EXPECT_EQ(number, -1);
    EXPECT_EQ(leg, -1);
    follow_connection(1, 4444, &number, &leg);
    EXPECT_EQ(number, -1);
}

TEST_F(ModelTest, LinkRepairs) {
    NetworkElement* b1 = append_network_element(1, 1);
    NetworkElement* t = append_network_element(3, 9998);
    NetworkElement* text = append_network_element(15, 15001);
    b1->links[0] = 15001;
    b1->links[2] = 15000;
    t->links[0] = 77;       // names nothing
    t->links[1] = 10009;    // a line that was deleted
    t->links[2] = 1;
    drop_text_links(b1);
    EXPECT_EQ(b1->links[0], 0);
    // 15000 survives although element_number_offset already treats it as a text number; 15001 is
    // cleared.
    EXPECT_EQ(b1->links[2], 15000);
    text->links[0] = 15002;
    drop_text_links(text);  // only hydraulic elements lose text links
    EXPECT_EQ(text->links[0], 15002);

    // Takes no element because it sweeps the whole ring. 77 and 10009 name no element and become
    // 0, while 1 names b1 and is kept.
    clear_dangling_links();
    EXPECT_EQ(t->links[0], 0);
    EXPECT_EQ(t->links[1], 0);
    EXPECT_EQ(t->links[2], 1);
    EXPECT_EQ(t->links[3], -1);  // legs that do not exist stay -1

    // The arguments are new number, old number and neighbour. The neighbour's link to 1 is
    // rewritten to 5 and the neighbour returned; whether an element 5 exists is not checked. An
    // unknown neighbour gives null.
    EXPECT_EQ(relink_neighbour(5, 1, 9998), t);
    EXPECT_EQ(t->links[2], 5);
    EXPECT_EQ(relink_neighbour(5, 1, 4242), nullptr);
}

TEST_F(ModelTest, ConnectedEndsMoveWithTheirElement) {
    NetworkElement* src = append_network_element(1, 1);
    NetworkElement* dst = append_network_element(1, 7);
    NetworkElement* tee = append_network_element(3, 9999);
    NetworkElement* line = append_network_element(11, 10001);
    // From src to dst is +50 in x and -45 in y. The same shift takes the line from (60, 90) to
    // (110, 45) and its end point from (100, 90) to (150, 45).
    src->x = 100;
    src->y = 90;
    dst->x = 150;
    dst->y = 45;
    line->x = 60;
    line->y = 90;
    line->end_points[0] = pack_point(100, 90);
    line->links[0] = 9999;
    line->links[1] = 1;
    src->links[0] = 10001;   // a line: handed over
    src->links[2] = 9999;    // a tee: stays
    // A line is handed over from both sides: the link moves to the same leg of dst, and the line's
    // own link changes from 1 to 7.
    move_connected_ends(src, dst);
    EXPECT_EQ(dst->links[0], 10001);
    EXPECT_EQ(src->links[0], 0);
    EXPECT_EQ(src->links[2], 9999);
    EXPECT_EQ(dst->links[2], 0);
    EXPECT_EQ(line->links[1], 7);
    EXPECT_EQ(line->x, 110);
    EXPECT_EQ(line->y, 45);
    EXPECT_EQ(point_x(line->end_points[0]), 150);
    EXPECT_EQ(point_y(line->end_points[0]), 45);
    EXPECT_EQ(line->moved, 1);
    // A moved line is not moved twice.
    shift_line(10001, *src, *dst);
    EXPECT_EQ(line->x, 110);
    (void)tee;

    // A link to a line that no longer exists is still handed over.
    NetworkElement* other = append_network_element(2, 8);
    other->links[1] = 10055;
    // The number range decides, not the ring: 10055 counts as a line although no element has it,
    // and 9999 is a tee and is refused.
    EXPECT_EQ(relink_line_end(8, 10055, dst), 1);
    EXPECT_EQ(relink_line_end(8, 9999, dst), 0);
    move_connected_ends(other, dst);
    EXPECT_EQ(dst->links[1], 10055);
    EXPECT_EQ(other->links[1], 0);
}

TEST_F(ModelTest, PackedPointArithmeticWrapsPerHalf) {
    // The third point is shifted by the second minus the first: 100 + (15 - 10) = 105 and 200 + (5
    // - 10) = 195.
    EXPECT_EQ(offset_point_by_difference(pack_point(10, 10), pack_point(15, 5), pack_point(100, 200)),
              pack_point(105, 195));
    // Each half overflows on its own in 16 bits, without a carry into the other: 32767 + 1 becomes
    // -32768 and -32768 - 1 becomes 32767.
    int32_t p = offset_point_by_difference(pack_point(0, 0), pack_point(1, -1), pack_point(32767, -32768));
    EXPECT_EQ(point_x(p), -32768);
    EXPECT_EQ(point_y(p), 32767);
}

TEST_F(ModelTest, PositionsAndMergeBounds) {
    NetworkElement* a = append_network_element(1, 1);
    a->x = 100;
    a->y = 100;
    struct Case { int32_t x, y; int taken; };
    // A position is taken within 50 in x and 45 in y of an element, limits included: 150 and 145
    // still collide, 151 or 146 do not.
    const Case kCases[] = {{150, 145, 1}, {151, 100, 0}, {100, 146, 0}, {50, 55, 1}, {49, 100, 0}};
    for (const auto& c : kCases) EXPECT_EQ(position_taken(c.x, c.y, 1), c.taken) << c.x << "," << c.y;
    EXPECT_EQ(position_taken(100, 100, 0), 0);

    Network.MergeRectangle = MergeRect{200, 200, 0, 0, 200, 200};
    // The maximum takes in the size of the element, 100 + 50 = 150 and 100 + 45 = 145, while the
    // minimum is its plain position. The call also marks the element as selected.
    extend_merge_bounds(a);
    EXPECT_EQ(a->selection_mark(), 1.0);
    EXPECT_EQ(Network.MergeRectangle.min_x, 100);
    EXPECT_EQ(Network.MergeRectangle.min_x_long, 100);
    EXPECT_EQ(Network.MergeRectangle.min_y_long, 100);
    EXPECT_EQ(Network.MergeRectangle.max_x, 150);
    EXPECT_EQ(Network.MergeRectangle.max_y, 145);
}

TEST_F(ModelTest, ElementTextsAreCopiedNotShared) {
    NetworkElement* a = append_network_element(15, 15001);
    a->texts[0] = duplicate_text("Pump room");
    NetworkElement copy = *a;  // a byte copy still names a's texts
    // Replaces the borrowed pointers in the copy with duplicates of its own; null entries stay
    // null.
    copy_element_texts(a, &copy);
    ASSERT_NE(copy.texts[0], nullptr);
    EXPECT_NE(copy.texts[0], a->texts[0]);
    EXPECT_STREQ(copy.texts[0], "Pump room");
    EXPECT_EQ(copy.texts[1], nullptr);
    EXPECT_EQ(duplicate_text(nullptr), nullptr);
    // The copy is a local outside the ring, so its duplicated text has to be released here.
    std::free(copy.texts[0]);
}

TEST_F(ModelTest, TeeLabelsAndItemDescriptions) {
    struct Case { int32_t n; const char* label; };
    // The label comes from 9999 - n in base 26 with A as 0, so 26 gives BA, not AA. From 676 on a
    // leading A is added and the remainder supplies two places, where a zero in the first is
    // printed as 0: 9323 gives A0A. For 9000 the index is 999, and 999 - 676 = 323 = 12 * 26 + 11,
    // hence AML.
    const Case kLabels[] = {
        {9999, " A "}, {9974, " Z "}, {9973, " BA "}, {9324, " ZZ "}, {9323, " A0A "},
        {9298, " A0Z "}, {9297, " ABA "}, {9000, " AML "},
    };
    for (const auto& c : kLabels) {
        char out[8];
        tee_label(c.n, out);
        EXPECT_STREQ(out, c.label) << c.n;
    }
    struct Item { int32_t n; const char* text; };
    // Tees reuse the label without its leading blank; lines and other items are described without
    // their number.
    const Item kItems[] = {
        {12, "Branch 12 "}, {8999, "Branch 8999 "}, {9999, "Tee A "}, {9973, "Tee BA "},
        {10000, "a line "}, {14999, "a line "}, {15001, "item "},
    };
    for (const auto& c : kItems) {
        char out[20];
        item_description(c.n, out);
        EXPECT_STREQ(out, c.text) << c.n;
    }
}

TEST_F(ModelTest, ResetFreesTheRing) {
    // The first of the five lives in Network.first, so the reset must clear that record's text in
    // place and link the record back to itself.
    for (int i = 1; i <= 5; ++i) append_network_element(1, i)->texts[0] = duplicate_text("t");
    reset_network();
    EXPECT_EQ(Network.ElementCount, 0);
    EXPECT_EQ(Network.first.next, &Network.first);
    EXPECT_EQ(Network.first.texts[0], nullptr);
}

// The number index of one ring answers nothing of the ring before it: a number no longer in the
// network is not found, whatever element once held it (freed elements are never read).
TEST_F(ModelTest, LookupsForgetTheElementsOfAnEarlierRing) {
    append_network_element(1, 1);
    append_network_element(1, 7);
    append_network_element(3, 9999);
    // These lookups come before the reset so that the index has already seen 9999 and 7; without
    // them stale entries could not show.
    ASSERT_NE(find_element(9999, 0), nullptr);
    ASSERT_NE(find_element(7, 0), nullptr);
    reset_network();
    NetworkElement* b = append_network_element(1, 1);
    NetworkElement* t = append_network_element(3, 9998);
    struct Case { int32_t number; NetworkElement* found; };
    const Case kCases[] = {{1, b}, {9998, t}, {7, nullptr}, {9999, nullptr}};
    for (const auto& c : kCases) EXPECT_EQ(find_element(c.number, 0), c.found) << c.number;
    // Renumbered in place: the old number goes, the new one is found.
    t->number = 9997;
    // Writing the number directly does not pass through the ring functions, so this call has to
    // follow before the next lookup.
    element_ring_changed();
    EXPECT_EQ(find_element(9998, 0), nullptr);
    EXPECT_EQ(find_element(9997, 0), t);
}

}  // namespace
