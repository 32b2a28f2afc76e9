// The component record: clearing, deep copies, keeping the size, releasing a branch's records.
#include "model_fixture.h"

#include "model/ext_file_name.h"
#include "model/params.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A record with every value and status byte set, as one that has been worked on.
std::unique_ptr<BRANCH> busy_record(int16_t kind) {
    auto rec = std::make_unique<BRANCH>();
    clear_branch_record(rec.get());
    for (int id = 0; id <= 153; ++id) set_param(rec.get(), id, 5.0);
    std::memset(rec->status, kStatusGiven, sizeof rec->status);
    rec->kind = kind;
    rec->sub_kind = 7;
    rec->count = 4;
    rec->opening = 30.0;
    rec->fluid_type = 3;
    set_fixed_text(rec->component_name, kComponentNameWidth, "GATE VALVE");
    set_fixed_text(rec->nominal_size, kNominalSizeWidth, "4");
    set_fixed_text(rec->fluid_file, kFluidFileWidth, "WATER");
    rec->owned_text_1 = duplicate_owned_text("parameter description");
    rec->owned_text_5 = duplicate_owned_text("five");
    static BRANCH neighbour;
    rec->next = rec->previous = &neighbour;
    rec->modified = 1;
    return rec;
}

// Every field the same, the texts compared by their contents.
bool same_record(const BRANCH& a, const BRANCH& b) {
    BRANCH x, y;
    static_cast<BRANCH_DATA&>(x) = a;
    static_cast<BRANCH_DATA&>(y) = b;
    for (int n = 1; n <= 6; ++n) {
        const char* ta = owned_text(x, n);
        const char* tb = owned_text(y, n);
        if ((ta == nullptr) != (tb == nullptr) || (ta && std::strcmp(ta, tb) != 0)) return false;
        owned_text(x, n) = nullptr;
        owned_text(y, n) = nullptr;
    }
    return std::memcmp(static_cast<const BRANCH_DATA*>(&x), static_cast<const BRANCH_DATA*>(&y), sizeof(BRANCH_DATA)) ==
           0;
}

TEST_F(ModelTest, ClearedRecordHasTheStartState) {
    for (int16_t kind : {200, 100, 10}) {
        auto rec = busy_record(kind);
        clear_branch_record(rec.get());
        SCOPED_TRACE("kind " + std::to_string(kind));
        EXPECT_EQ(rec->kind, -127);
        EXPECT_EQ(rec->sub_kind, -127);
        EXPECT_EQ(rec->count, 1);
        EXPECT_EQ(rec->opening, 100.0);
        EXPECT_EQ(rec->fluid_type, -127);
        EXPECT_EQ(rec->modified, 0);
        EXPECT_EQ(rec->next, nullptr);
        EXPECT_EQ(rec->previous, nullptr);
        for (int n = 1; n <= 6; ++n) EXPECT_EQ(owned_text(*rec, n), nullptr) << "text " << n;
        EXPECT_STREQ(rec->component_name, "");
        EXPECT_STREQ(rec->fluid_file, "");
        for (double v : rec->control_block) EXPECT_EQ(v, -127.0);

        // Every parameter the clearing covers reads as not set.
        std::vector<int> cleared = {0, 1, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 17, 21, 23, 24, 25, 26, 28, 29,
                                    30, 31, 32, 33, 34, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47};
        for (int id = 48; id <= 108; ++id) cleared.push_back(id);
        for (int id : {110, 112, 113, 114, 115, 116, 118, 119, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130,
                       131, 139, 140, 144, 145, 146, 147, 148})
            cleared.push_back(id);
        for (int id : cleared) EXPECT_EQ(rec->status[id], kStatusNotSet) << "status of " << id;
        for (int id : cleared)
            if (const double* f = param_field(rec.get(), id)) {
                EXPECT_EQ(*f, -127.0) << "value of " << id;
            }
    }
}

