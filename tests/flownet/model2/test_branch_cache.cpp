// The branch-file cache and the working files: names, load and store, copies, renames and the
// cache-off mode with real files.
#include "files_fixture.h"

#include "model/ext_file_name.h"
#include "model/params.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The inlet temperature marks which branch a list came from.
void mark_current(double v) { current_branch_head.inlet_temperature = v; }
double current_mark() { return current_branch_head.inlet_temperature; }

// The current list, per record, head first: kind, the inlet pressure and text 2.
std::vector<std::string> values_of_current() {
    std::vector<std::string> values;
    for (BRANCH* r = &current_branch_head; r;) {
        values.push_back(std::to_string(r->kind) + ":" + std::to_string(r->inlet_pressure) + ":" +
                         (r->owned_text_2.get() ? r->owned_text_2.get() : "-"));
        r = r->next == &current_branch_head ? nullptr : r->next;
    }
    return values;
}

}  // namespace

TEST_F(FilesTest, WorkingFileNames) {
    BranchFiles.InstanceNumber = 3;
    EXPECT_EQ(working_file_name(12), "C:\\PVN4TEMP\\B0300012.000");
    EXPECT_EQ(working_file_name(9999, 2), "C:\\PVN4TEMP\\B0309999.002");
    EXPECT_EQ(working_file_name(-1), "C:\\PVN4TEMP\\T03-0000.000");
    EXPECT_EQ(working_file_name(-2), "Paint.fil");
    EXPECT_EQ(working_file_name(-3), "Paint-3.fil");
    EXPECT_EQ(working_file_name(0), "");
    EXPECT_EQ(next_backup_name("C:\\X\\B0100012.009"), "C:\\X\\B0100012.010");
    EXPECT_EQ(next_backup_name("C:\\X\\B0100012.000"), "C:\\X\\B0100012.001");
    EXPECT_EQ(next_backup_name("NOPOINT"), "File does not exist");
}

TEST_F(FilesTest, LoadAndStoreMoveBranchesThroughTheCache) {
    make_current_branch({100, 200});
    mark_current(5);
    store_branch(5);
    make_current_branch({300});
    mark_current(6);
    store_branch(6);
    Network.CurrentElement = 6;
    load_branch(5);
    EXPECT_EQ(Network.CurrentElement, 5);
    EXPECT_EQ(current_mark(), 5);
    EXPECT_EQ(components().size(), 2u);
    // Loading the current branch again does nothing, whatever the copy.
    mark_current(55);
    load_branch(5, 3);
    EXPECT_EQ(current_mark(), 55);
    // Description texts and settings travel with the cached branch.
    set_fixed_text(BranchDescription.branch_name, 80, "Six");
    SolutionSettings.elevation_divisions = 4;
    store_branch(6);
    reset_branch_description();
    SolutionSettings.elevation_divisions = 10;
    load_branch(6);
    EXPECT_STREQ(BranchDescription.branch_name, "Six");
    EXPECT_EQ(SolutionSettings.elevation_divisions, 4);
    // Scratch slots remember the owner.
    Network.CurrentElement = 6;
    store_branch(-3);
    EXPECT_EQ(BranchFiles.PaintSlotOwner, 6);
    Network.CurrentElement = 5;
    load_branch(-3);
    EXPECT_EQ(Network.CurrentElement, 6);
}

TEST_F(FilesTest, TeeListsWithoutLegItemsAreNotStored) {
    append_network_element(3, 9999);
    make_current_branch({100});
    store_branch(9999);
    EXPECT_EQ(BranchFiles.TeeCleared, 1);
    EXPECT_EQ(current_branch_head.kind, -127);
    EXPECT_EQ(branch_file_exists(working_file_name(9999), 0), 0);
    BranchFiles.TeeCleared = 0;
    new_item_list(0);
    store_branch(9999);
    EXPECT_EQ(BranchFiles.TeeCleared, 0);
    EXPECT_EQ(branch_file_exists(working_file_name(9999), 0), 1);
}

TEST_F(FilesTest, StoringAgainReplacesTheEntryAndItsNumberedCopies) {
    const std::string n0 = working_file_name(12, 0), n1 = working_file_name(12, 1), n2 = working_file_name(12, 2);
    make_current_branch({100});
    for (const auto& n : {n0, n1, n2}) cache_store_branch(n, 0);
    mark_current(42);
    cache_branch_file(n0, 0, 0);
    EXPECT_EQ(cache_entry_count(0), 3);
    for (const auto& n : {n1, n2}) {
        mark_current(0);
        cache_load_branch(0, n, 0);
        EXPECT_EQ(current_mark(), 42) << n;
    }
}

