// What the solver's loads and stores of working copies say they leave known. A copy said to be
// known is not loaded again, so each such answer must be one that a load would not change; the
// cases a load would change (a fluid family's value in the head, a tee list cleared by its store,
// copies kept as files) must answer nothing known.
#include "solver_fixture.h"

#include "model/ext_file_name.h"
#include "solver/working_copy.h"

namespace {

class WorkingCopyTest : public SolverTest {
protected:
    // The parts of the current list a load writes, to compare before and after one.
    struct Seen {
        double flow, family_slot, family_value;
        int records;
        bool operator==(const Seen&) const = default;
    };
    static Seen seen() {
        int records = 0;
        for (const BRANCH* r = current_branch_head.next; r && r != &current_branch_head; r = r->next) ++records;
        return {get_param(&current_branch_head, 13), get_param(&current_branch_head, 54), BranchFiles.FluidFamilyValue,
                records};
    }
    // Branch 1 stored at copy 0 with the fluid named, flow 42.
    static void store_branch_one(const char* fluid) {
        add_element(1, 1, {0, -1, 0, -1});
        load(1);
        set_ext_file_name_part(&current_branch_head, 1, fluid);
        set_param(&current_branch_head, 13, 42.0);
        BranchFiles.FluidFamilyValue = 7.5;
        store_branch(1, 0);
    }
};

TEST_F(WorkingCopyTest, KnownOnlyWhereALoadWouldChangeNothing) {
    struct Case {
        const char* name;
        const char* fluid;
        bool cache_on;
        int copy;          // loaded: 0 exists, 1 is made from copy 0 by the load
        bool store_first;  // the list is stored as the copy instead of loaded
        bool known;
    };
    const Case cases[] = {
        {"load of a copy that exists", "WATER", true, 0, false, true},
        {"load of a family fluid's copy that exists", "STEAM.FAM", true, 0, false, true},
        {"load that makes the copy", "WATER", true, 1, false, true},
        {"load that makes a family fluid's copy", "STEAM.FAM", true, 1, false, false},
        {"store", "WATER", true, 0, true, true},
        {"store of a family fluid", "STEAM.FAM", true, 0, true, false},
        {"load with the cache off", "WATER", false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_network();
        reset_branch_cache();
        BranchFiles.BranchCacheOn = c.cache_on ? 1 : 0;
        store_branch_one(c.fluid);
        KnownCopy known;
        if (c.store_first) {
            load(1);
            set_param(&current_branch_head, 13, 43.0);
            known = store_known(1, c.copy);
        } else {
            Network.CurrentElement = 5;   // some other element current
            known = load_known(1, c.copy);
        }
        EXPECT_EQ(Network.CurrentElement, 1);
        EXPECT_EQ(known.holds(1, c.copy), c.known);
        EXPECT_FALSE(known.holds(1, c.copy + 1));
        const Seen before = seen();
        load(1, c.copy);
        Network.CurrentElement = 1;
        if (c.known) EXPECT_TRUE(seen() == before) << "a load said to change nothing changed the list";
        else if (c.cache_on) EXPECT_FALSE(seen() == before) << "the load changes the head: it must not be skipped";
        // Skipped or not, the copy is current afterwards.
        make_known_current(known, 1, c.copy);
        EXPECT_EQ(Network.CurrentElement, 1);
    }
    BranchFiles.BranchCacheOn = 1;
}

TEST_F(WorkingCopyTest, StoreOfATeeWithoutItsLegsLeavesNothingKnown) {
    add_element(3, 9001, {0, 0, 0, -1});
    load(9001);
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    Network.CurrentElement = 9001;
    const KnownCopy known = store_known(9001, 0);
    EXPECT_FALSE(known.holds(9001, 0)) << "the store cleared the list: a load brings the legs back";
}

TEST_F(WorkingCopyTest, AKnownCopyIsNotLoadedAgain) {
    store_branch_one("WATER");
    const KnownCopy known = load_known(1, 0);
    ASSERT_TRUE(known.holds(1, 0));
    // Written after the load, as no caller may: the held copy is trusted, an empty one is loaded.
    set_param(&current_branch_head, 13, 99.0);
    make_known_current(known, 1, 0);
    EXPECT_EQ(get_param(&current_branch_head, 13), 99.0);
    make_known_current(KnownCopy{}, 1, 0);
    EXPECT_EQ(get_param(&current_branch_head, 13), 42.0);
}

TEST_F(WorkingCopyTest, OnlyAStoreTellsThatStoringAgainChangesNothing) {
    store_branch_one("WATER");
    EXPECT_FALSE(load_known(1, 0).stored) << "a store after a load is not known to write the entry as it was";
    set_param(&current_branch_head, 13, 43.0);
    const KnownCopy known = store_known(1, 0);
    ASSERT_TRUE(known.holds(1, 0));
    EXPECT_TRUE(known.stored);
    EXPECT_TRUE(make_known_current(known, 1, 0).stored) << "nothing was loaded: the store is still the last word";
    // The store made again writes the same list over the same entry.
    const Seen before = seen();
    store_branch(1, 0);
    EXPECT_TRUE(seen() == before);
    load(1, 0);
    Network.CurrentElement = 1;
    EXPECT_TRUE(seen() == before);
    EXPECT_EQ(get_param(&current_branch_head, 13), 43.0);
}

TEST_F(WorkingCopyTest, ANameReadChangesNothingOnlyInATidiedRecord) {
    struct Case {
        const char* name;
        void (*spoil)(BRANCH*);
        bool unchanged;
    };
    const Case cases[] = {
        {"tidied, no extended name", [](BRANCH*) {}, true},
        {"tidied, upper-case extended name", [](BRANCH* r) { r->owned_text_4 = "::WATER.FLD"; }, true},
        {"tidied, empty extended name", [](BRANCH* r) { r->owned_text_4 = ""; }, true},
        {"a text field without its end", [](BRANCH* r) { r->fluid_file[kFluidFileWidth - 1] = 'X'; }, false},
        {"the last field without its end", [](BRANCH* r) { r->library_file[kLibraryFileWidth - 1] = 'X'; }, false},
        {"a lower-case extended name", [](BRANCH* r) { r->owned_text_4 = "::water.FLD"; }, false},
        {"a damaged extended name", [](BRANCH* r) { r->owned_text_4 = "WATER.FLD"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BRANCH rec;
        init_blank_record(&rec, 1);
        set_fixed_text(rec.fluid_file, kFluidFileWidth, "WATER");
        terminate_branch_texts(&rec);
        c.spoil(&rec);
        EXPECT_EQ(name_read_changes_nothing(&rec), c.unchanged);
        if (!c.unchanged) continue;
        // Said to change nothing: a read leaves every field end and the extended name as they were.
        const std::string extended = rec.owned_text_4.get() ? rec.owned_text_4.get() : "(none)";
        const char fluid_end = rec.fluid_file[kFluidFileWidth - 1];
        const char library_end = rec.library_file[kLibraryFileWidth - 1];
        get_ext_file_name_part(&rec, 1);
        EXPECT_EQ(rec.owned_text_4.get() ? rec.owned_text_4.get() : "(none)", extended);
        EXPECT_EQ(rec.fluid_file[kFluidFileWidth - 1], fluid_end);
        EXPECT_EQ(rec.library_file[kLibraryFileWidth - 1], library_end);
    }
    EXPECT_TRUE(name_read_changes_nothing(nullptr));
}

}  // namespace