TEST_F(ModelTest, BlankRecordsReadNotSetEverywhere) {
    auto rec = busy_record(200);
    char* description = rec->owned_text_1;
    init_blank_record(rec.get(), 0);
    EXPECT_EQ(rec->kind, -127);
    for (int id = 0; id <= 153; ++id) {
        EXPECT_EQ(rec->status[id < kStatusCount ? id : 0], kStatusNotSet) << id;
        if (const double* f = param_field(rec.get(), id)) {
            EXPECT_EQ(*f, -127.0) << id;
        }
    }
    EXPECT_EQ(rec->owned_text_1, description);  // kept, not freed
    EXPECT_NE(rec->next, nullptr);

    BRANCH copy;
    static_cast<BRANCH_DATA&>(copy) = *rec;
    const long balance = owned_text_balance();
    init_blank_record(&copy, 1);
    EXPECT_EQ(copy.owned_text_1, nullptr);
    EXPECT_EQ(owned_text_balance(), balance - 2) << "the copy's two texts are released";
    EXPECT_EQ(copy.next, nullptr);
}

TEST_F(ModelTest, CopyOntoItselfChangesNothing) {
    auto rec = busy_record(300);
    BRANCH before;
    static_cast<BRANCH_DATA&>(before) = *rec;
    copy_branch_record(rec.get(), rec.get());
    EXPECT_TRUE(same_record(before, *rec));
    EXPECT_STREQ(rec->owned_text_1, "parameter description");
}

TEST_F(ModelTest, CopyGivesTheTargetItsOwnTexts) {
    auto source = busy_record(9994);
    source->owned_text_4 = duplicate_owned_text("::LONG FLUID NAME.FLD");
    BRANCH target;
    clear_branch_record(&target);
    copy_branch_record(&target, source.get());

    EXPECT_EQ(target.kind, 9994);
    EXPECT_EQ(target.next, source->next);  // links are copied as they are
    for (int n : {1, 4, 5}) {
        ASSERT_NE(owned_text(target, n), nullptr);
        EXPECT_NE(owned_text(target, n), owned_text(*source, n)) << "text " << n;
        EXPECT_STREQ(owned_text(target, n), owned_text(*source, n)) << "text " << n;
    }
    EXPECT_EQ(target.owned_text_2, nullptr);

    // A new copy holds what the copy into a cleared record holds, with three texts of its own.
    const long balance = owned_text_balance();
    std::unique_ptr<BRANCH> made = new_branch_copy(source.get());
    EXPECT_TRUE(same_record(target, *made));
    EXPECT_EQ(owned_text_balance(), balance + 3);
    for (int n : {1, 4, 5}) EXPECT_NE(owned_text(*made, n), owned_text(*source, n)) << "text " << n;
    made.reset();
    EXPECT_EQ(owned_text_balance(), balance);

    source->owned_text_1[0] = 'X';
    EXPECT_STREQ(target.owned_text_1, "parameter description");

    // The copy is done at busy level 9000 and the level restored afterwards.
    EXPECT_EQ(default_busy_level(), 0);
}

TEST_F(ModelTest, CopyOverATargetWithTextsReleasesThem) {
    auto source = busy_record(9994);
    BRANCH target;
    clear_branch_record(&target);
    copy_branch_record(&target, source.get());
    const long balance = owned_text_balance();
    // Copying again onto a target that owns texts must not leave its old texts behind.
    for (int i = 0; i < 3; ++i) copy_branch_record(&target, source.get());
    EXPECT_EQ(owned_text_balance(), balance);
    EXPECT_STREQ(target.owned_text_1, "parameter description");
}

TEST_F(ModelTest, CopyWithAMissingRecordCopiesNothing) {
    auto rec = busy_record(200);
    copy_branch_record(nullptr, rec.get());
    BRANCH target;
    clear_branch_record(&target);
    copy_branch_record(&target, nullptr);
    EXPECT_EQ(target.kind, -127);
}