TEST_F(FilesTest, RemovingRenamingAndClearingEntries) {
    make_current_branch({100});
    mark_current(1);
    cache_store_branch(working_file_name(12, 0), 0);
    mark_current(2);
    cache_store_branch(working_file_name(12, 1), 0);
    cache_store_branch("Paint.fil", 0);
    cache_store_branch(working_file_name(-3), 0);
    // A folder whose name holds ".001" must not be touched by a rename or a backup removal.
    const std::string odd_folder = "C:\\WORK.001\\B0100007.000";
    cache_store_branch(odd_folder, 0);

    rename_cached_copy(1, 0, 0);
    EXPECT_FALSE(cache_has_name_with_key(working_file_name(12, 1), 0));
    cache_load_branch(0, working_file_name(12, 0), 0);
    EXPECT_EQ(current_mark(), 2);
    EXPECT_TRUE(cache_has_name_with_key(odd_folder, 0));

    mark_current(3);
    cache_store_branch(working_file_name(14, 1), 0);
    remove_branch_backups(1, 0);
    EXPECT_FALSE(cache_has_name_with_key(working_file_name(14, 1), 0));
    EXPECT_TRUE(cache_has_name_with_key(odd_folder, 0));

    clear_branch_cache(0);
    EXPECT_TRUE(cache_has_name_with_key("Paint.fil", 0));
    EXPECT_FALSE(cache_has_name_with_key("Paint-3.fil", 0));
    EXPECT_EQ(cache_entry_count(0), 1);

    BranchFiles.BranchCacheOn = 0;
    EXPECT_EQ(remove_branch_file("Paint.fil", 0), 0);
    BranchFiles.BranchCacheOn = 1;
    EXPECT_EQ(remove_branch_file("Paint.fil", 0), 1);
}

TEST_F(FilesTest, CopiesBetweenKeysAndSingleRecordCopies) {
    make_current_branch({100, 200});
    mark_current(7);
    cache_store_branch("A", 0);
    mark_current(8);
    cache_store_branch("B", 0);
    mark_current(9);
    cache_store_branch("C", 4);
    cache_store_branch("A", 4);
    copy_branch_cache_entry(0, 4);
    EXPECT_EQ(cache_entry_count(4), 3);   // C without counterpart stays
    cache_load_branch(0, "A", 4);
    EXPECT_EQ(current_mark(), 7);
    EXPECT_EQ(components().size(), 2u);
    // Appending adds the components after the current ones.
    cache_load_branch(1, "B", 0);
    EXPECT_EQ(components().size(), 4u);
    EXPECT_EQ(current_branch_head.previous->next, &current_branch_head);

    BRANCH rec;
    clear_branch_record(&rec);
    cache_copy_record(&rec, "B", 0);
    EXPECT_EQ(rec.inlet_temperature, 8);
}

TEST_F(FilesTest, MissingCopiesComeFromTheNearestLowerCopy) {
    make_current_branch({100});
    mark_current(1);
    cache_store_branch(working_file_name(3, 0), 0);
    mark_current(2);
    cache_store_branch(working_file_name(3, 1), 0);
    make_current_branch({});
    load_branch_working_file(0, 3, 1, working_file_name(3, 3), 0, 0);
    EXPECT_EQ(current_mark(), 2);
    EXPECT_TRUE(cache_has_name_with_key(working_file_name(3, 3), 0));
    // Nothing at all: nothing happens.
    mark_current(77);
    load_branch_working_file(0, 0, 1, working_file_name(4, 0), 0, 0);
    EXPECT_EQ(current_mark(), 77);
}

TEST_F(FilesTest, CacheOffUsesRealFilesAndFallsBackToLowerCopies) {
    BranchFiles.BranchCacheOn = 0;
    make_current_branch({100, 300});
    mark_current(21);
    store_branch(21);
    EXPECT_TRUE(plat::file_exists(working_file_name(21)));
    EXPECT_EQ(branch_file_exists(working_file_name(21), 0), 0);
    make_current_branch({});
    Network.CurrentElement = 0;
    load_branch(21, 2);   // copies 2 and 1 are missing: copy 0 is read
    EXPECT_EQ(current_mark(), 21);
    EXPECT_EQ(components().size(), 2u);
}

// Branches with texts on the head and on components go into the cache and come back many times:
// every text is released with its record, none is left behind (they used to leak with the head's
// texts 1 to 3 and with copies over records that owned texts).
TEST_F(FilesTest, CachedBranchesKeepNoTextBehind) {
    const long balance = owned_text_balance();
    for (int round = 0; round < 3; ++round) {
        make_current_branch({100, 200});
        current_branch_head.owned_text_1 = duplicate_owned_text("library description");
        current_branch_head.owned_text_3 = duplicate_owned_text("additional");
        components()[1]->owned_text_2 = duplicate_owned_text("units");
        store_branch(7);
        Network.CurrentElement = 0;
        load_branch(7);
        ASSERT_EQ(components().size(), 2u);
        EXPECT_STREQ(components()[1]->owned_text_2, "units");
        BRANCH copy;
        clear_branch_record(&copy);
        cache_copy_record(&copy, working_file_name(7), 0);
        cache_copy_record(&copy, working_file_name(7), 0);
        EXPECT_STREQ(copy.owned_text_1, "library description");
        clear_branch_record(&copy);
    }
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    reset_branch_cache();
    EXPECT_EQ(owned_text_balance(), balance);
}

// Stores write over the entry's own records and loads over the current list's, each read for the
// next record before it is written: lists of every length against every other must come out
// whole, linked both ways round to the head, with no record or text lost or left behind.
TEST_F(FilesTest, StoresAndLoadsOverListsOfOtherLengthsKeepEveryComponent) {
    const std::vector<std::vector<int16_t>> kLists = {{}, {100}, {100, 200, 300}, {400, 500}, {600, 700, 800, 900}};
    auto kinds_of_current = [] {
        std::vector<int16_t> kinds;
        for (BRANCH* r : components()) kinds.push_back(r->kind);
        return kinds;
    };
    auto ring_is_whole = [] {
        BRANCH* head = &current_branch_head;
        if (!head->next) return head->previous == nullptr;
        BRANCH* before = head;
        for (BRANCH* r = head->next; r != head; r = r->next) {
            if (!r || r->previous != before) return false;
            before = r;
        }
        return head->previous == before;
    };
    const long balance = owned_text_balance();
    for (const auto& first : kLists)
        for (const auto& second : kLists)
            for (const auto& held : kLists) {
                // The entry first holds one list, then is written over with another.
                make_current_branch(first);
                store_branch(9);
                make_current_branch(second);
                for (BRANCH* r : components()) r->owned_text_2 = duplicate_owned_text("units");
                store_branch(9);
                // Loaded over a current list of a third length.
                make_current_branch(held);
                Network.CurrentElement = 0;
                load_branch(9);
                EXPECT_EQ(kinds_of_current(), second) << first.size() << " " << second.size() << " " << held.size();
                EXPECT_TRUE(ring_is_whole()) << first.size() << " " << second.size() << " " << held.size();
                for (BRANCH* r : components()) EXPECT_STREQ(r->owned_text_2, "units");
            }
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    reset_branch_cache();
    EXPECT_EQ(owned_text_balance(), balance);
}

// Entries that hold the same description texts may share them: a later store of other texts under
// one name, or a rename, leaves every other entry's texts as they were stored, whether the texts
// differ in the branch name or only further on.
TEST_F(FilesTest, EachEntryKeepsTheDescriptionItWasStoredWith) {
    make_current_branch({100});
    auto describe = [](const char* name, const char* revised) {
        reset_branch_description();
        set_fixed_text(BranchDescription.branch_name, 80, name);
        set_fixed_text(BranchDescription.revision_date, 20, revised);
    };
    auto loaded = [](int32_t n, int copy) {
        reset_branch_description();
        Network.CurrentElement = 0;
        load_branch(n, copy);
        return std::string(BranchDescription.branch_name) + "/" + BranchDescription.revision_date;
    };
    describe("Alpha", "1");
    store_branch(1);
    store_branch(2);
    store_branch(3, 1);
    describe("Beta", "1");
    store_branch(1);
    describe("Alpha", "2");
    store_branch(3, 1);
    store_branch(4);
    describe("Gamma", "1");
    store_branch(5);
    describe("Delta", "1");
    store_branch(5, 1);
    rename_cached_copy(1, 0, 0);

    const struct {
        int32_t n;
        int copy;
        const char* texts;
    } kCases[] = {
        {1, 0, "Beta/1"}, {2, 0, "Alpha/1"}, {4, 0, "Alpha/2"}, {3, 0, "Alpha/2"}, {5, 0, "Delta/1"},
    };
    for (const auto& c : kCases) EXPECT_EQ(loaded(c.n, c.copy), c.texts) << c.n << "." << c.copy;
    // Loading leaves the texts of the entries as they were.
    for (const auto& c : kCases) EXPECT_EQ(loaded(c.n, c.copy), c.texts) << c.n << "." << c.copy;
    // Short texts stored over long ones in the same entry leave nothing of the long ones.
    describe("Epsilon", "31.12.99");
    set_fixed_text(BranchDescription.description, 800, "a long description");
    store_branch(6);
    describe("Eta", "");
    const BranchDescriptionTexts expected = BranchDescription;
    store_branch(6);
    loaded(6, 0);
    EXPECT_EQ(std::memcmp(&BranchDescription, &expected, sizeof expected), 0);
    reset_branch_description();
}