TEST_F(ModelTest, ClearFlowDataKeepsWhatTheUserGaveOnAListEnd) {
    struct Case { int16_t kind; uint8_t status; double expect_value; uint8_t expect_status; };
    const Case kCases[] = {
        {10, kStatusGiven, 12.5, kStatusGiven},       // list end keeps the given outlet flow
        {10, kStatusComputed, -127.0, kStatusComputed},
        {100, kStatusGiven, -127.0, kStatusComputed},  // a component loses it; given turns to computed
    };
    for (const auto& c : kCases) {
        auto rec = fresh_record(c.kind);
        rec->outlet_volumetric_flow = 12.5;
        rec->status[39] = c.status;
        clear_flow_data(rec.get());
        EXPECT_EQ(rec->outlet_volumetric_flow, c.expect_value) << "kind " << c.kind << " status " << int(c.status);
        EXPECT_EQ(rec->status[39], c.expect_status) << "kind " << c.kind << " status " << int(c.status);
    }
}

TEST_F(ModelTest, ClearFlowDataForgetsOnlyADerivedGasEndPressure) {
    // The differential pressure is itself cleared first, unless a branch head holds it as given.
    struct Case { int16_t kind, fluid_type; int id; uint8_t status; double dp; uint8_t dp_status; bool kept; };
    const Case kCases[] = {
        {200, 1, 1, kStatusGiven, -127.0, kStatusNotSet, true},      // given by the user
        {10, 1, 1, kStatusComputed, 3.0, kStatusGiven, true},        // tied by a given differential pressure
        {200, 1, 1, kStatusComputed, 3.0, kStatusComputed, false},   // a computed one is gone by then
        {10, 1, 1, kStatusComputed, 3.0, kStatusComputed, false},
        {200, 1, 1, kStatusComputed, -127.0, kStatusNotSet, false},
        {200, 1, 26, kStatusComputed, -127.0, kStatusNotSet, true},  // the inlet type leaves the outlet alone
        {200, 2, 26, kStatusComputed, -127.0, kStatusNotSet, false},
        {200, 2, 26, kStatusGiven, -127.0, kStatusNotSet, true},
        {10, 2, 26, kStatusComputed, 3.0, kStatusGiven, true},
        {200, 3, 1, kStatusComputed, -127.0, kStatusNotSet, true},   // liquids keep both
    };
    for (const auto& c : kCases) {
        auto rec = fresh_record(c.kind);
        rec->fluid_type = c.fluid_type;
        set_param(rec.get(), c.id, 100.0);
        rec->status[c.id] = c.status;
        rec->differential_pressure = c.dp;
        rec->status[91] = c.dp_status;
        clear_flow_data(rec.get());
        EXPECT_EQ(get_param(rec.get(), c.id), c.kept ? 100.0 : -127.0)
            << "kind " << c.kind << " fluid type " << c.fluid_type << " id " << c.id << " status " << int(c.status)
            << " dp " << c.dp;
        EXPECT_EQ(rec->fluid_type, -127);
    }
}

TEST_F(ModelTest, ClearFlowDataDropsTheFluidButKeepsHardware) {
    auto rec = fresh_record(300);
    set_ext_file_name_part(rec.get(), 1, "A VERY LONG FLUID NAME.FLD");
    set_ext_file_name_part(rec.get(), 3, "A LONG PIPE SPECIFICATION.SPC");
    rec->k_factor = 2.0;        // an orifice's K is derived from the flow
    rec->inside_diameter = 3.0;
    rec->density = 62.4;
    clear_flow_data(rec.get());
    EXPECT_STREQ(get_ext_file_name_part(rec.get(), 1), "");
    EXPECT_STREQ(get_ext_file_name_part(rec.get(), 3), "A LONG PIPE SPECIFICATION.SPC");
    EXPECT_EQ(rec->k_factor, -127.0);
    EXPECT_EQ(rec->inside_diameter, 3.0);
    EXPECT_EQ(rec->density, -127.0);
}

TEST_F(ModelTest, ResetHardwareKeepsTheSize) {
    auto custom = busy_record(100);
    custom->sub_kind = 9999;
    BRANCH before;
    static_cast<BRANCH_DATA&>(before) = *custom;
    reset_hardware_keep_size(custom.get());
    EXPECT_TRUE(same_record(before, *custom));

    auto rec = fresh_record(200);
    rec->inside_diameter = 4.026;
    rec->outside_diameter = 4.5;
    rec->length = 10.0;
    rec->status[11] = kStatusGiven;
    rec->status[80] = kStatusGiven;
    set_param_text(rec.get(), 88, "4");
    set_param_text(rec.get(), 89, "40");
    set_ext_file_name_part(rec.get(), 3, "LONG SPECIFICATION NAME.SPC");
    set_param_text(rec.get(), 106, "GATE VALVE");
    reset_hardware_keep_size(rec.get());

    EXPECT_EQ(rec->kind, -127);
    EXPECT_EQ(rec->inside_diameter, 4.026);
    EXPECT_EQ(rec->outside_diameter, 4.5);
    EXPECT_EQ(rec->status[11], kStatusGiven);
    EXPECT_EQ(rec->length, -127.0);
    EXPECT_EQ(rec->status[80], kStatusNotSet);
    EXPECT_STREQ(rec->nominal_size, "4");
    EXPECT_STREQ(rec->schedule, "40");
    EXPECT_STREQ(rec->component_name, "");
    EXPECT_STREQ(get_param_text(rec.get(), 105), "LONG SPECIFICATION NAME.SPC");
}

TEST_F(ModelTest, ReleaseFreesTheComponentsAndUnlinksTheHead) {
    const long balance = owned_text_balance();
    BRANCH head;
    clear_branch_record(&head);
    head.kind = 10;
    head.owned_text_4 = duplicate_owned_text("::X.FLD");
    // A head carries texts 1 to 3 too (a library component's description and units).
    head.owned_text_1 = duplicate_owned_text("description");
    head.owned_text_2 = duplicate_owned_text("units");
    head.owned_text_3 = duplicate_owned_text("additional");
    BRANCH* previous = &head;
    for (int i = 0; i < 3; ++i) {
        BRANCH* rec = new BRANCH;
        clear_branch_record(rec);
        rec->kind = 100;
        rec->owned_text_3 = duplicate_owned_text("additional description");
        previous->next = rec;
        rec->previous = previous;
        previous = rec;
    }
    previous->next = &head;  // a branch list is closed on its head
    head.previous = previous;
    release_branch_records(&head);
    EXPECT_EQ(head.next, nullptr);
    EXPECT_EQ(head.previous, nullptr);
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(owned_text(head, n), nullptr) << "text " << n;
    EXPECT_EQ(owned_text_balance(), balance) << "every text of the head and the components released";

    // A head whose list is empty keeps its links.
    BRANCH end;
    clear_branch_record(&end);
    end.kind = 10;
    head.next = &end;
    head.previous = &end;
    release_branch_records(&head);
    EXPECT_EQ(head.next, &end);
    EXPECT_EQ(head.previous, &end);
}