// Whether a cached branch's fluid names a gas family is known from its stored head: a load takes
// the family's value out of the head for every name form, a later store of another fluid under
// the same name is seen, and the answer moves with the branch when a copy level is renamed.
TEST_F(FilesTest, LoadsSeeTheGasFamilyOfTheStoredFluid) {
    auto store_with_fluid = [](int32_t n, int copy, const char* fluid, bool as_working_file) {
        make_current_branch({100});
        set_ext_file_name_part(&current_branch_head, 1, fluid);
        BranchFiles.FluidFamilyValue = 18.5;
        if (as_working_file) store_branch(n, copy);
        else cache_store_branch(working_file_name(n, copy), 0);
    };
    auto loads_family = [](int32_t n, int copy) {
        make_current_branch({});
        BranchFiles.FluidFamilyValue = -127.0;
        Network.CurrentElement = 0;
        load_branch(n, copy);
        const bool family = BranchFiles.FluidFamilyValue == 18.5;
        if (family) {
            EXPECT_EQ(get_param(&current_branch_head, 54), -127.0) << n;
        }
        return family;
    };
    const struct {
        const char* fluid;
        bool family;
    } kFluids[] = {
        {"NGAS.FAM", true},
        {"WATER.FLD", false},
        // Kept in the extended name, where only a ".FLD" name is read as the fluid.
        {"C:\\FLUIDS\\NATURALGAS\\NGAS.FAM", false},
        {"c:\\fluids\\naturalgas\\ngas.fam", false},
        {"C:\\FLUIDS\\GASES\\NGAS.FAM.FLD", true},
        {"c:\\fluids\\gases\\ngas.fam.fld", true},   // upper-cased when it is read
        {"C:\\FLUIDS\\WATERS\\WATER.FLD", false},
    };
    int32_t n = 20;
    for (const auto& f : kFluids)
        for (bool as_working_file : {true, false}) {
            store_with_fluid(++n, 0, f.fluid, as_working_file);
            EXPECT_EQ(loads_family(n, 0), f.family) << f.fluid << " " << as_working_file;
        }

    store_with_fluid(40, 0, "NGAS.FAM", true);
    store_with_fluid(40, 0, "WATER.FLD", true);
    EXPECT_FALSE(loads_family(40, 0));
    store_with_fluid(40, 0, "NGAS.FAM", true);
    EXPECT_TRUE(loads_family(40, 0));

    store_with_fluid(41, 0, "WATER.FLD", true);
    store_with_fluid(41, 1, "NGAS.FAM", true);
    rename_cached_copy(1, 0, 0);
    EXPECT_TRUE(loads_family(41, 0));
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
}

// A copy a load finds missing is made from the copy below, and the list it leaves current is
// stored into that copy next, as the solver does with its trial copies: whatever is changed in
// the list between (a value, a text, a component added or dropped, the head) is kept in the new
// copy and never reaches the copy below; nothing changed, the copy holds no records of its own.
TEST_F(FilesTest, ACopyMadeByALoadKeepsTheChangesStoredIntoIt) {
    auto load = [](int32_t n, int copy) {
        make_current_branch({});
        BranchFiles.FluidFamilyValue = -127.0;
        Network.CurrentElement = 0;
        load_branch(n, copy);
    };
    enum class Change { none, value, text, text_dropped, added, dropped, head };
    const Change kChanges[] = {Change::none,  Change::value,   Change::text, Change::text_dropped,
                               Change::added, Change::dropped, Change::head};
    const long balance = owned_text_balance();
    int32_t n = 30;
    for (Change change : kChanges) {
        ++n;
        make_current_branch({100, 200, 300});
        set_ext_file_name_part(&current_branch_head, 1, "NGAS.FAM");
        for (BRANCH* r : components()) r->owned_text_2 = duplicate_owned_text("units");
        BranchFiles.FluidFamilyValue = 18.5;
        store_branch(n, 0);
        load(n, 0);
        const std::vector<std::string> original = values_of_current();
        const int records = cache_record_count();

        load(n, 1);   // copy 1 is made from copy 0
        EXPECT_EQ(values_of_current(), original) << static_cast<int>(change);
        EXPECT_EQ(BranchFiles.FluidFamilyValue, 18.5) << static_cast<int>(change);
        std::vector<BRANCH*> list = components();
        switch (change) {
        case Change::none: break;
        case Change::value: list[1]->inlet_pressure = 21.0; break;
        case Change::text: list[2]->owned_text_2 = "psi"; break;
        case Change::text_dropped: list[0]->owned_text_2 = nullptr; break;
        case Change::added: {
            BRANCH* r = new BRANCH;
            init_record(r, 1);
            clear_branch_record(r);
            r->kind = 400;
            r->previous = list[0];
            r->next = list[1];
            list[0]->next = r;
            list[1]->previous = r;
            break;
        }
        case Change::dropped:
            list[0]->next = list[2];
            list[2]->previous = list[0];
            delete list[1];
            break;
        case Change::head: current_branch_head.inlet_pressure = 22.0; break;
        }
        const std::vector<std::string> changed = values_of_current();
        Network.CurrentElement = n;
        store_branch(n, 1);
        if (change == Change::none) EXPECT_EQ(cache_record_count(), records);

        load(n, 1);
        EXPECT_EQ(values_of_current(), changed) << static_cast<int>(change);
        EXPECT_EQ(BranchFiles.FluidFamilyValue, 18.5) << static_cast<int>(change);
        load(n, 0);
        EXPECT_EQ(values_of_current(), original) << static_cast<int>(change);
        EXPECT_EQ(BranchFiles.FluidFamilyValue, 18.5) << static_cast<int>(change);
    }
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    reset_branch_cache();
    EXPECT_EQ(owned_text_balance(), balance);
}

// The copies of a branch share the records that hold the same values. A change stored into one
// copy (the head, a component, a text, a shorter or longer list; over a record only it holds or
// one it shares) reaches no copy below it, a load gives back what was stored, and copies made
// from another hold no records of their own until they change.
TEST_F(FilesTest, CopiesShareUnchangedRecordsAndKeepTheirOwnChanges) {
    auto loaded = [&](int copy) {
        make_current_branch({});
        Network.CurrentElement = 0;
        load_branch(9, copy);
        return values_of_current();
    };
    const long balance = owned_text_balance();
    make_current_branch({100, 200, 300});
    for (BRANCH* r : components()) r->owned_text_2 = duplicate_owned_text("units");
    store_branch(9, 0);
    const std::vector<std::string> original = values_of_current();
    const int records = cache_record_count();
    EXPECT_EQ(records, 4);
    // Copy 1 stored from a load of copy 0, copy 2 made from copy 1 by a load that finds none.
    loaded(0);
    store_branch(9, 1);
    loaded(2);
    EXPECT_EQ(cache_record_count(), records);
    for (int copy : {0, 1, 2}) EXPECT_EQ(loaded(copy), original) << copy;

    // Each change is made in a list loaded from one copy and stored into another (or the same).
    const struct {
        int from, into;
        size_t record;   // 0 the head
        double pressure;
        const char* text;   // null: the text is dropped
        int grow;           // components added (above 0) or dropped (below 0) at the end
    } kChanges[] = {
        {0, 2, 1, 11.0, "units", 0},   // copy 2 shares what copies 0 and 1 hold
        {0, 2, 1, 11.0, "units", 0},   // what copy 2 holds already, not what the list came from
        {2, 2, 1, 12.0, "units", 0},   // the record copy 2 now holds alone
        {1, 2, 0, 13.0, "units", 0},   // the head
        {0, 1, 3, 14.0, "psi", 0},     // a text changed; copy 2 follows copy 1
        {2, 2, 2, 15.0, nullptr, 0},   // a text dropped
        {0, 2, 1, 16.0, "units", -1},  // a shorter list
        {2, 2, 2, 17.0, "units", 2},   // a longer one
        {0, 0, 2, 18.0, "units", 0},   // copy 0, and the copies above it with it
        {1, 0, 0, 19.0, "units", 0},   // the head into copy 0 and the copies above
        {2, 0, 3, 20.0, "psi", 1},     // a text and a longer list, the same
        {0, 1, 1, 21.0, nullptr, -1},  // a text dropped and a shorter list into copy 1 and copy 2
    };
    std::vector<std::vector<std::string>> expected(3, original);
    for (const auto& c : kChanges) {
        loaded(c.from);
        std::vector<BRANCH*> list = components();
        list.insert(list.begin(), &current_branch_head);
        list[c.record]->inlet_pressure = c.pressure;
        list[c.record]->owned_text_2 = c.text;
        if (c.grow < 0) {
            BRANCH* last = list.back();
            last->previous->next = &current_branch_head;
            current_branch_head.previous = last->previous;
            delete last;
        }
        for (int k = 0; k < c.grow; ++k) {
            BRANCH* r = new BRANCH;
            init_record(r, 1);
            clear_branch_record(r);
            r->kind = static_cast<int16_t>(900 + k);
            r->previous = current_branch_head.previous;
            r->next = &current_branch_head;
            current_branch_head.previous->next = r;
            current_branch_head.previous = r;
        }
        // Storing over a copy brings the copies above it up to date.
        for (size_t k = static_cast<size_t>(c.into); k < expected.size(); ++k) expected[k] = values_of_current();
        Network.CurrentElement = 9;
        store_branch(9, c.into);
        for (int copy : {0, 1, 2})
            EXPECT_EQ(loaded(copy), expected[static_cast<size_t>(copy)]) << c.from << ">" << c.into << " " << copy;
    }
    // A level moved onto another takes its place and leaves the others as they were.
    make_current_branch({500});
    store_branch(9, 2);
    expected[2] = values_of_current();
    rename_cached_copy(2, 0, 0);
    EXPECT_EQ(loaded(0), expected[2]);
    remove_branch_backups(1, 0);
    EXPECT_EQ(loaded(0), expected[2]);

    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    reset_branch_cache();
    EXPECT_EQ(owned_text_balance(), balance);
}

namespace {

// What the network's own working files hold, by (branch, copy), and their names' order, newest
// first: the rules of storing and of moving a copy level written out step by step.
struct WorkingFilesModel {
    std::map<std::pair<int, int>, double> held;
    std::vector<std::pair<int, int>> newest_first;

    bool holds(int n, int v) const { return held.count({n, v}) != 0; }
    void make_newest(int n, int v) {
        std::erase(newest_first, std::make_pair(n, v));
        newest_first.insert(newest_first.begin(), {n, v});
    }
    void drop(int n, int v) {
        held.erase({n, v});
        std::erase(newest_first, std::make_pair(n, v));
    }
    // Storing over a held copy brings the held copies above it up to date.
    void store(int n, int v, double mark) {
        const bool existed = holds(n, v);
        held[{n, v}] = mark;
        make_newest(n, v);
        for (int w = v + 1; existed && holds(n, w); ++w) {
            held[{n, w}] = mark;
            make_newest(n, w);
        }
    }
    // Each copy a, newest first, takes the place of copy b as storing it there would; returns what
    // the last one moved holds (the branch then current).
    double move_level(int a, int b) {
        std::vector<std::pair<int, int>> moving;
        for (const auto& k : newest_first)
            if (k.second == a) moving.push_back(k);
        double last = 0;
        for (const auto& [n, v] : moving) {
            const double mark = held[{n, v}];
            const bool existed = holds(n, b);
            held[{n, b}] = mark;
            make_newest(n, b);
            for (int w = b + 1; existed && holds(n, w); ++w) {
                if (w != a) held[{n, w}] = mark;
                make_newest(n, w);
            }
            drop(n, a);
            last = mark;
        }
        return last;
    }
};

void collect_name(const std::string& name, void* names) { static_cast<std::vector<std::string>*>(names)->push_back(name); }

}  // namespace