TEST_F(ModelTest, OlderRecordsAreUpgraded) {
    struct Case { int16_t kind; const char* schedule; double g71, fitting, od, throat, beta, id; };
    struct Want { const char* schedule; double g71, fitting, od, throat, beta; };
    const std::pair<Case, Want> kCases[] = {
        // The class 400/600 does not fit the field; it is kept as its schedule.
        {{200, "400", 1, 1, 1, 1, 1, 1}, {"80", 1, 1, 1, 1, 1}},
        {{200, "40", 1, 1, 1, 1, 1, 1}, {"40", 1, 1, 1, 1, 1}},
        {{500, "", 4.0, 2.0, 1, 1, 1, 1}, {"", -127, -127, 1, 1, 1}},
        {{600, "", 3.99, 2.0, 1, 1, 1, 1}, {"", 3.99, 2.0, 1, 1, 1}},  // integer part 3
        {{300, "", 1, 1, 2.5, 1.25, 1, 1}, {"", 1, 1, 1.25, 2.5, 1}},
        {{1000, "", 1, 1, 1, 1, 0.5, 2.0}, {"", 1, 1, 1, 1, 0.25}},
        {{1010, "", 1, 1, 1, 1, 0.5, -127}, {"", 1, 1, 1, 1, 0.5}},
    };
    for (const auto& [c, w] : kCases) {
        auto rec = fresh_record(c.kind);
        set_param_text(rec.get(), 89, c.schedule);
        rec->geometry_71 = c.g71;
        rec->fitting_length = c.fitting;
        rec->outside_diameter = c.od;
        rec->throat_diameter = c.throat;
        rec->status[66] = 2;
        rec->status[104] = 1;
        rec->beta = c.beta;
        rec->inside_diameter = c.id;
        upgrade_old_record(*rec);
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        EXPECT_STREQ(rec->schedule, w.schedule);
        EXPECT_EQ(rec->geometry_71, w.g71);
        EXPECT_EQ(rec->fitting_length, w.fitting);
        EXPECT_EQ(rec->outside_diameter, w.od);
        EXPECT_EQ(rec->throat_diameter, w.throat);
        EXPECT_EQ(rec->beta, w.beta);
        if (c.kind == 300) {
            EXPECT_EQ(rec->status[66], 1);
            EXPECT_EQ(rec->status[104], 2);
        }
    }
}

TEST_F(ModelTest, ParameterValueTypes) {
    for (int id : {21, 88, 89, 105, 106, 107, 108, 109, 115, 116}) EXPECT_EQ(param_value_type(id), 1) << id;
    for (int id : {110, 111, 114, 149}) EXPECT_EQ(param_value_type(id), 3) << id;
    for (int id : {0, 81, 130, 153, 201}) EXPECT_EQ(param_value_type(id), 2) << id;
}

TEST_F(ModelTest, FindSpecNormalisesThePipeSpecificationPart) {
    std::vector<std::string> asked;
    model_seams().find_pipe_spec = [&](const std::string& title) {
        asked.push_back(title);
        return std::string("STEEL_PIPE_SCHEDULES.SPC");
    };
    auto rec = fresh_record(100);
    set_param_text(rec.get(), 105, "CS Pipe");  // a title where a file name belongs
    find_spec_for_record(rec.get());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "CS Pipe");
    EXPECT_STREQ(rec->pipe_spec_file, "::");
    EXPECT_STREQ(get_param_text(rec.get(), 105), "STEEL_PIPE_SCHEDULES.SPC");
}

TEST_F(ModelTest, FixedTextsFromFilesAreEndedInsideTheirField) {
    auto rec = fresh_record(100);
    std::memset(rec->material_name, 'M', sizeof rec->material_name);
    std::memset(rec->nominal_size, '9', sizeof rec->nominal_size);
    EXPECT_EQ(std::strlen(get_param_text(rec.get(), 107)), size_t(kMaterialNameWidth - 1));
    EXPECT_EQ(std::string(get_param_text(rec.get(), 88)), "99999");
}

}  // namespace

namespace {

TEST_F(ModelTest, DefaultClearingRules) {
    // Regulators never lose the pressure they hold.
    struct Case { int16_t kind, sub_kind; int id; bool cleared; };
    const Case kCases[] = {{1300, 1, 26, false}, {1300, 1310, 1, false}, {1300, 1, 1, true}, {1300, 320, 26, true}};
    for (const auto& c : kCases) {
        auto rec = fresh_record(c.kind);
        rec->sub_kind = c.sub_kind;
        set_param(rec.get(), c.id, 50.0);
        rec->status[c.id] = kStatusGiven;
        default_clear_parameter(rec.get(), c.id, 0);
        EXPECT_EQ(get_param(rec.get(), c.id), c.cleared ? -127.0 : 50.0) << c.kind << "/" << c.sub_kind << " id " << c.id;
        EXPECT_EQ(rec->status[c.id], c.cleared ? kStatusComputed : kStatusGiven);
    }
    // Mode 1 keeps the outlet side, mode 2 the inlet side; 93 survives on a list record.
    for (int mode : {1, 2, 3}) {
        auto rec = fresh_record(10);
        set_param(rec.get(), 0, 70.0);
        set_param(rec.get(), 25, 80.0);
        set_param(rec.get(), 93, 4.0);
        rec->inside_diameter = 2.0;
        rec->status[139] = kStatusGiven;
        default_clear_derived_values(rec.get(), mode);
        EXPECT_EQ(get_param(rec.get(), 0), mode == 2 ? 70.0 : -127.0) << mode;
        EXPECT_EQ(get_param(rec.get(), 25), mode == 1 ? 80.0 : -127.0) << mode;
        EXPECT_EQ(get_param(rec.get(), 93), 4.0);
        EXPECT_EQ(get_param(rec.get(), 139), 2.0);
        EXPECT_EQ(rec->status[139], kStatusNotSet);
    }
}

}  // namespace