// The cache checked against the model of moving each branch in turn.
class CacheLevelTest : public FilesTest {
protected:
    // Branch n stored at copy v with the next mark, which is answered.
    static double store_marked(int n, int v, double& mark) {
        make_current_branch({100});
        mark_current(++mark);
        Network.CurrentElement = n;
        store_branch(n, v);
        return mark;
    }
    // The cache's names in the model's order, and every copy the model holds loaded with its mark.
    static void expect_cache_as_model(const WorkingFilesModel& model, const std::string& what) {
        std::vector<std::string> names, expected_names;
        for_each_cache_name(0, collect_name, &names);
        for (const auto& [n, v] : model.newest_first) expected_names.push_back(working_file_name(n, v));
        EXPECT_EQ(names, expected_names) << what;
        for (const auto& [k, held] : model.held) {
            make_current_branch({});
            Network.CurrentElement = 0;
            load_branch(k.first, k.second);
            EXPECT_EQ(current_mark(), held) << what << " " << k.first << "." << k.second;
        }
    }
};

// Moving a copy level onto another (the solver's step back to the trial below, and the end of
// each tee search) leaves every copy, the names' order and the current branch as moving its
// branches one by one newest first would: whichever level is larger, with the level below
// empty, with copies between or above that the stores bring up to date, and onto the network's
// own copy. A branch stored again after the move, and moved again, finds its places.
TEST_F(CacheLevelTest, CopyLevelMovesLeaveWhatMovingEachBranchInTurnLeaves) {
    struct Store {
        int n, v;
    };
    const struct {
        const char* what;
        std::vector<Store> stores;   // in this order, each marked by its place in the list
        int from, onto;
    } kCases[] = {
        {"larger level onto a smaller one", {{1, 2}, {7, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}, 3, 2},
        {"onto an empty level", {{1, 0}, {2, 3}, {1, 3}, {3, 3}}, 3, 2},
        {"smaller level onto a larger one", {{1, 2}, {2, 2}, {3, 2}, {6, 2}, {3, 3}, {2, 3}}, 3, 2},
        {"stamps interleaved", {{2, 3}, {1, 2}, {3, 3}, {6, 2}, {1, 3}, {4, 3}, {2, 3}}, 3, 2},
        {"a held copy above the moved one", {{1, 2}, {1, 4}, {1, 3}, {2, 3}, {3, 3}}, 3, 2},
        {"a copy above of a branch one level holds", {{1, 2}, {5, 4}, {1, 3}, {2, 3}, {3, 3}, {5, 3}}, 3, 2},
        {"levels between, one held", {{1, 2}, {1, 3}, {1, 5}, {2, 5}, {3, 5}}, 5, 2},
        {"levels between, none held", {{1, 2}, {1, 5}, {2, 5}, {3, 5}, {4, 5}}, 5, 2},
        {"a deep level onto the one below", {{1, 0}, {1, 328}, {2, 329}, {1, 329}, {3, 329}}, 329, 328},
        {"onto the network's own copy", {{1, 0}, {2, 0}, {3, 1}, {1, 1}, {4, 1}}, 1, 0},
        {"numbers far apart and either side of 256s",
         {{255, 2}, {256, 2}, {9999, 2}, {256, 3}, {255, 3}, {511, 3}, {512, 3}, {9999, 3}, {767, 3}}, 3, 2},
    };
    for (const auto& c : kCases) {
        reset_branch_cache();
        WorkingFilesModel model;
        double mark = 0;
        auto store = [&](int n, int v) { model.store(n, v, store_marked(n, v, mark)); };
        auto check = [&](const std::string& step) { expect_cache_as_model(model, c.what + step); };
        for (const Store& s : c.stores) store(s.n, s.v);
        make_current_branch({});
        rename_cached_copy(c.from, c.onto, 0);
        EXPECT_EQ(current_mark(), model.move_level(c.from, c.onto)) << c.what;
        check(": moved");

        store(9, c.from);
        store(1, c.from);
        make_current_branch({});
        rename_cached_copy(c.from, c.onto, 0);
        EXPECT_EQ(current_mark(), model.move_level(c.from, c.onto)) << c.what;
        remove_branch_backups(c.from, 0);
        check(": moved again");
    }
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    reset_branch_cache();
}

// Runs of stores, removals and level moves as the solver's nested tee searches make them: each
// search's level, grown by the searches inside it, moved onto the one below, some moved twice,
// with copies stored again and removed between the moves. After every step, and apart only at the
// end (a listing of the names brings every stamp up to date, which the steps between must not
// need), the names' order, what each copy holds and the current branch are those of moving the
// branches one by one.
TEST_F(CacheLevelTest, NestedLevelMovesKeepTheOrderOfMovingEachBranchInTurn) {
    struct Step {
        char op;   // 's' store branch n at copy v, 'r' remove it, 'm' move level n onto level v
        int n, v;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
    } kCases[] = {
        {"searches nested three deep, each ended onto the one below",
         {{'s', 1, 0}, {'s', 2, 0}, {'s', 3, 0}, {'s', 4, 0}, {'s', 2, 1}, {'s', 3, 1}, {'s', 1, 2}, {'s', 4, 2},
          {'s', 5, 2}, {'s', 2, 3}, {'s', 6, 3}, {'s', 7, 3}, {'s', 8, 3}, {'m', 3, 2}, {'m', 2, 1}, {'s', 1, 1},
          {'m', 1, 0}}},
        {"copies stored again inside a level already moved",
         {{'s', 1, 2}, {'s', 2, 2}, {'s', 3, 2}, {'s', 4, 2}, {'m', 2, 1}, {'s', 2, 1}, {'s', 4, 1}, {'s', 5, 2},
          {'m', 2, 1}, {'s', 3, 1}, {'m', 1, 0}}},
        {"removed copies leave the others' order",
         {{'s', 1, 0}, {'s', 2, 0}, {'s', 1, 1}, {'s', 2, 1}, {'s', 3, 1}, {'s', 4, 1}, {'s', 5, 1}, {'s', 6, 1},
          {'r', 3, 1}, {'r', 6, 1}, {'s', 2, 1}, {'r', 1, 1}, {'m', 1, 0}}},
        {"a removed copy's slot taken by one with a newer neighbour",
         {{'s', 1, 1}, {'s', 2, 1}, {'s', 3, 1}, {'s', 1, 1}, {'r', 2, 1}, {'s', 4, 1}, {'s', 5, 0}, {'m', 1, 0}}},
        {"a level with joined copies moved twice",
         {{'s', 1, 1}, {'s', 2, 1}, {'s', 3, 2}, {'s', 4, 2}, {'s', 5, 2}, {'s', 6, 2}, {'s', 7, 2}, {'m', 2, 1},
          {'s', 8, 2}, {'s', 1, 2}, {'m', 2, 1}, {'s', 9, 0}, {'m', 1, 0}, {'s', 3, 1}, {'m', 1, 0}}},
        {"copies stored again in a moved level among the stores of another",
         {{'s', 1, 2}, {'s', 2, 2}, {'s', 3, 2}, {'m', 2, 1}, {'s', 5, 3}, {'s', 2, 1}, {'s', 6, 3}}},
        {"a moved level moved onto in turn",
         {{'s', 1, 2}, {'s', 2, 2}, {'m', 2, 1}, {'s', 7, 0}, {'s', 3, 3}, {'s', 4, 3}, {'s', 5, 3}, {'m', 3, 1}}},
        {"levels moved up and back down",
         {{'s', 1, 0}, {'s', 1, 1}, {'s', 2, 1}, {'s', 3, 1}, {'m', 1, 3}, {'s', 4, 1}, {'s', 2, 3}, {'m', 3, 1},
          {'s', 5, 4}, {'s', 6, 4}, {'s', 7, 4}, {'m', 4, 1}, {'m', 1, 0}}},
    };
    for (const auto& c : kCases)
        for (const bool every_step : {true, false}) {
            reset_branch_cache();
            WorkingFilesModel model;
            double mark = 0;
            std::string step = every_step ? " every step" : " at the end";
            auto check = [&] { expect_cache_as_model(model, c.what + step); };
            for (const Step& s : c.steps) {
                if (every_step)
                    step = std::string(" after ") + s.op + " " + std::to_string(s.n) + " " + std::to_string(s.v);
                if (s.op == 's') {
                    model.store(s.n, s.v, store_marked(s.n, s.v, mark));
                } else if (s.op == 'r') {
                    EXPECT_EQ(remove_branch_file(working_file_name(s.n, s.v), 0), 1) << c.what << step;
                    model.drop(s.n, s.v);
                } else {
                    make_current_branch({});
                    rename_cached_copy(s.n, s.v, 0);
                    EXPECT_EQ(current_mark(), model.move_level(s.n, s.v)) << c.what << step;
                }
                if (every_step) check();
            }
            check();
        }
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    reset_branch_cache();
}

// Levels of hundreds of copies, as a long tee search grows them, that then shrink to a few by
// removals or give their places to small levels: a level gives back the room it no longer needs,
// its slots moved, and every copy, the names' order and the moves stay as moving each branch in
// turn leaves them, however the level shrinks and grows again.
TEST_F(CacheLevelTest, LevelsThatGrowLargeAndShrinkKeepEveryCopyInOrder) {
    struct Step {
        char op;   // 's' store branches first..last at copy v, 'r' remove them, 'm' move level first onto v
        int first, last, v;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
    } kCases[] = {
        {"a large level shrunk to a few by removals, then moved",
         {{'s', 1, 5, 0}, {'s', 1, 300, 2}, {'r', 10, 290, 2}, {'s', 3, 3, 2}, {'m', 2, 0, 0}}},
        {"a large level removed newest first and oldest first in turn",
         {{'s', 1, 200, 1}, {'r', 150, 200, 1}, {'r', 1, 60, 1}, {'s', 70, 75, 1}, {'r', 61, 120, 1}, {'m', 1, 0, 0}}},
        {"a large level moved onto a small one, whose place a small level takes and grows again",
         {{'s', 1, 3, 1}, {'s', 1, 250, 2}, {'m', 2, 1, 0}, {'s', 1, 4, 3}, {'s', 5, 180, 3}, {'m', 3, 1, 0},
          {'m', 1, 0, 0}}},
        {"a small level moved onto a large one that then shrinks",
         {{'s', 1, 220, 1}, {'s', 2, 4, 2}, {'m', 2, 1, 0}, {'r', 5, 219, 1}, {'s', 300, 305, 1}, {'m', 1, 0, 0}}},
        {"a large level emptied and its place taken again",
         {{'s', 1, 130, 4}, {'r', 1, 130, 4}, {'s', 7, 9, 5}, {'s', 1, 100, 4}, {'m', 5, 4, 0}, {'m', 4, 0, 0}}},
    };
    for (const auto& c : kCases) {
        reset_branch_cache();
        WorkingFilesModel model;
        double mark = 0;
        for (const Step& s : c.steps) {
            const std::string step = c.what + std::string(" after ") + s.op + " " + std::to_string(s.first) + " " +
                                     std::to_string(s.last) + " " + std::to_string(s.v);
            if (s.op == 's') {
                for (int n = s.first; n <= s.last; ++n) model.store(n, s.v, store_marked(n, s.v, mark));
            } else if (s.op == 'r') {
                for (int n = s.first; n <= s.last; ++n) {
                    EXPECT_EQ(remove_branch_file(working_file_name(n, s.v), 0), 1) << step;
                    model.drop(n, s.v);
                }
            } else {
                make_current_branch({});
                rename_cached_copy(s.first, s.v, 0);
                EXPECT_EQ(current_mark(), model.move_level(s.first, s.v)) << step;
            }
            expect_cache_as_model(model, step);
        }
    }
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    reset_branch_cache();
}

// A level's copies listed and moved newest first after the cache is indexed again (the working
// folder changed and changed back), and with named files of the same extension among a level
// moved there before, which move in the same turn.
TEST_F(CacheLevelTest, LevelOrderSurvivesReindexingAndTakesNamedFilesInTurn) {
    double mark = 0;
    auto store = [&](int n, int v) { store_marked(n, v, mark); };
    auto store_named = [&](const std::string& name) {
        make_current_branch({100});
        mark_current(++mark);
        cache_store_branch(name, 0);
    };
    auto names = [] {
        std::vector<std::string> out;
        for_each_cache_name(0, collect_name, &out);
        return out;
    };
    const std::string folder = BranchFiles.working_folder;

    // Level 1 is one moved there, its order turned round, and a copy stored again.
    reset_branch_cache();
    store(1, 2);   // mark 1
    store(2, 2);   // mark 2
    store(3, 2);   // mark 3
    make_current_branch({});
    rename_cached_copy(2, 1, 0);   // 1.001 newest, 2.001, 3.001
    store(2, 1);                   // 4: 2.001 newest
    // Not listed before the folder changes: a listing would bring the stamps up to date first.
    const std::vector<std::string> before = {working_file_name(2, 1), working_file_name(1, 1), working_file_name(3, 1)};
    BranchFiles.working_folder = folder + "\\OTHER";
    EXPECT_EQ(names(), before) << "named by the old folder";
    BranchFiles.working_folder = folder;
    EXPECT_EQ(names(), before) << "slots again";
    make_current_branch({});
    rename_cached_copy(1, 0, 0);
    EXPECT_EQ(current_mark(), 3) << "the oldest copy is moved last";
    EXPECT_EQ(names(),
              (std::vector<std::string>{working_file_name(3, 0), working_file_name(1, 0), working_file_name(2, 0)}));

    // With named files.
    reset_branch_cache();
    mark = 0;
    const std::string a = folder + "\\A.001", b = folder + "\\B.001";
    store(1, 2);   // mark 1
    store(2, 2);   // mark 2
    make_current_branch({});
    rename_cached_copy(2, 1, 0);   // 1.001 newest, 2.001
    store_named(a);   // mark 3
    store(3, 1);   // mark 4
    store_named(b);   // mark 5
    store(4, 2);   // 6: another level, not moved
    make_current_branch({});
    rename_cached_copy(1, 0, 0);
    EXPECT_EQ(current_mark(), 2);
    const std::vector<std::pair<std::string, double>> moved = {
        {working_file_name(2, 0), 2}, {working_file_name(1, 0), 1}, {folder + "\\A.000", 3},
        {working_file_name(3, 0), 4}, {folder + "\\B.000", 5},
    };
    std::vector<std::string> expected;
    for (const auto& m : moved) expected.push_back(m.first);
    expected.push_back(working_file_name(4, 2));
    EXPECT_EQ(names(), expected);
    for (const auto& [name, held] : moved) {
        cache_load_branch(0, name, 0);
        EXPECT_EQ(current_mark(), held) << name;
    }
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    reset_branch_cache();
}