// A record's texts have one owner whatever is done with the record: copies, copies over a record
// with texts, a text assigned over another, moves into and out of lists. Nothing is lost and
// nothing is released twice (the sanitizer build sees the second).
TEST_F(ModelTest, EveryTextHasOneOwner) {
    const long balance = owned_text_balance();
    {
        auto source = busy_record(9994);
        BRANCH a, b;
        clear_branch_record(&a);
        clear_branch_record(&b);
        copy_branch_record(&a, source.get());
        static_cast<BRANCH_DATA&>(b) = a;
        a.owned_text_1 = "replaced";
        a.owned_text_1 = a.owned_text_1.get() + 3;   // a part of itself
        EXPECT_STREQ(a.owned_text_1, "laced");
        EXPECT_STREQ(b.owned_text_1, "parameter description");
        b.owned_text_5 = nullptr;
        release_owned_text(b.owned_text_1);
        EXPECT_EQ(b.owned_text_1, nullptr);
        init_blank_record(&a, 0);
        EXPECT_STREQ(a.owned_text_1, "laced");
        clear_branch_record(&a);
        EXPECT_EQ(a.owned_text_1, nullptr);
    }
    EXPECT_EQ(owned_text_balance(), balance);
}

// A record made in the memory of a dropped one starts as any new record does (every value zero,
// no texts, no links), lies on a cache line of its own, and the dropped one's texts were released.
TEST_F(ModelTest, ARecordMadeAfterOneIsDroppedStartsEmpty) {
    const long balance = owned_text_balance();
    const BRANCH fresh;
    std::vector<BRANCH*> made;
    for (int round = 0; round < 3; ++round) {
        for (BRANCH* r : made) delete r;
        made.clear();
        for (int i = 0; i < 4; ++i) {
            auto* r = new BRANCH;
            SCOPED_TRACE(round * 4 + i);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r) % 64, 0u);
            EXPECT_EQ(std::memcmp(static_cast<const BRANCH_DATA*>(r), static_cast<const BRANCH_DATA*>(&fresh),
                                  sizeof(BRANCH_DATA)),
                      0);
            // Left as a solution leaves a record: worked on, with texts and links.
            auto busy = busy_record(9994);
            static_cast<BRANCH_DATA&>(*r) = *busy;
            made.push_back(r);
        }
    }
    for (BRANCH* r : made) delete r;
    EXPECT_EQ(owned_text_balance(), balance);
}

// Many records alive at once (a network's working copies): each starts empty on a line of its
// own, and none shares memory with another, so that what is written into one stays its own.
TEST_F(ModelTest, ManyRecordsAliveAtOnceEachHoldTheirOwnValues) {
    const long balance = owned_text_balance();
    const BRANCH fresh;
    std::vector<BRANCH*> made;
    for (int i = 0; i < 300; ++i) {
        auto* r = new BRANCH;
        SCOPED_TRACE(i);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(r) % 64, 0u);
        EXPECT_EQ(std::memcmp(static_cast<const BRANCH_DATA*>(r), static_cast<const BRANCH_DATA*>(&fresh),
                              sizeof(BRANCH_DATA)),
                  0);
        made.push_back(r);
    }
    for (size_t i = 0; i < made.size(); ++i) {
        auto busy = busy_record(static_cast<int16_t>(9000 + i % 100));
        static_cast<BRANCH_DATA&>(*made[i]) = *busy;
        made[i]->length = static_cast<double>(i);
        made[i]->library_file[kLibraryFileWidth - 2] = static_cast<char>('A' + i % 26);
    }
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i]->length, static_cast<double>(i));
        EXPECT_EQ(made[i]->library_file[kLibraryFileWidth - 2], static_cast<char>('A' + i % 26));
        EXPECT_EQ(made[i]->kind, 9000 + static_cast<int>(i % 100));
        EXPECT_STREQ(made[i]->owned_text_1, "parameter description");
    }
    for (BRANCH* r : made) delete r;
    EXPECT_EQ(owned_text_balance(), balance);
}

// A large network's walk holds more records than are ever kept for reuse and drops them in any
// order; the next walk makes as many again. Every record handed out is its own, starts empty, on a
// line of its own, and the records of both walks hold their values. Run on a thread of its own,
// whose first records are the first that thread ever makes.
TEST_F(ModelTest, WavesOfRecordsLargerThanTheKeptOnesStayDistinct) {
    struct DropOrder {
        const char* name;
        bool reversed;
        bool alternate;
    };
    const DropOrder orders[] = {
        {"as made", false, false},
        {"last first", true, false},
        {"every other first", false, true},
    };
    for (const DropOrder& order : orders) {
        SCOPED_TRACE(order.name);
        std::thread([&order] {
            const BRANCH fresh;
            const long live = live_branch_records();
            for (int wave = 0; wave < 3; ++wave) {
                std::vector<BRANCH*> made;
                std::set<BRANCH*> distinct;
                for (int i = 0; i < 1500; ++i) {
                    auto* r = new BRANCH;
                    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(r) % 64, 0u) << "wave " << wave << " record " << i;
                    ASSERT_EQ(std::memcmp(static_cast<const BRANCH_DATA*>(r), static_cast<const BRANCH_DATA*>(&fresh),
                                          sizeof(BRANCH_DATA)),
                              0)
                        << "wave " << wave << " record " << i;
                    r->length = wave * 10000.0 + i;
                    made.push_back(r);
                    distinct.insert(r);
                }
                ASSERT_EQ(distinct.size(), made.size()) << "wave " << wave;
                for (size_t i = 0; i < made.size(); ++i) ASSERT_EQ(made[i]->length, wave * 10000.0 + static_cast<double>(i));
                if (order.reversed) std::reverse(made.begin(), made.end());
                if (order.alternate) {
                    for (size_t i = 0; i < made.size(); i += 2) delete std::exchange(made[i], nullptr);
                }
                for (BRANCH* r : made) delete r;
            }
            EXPECT_EQ(live_branch_records(), live);
        }).join();
    }
}

// Records made on one thread and dropped on another, once the other keeps all it may of its own:
// the memory of each goes where it can be used again, and the records the other thread makes
// next are each its own.
TEST_F(ModelTest, RecordsDroppedOnAnotherThreadThanTheirMaker) {
    std::vector<BRANCH*> handed;
    std::thread([&handed] {
        for (int i = 0; i < 700; ++i) handed.push_back(new BRANCH);
    }).join();
    std::thread([&handed] {
        std::vector<BRANCH*> own;
        for (int i = 0; i < 300; ++i) own.push_back(new BRANCH);
        for (BRANCH* r : own) delete r;
        for (BRANCH* r : handed) delete r;
        own.clear();
        std::set<BRANCH*> distinct;
        for (int i = 0; i < 1200; ++i) {
            auto* r = new BRANCH;
            r->length = i;
            own.push_back(r);
            distinct.insert(r);
        }
        EXPECT_EQ(distinct.size(), own.size());
        for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(own[i]->length, static_cast<double>(i));
        for (BRANCH* r : own) delete r;
    }).join();
}
