// The cache found by branch number and copy: what it answers must be what the same steps by name
// answer. Moving a copy level in place against loading each copy, storing it under its new name
// and removing the old one; a working folder changed with entries in the cache; stores of an
// unchanged branch.
#include "files_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The fixture's helpers, for the free functions below.
struct Files : FilesTest {
    using FilesTest::components;
    using FilesTest::make_current_branch;
};

void mark_current(double v) { current_branch_head.inlet_temperature = v; }
double current_mark() { return current_branch_head.inlet_temperature; }

// Every entry of key 0, newest first, with the mark and component count its list carries; then
// the current branch's.
std::string cache_picture() {
    std::vector<std::string> names;
    for_each_cache_name(0, [](const std::string& n, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(n); },
                        &names);
    std::string out;
    const int32_t kept = Network.CurrentElement;
    for (const std::string& n : names) {
        cache_load_branch(0, n, 0);
        out += n + " " + std::to_string(current_mark()) + " " + std::to_string(Files::components().size()) + "\n";
    }
    Network.CurrentElement = kept;
    return out;
}

// Branches 1-4 at copies base to base + 2 (branch 3 without the third, branch 4 only at the
// second), each copy marked apart.
void fill(int base = 0) {
    for (int n = 1; n <= 4; ++n)
        for (int c = 0; c <= 2; ++c) {
            if ((n == 3 && c == 2) || (n == 4 && c != 1)) continue;
            Files::make_current_branch(std::vector<int16_t>(static_cast<size_t>(n), 100));
            mark_current(n * 10 + c);
            Network.CurrentElement = 0;
            store_branch(n, base + c);
        }
}

// The steps rename_cached_copy stands for, by name.
void rename_by_names(int from, int to) {
    char a[16], b[16];
    std::snprintf(a, sizeof a, ".%03d", from);
    std::snprintf(b, sizeof b, ".%03d", to);
    std::vector<std::string> names;
    for_each_cache_name(0, [](const std::string& n, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(n); },
                        &names);
    const size_t suffix = std::strlen(a);
    for (const std::string& old_name : names) {
        if (old_name.size() < suffix || old_name.compare(old_name.size() - suffix, suffix, a) != 0) continue;
        cache_load_branch(0, old_name, 0);
        cache_branch_file(old_name.substr(0, old_name.size() - suffix) + b, 0, 0);
        remove_branch_file(old_name, 0);
    }
}

}  // namespace

TEST_F(FilesTest, MovingACopyLevelInPlaceEqualsLoadingStoringAndRemovingEachCopy) {
    // The filled copies from a base, and a move of one level onto another. The trial copies of a
    // network of more than a thousand junctions nest past the three digits of an extension.
    const int moves[][3] = {{0, 2, 1},       {0, 1, 0},       {0, 0, 1},       {0, 1, 1},
                            {0, 2, 5},       {998, 1000, 999}, {998, 999, 1000}, {999, 1001, 1000},
                            {999, 1000, 999}, {1000, 1002, 1005}};
    for (const auto& m : moves) {
        SCOPED_TRACE("copies from " + std::to_string(m[0]) + ", " + std::to_string(m[1]) + " to " + std::to_string(m[2]));
        reset_branch_cache();
        fill(m[0]);
        rename_cached_copy(m[1], m[2], 0);
        const double current_in_place = current_mark();
        const size_t components_in_place = components().size();
        const std::string in_place = cache_picture();
        EXPECT_GE(std::count(in_place.begin(), in_place.end(), '\n'), 5) << in_place;

        reset_branch_cache();
        fill(m[0]);
        rename_by_names(m[1], m[2]);
        EXPECT_EQ(current_mark(), current_in_place);
        EXPECT_EQ(components().size(), components_in_place);
        EXPECT_EQ(cache_picture(), in_place);
    }
}

TEST_F(FilesTest, EntriesKeepTheirNamesWhenTheWorkingFolderChanges) {
    make_current_branch({100});
    mark_current(7);
    store_branch(7);
    const std::string old_name = working_file_name(7);
    BranchFiles.working_folder = "C:\\OTHER";
    // The entry is found by the name it was stored under, not under the new folder's name.
    EXPECT_FALSE(working_file_exists(7));
    EXPECT_TRUE(cache_has_name_with_key(old_name, 0));
    make_current_branch({100, 100});
    mark_current(8);
    store_branch(7);
    EXPECT_TRUE(working_file_exists(7));
    EXPECT_EQ(cache_entry_count(0), 2);
    cache_load_branch(0, old_name, 0);
    EXPECT_EQ(current_mark(), 7);
    // A name of the new form stored by name is the same entry as the slot.
    cache_store_branch(working_file_name(7), 0);
    EXPECT_EQ(cache_entry_count(0), 2);
    Network.CurrentElement = 0;
    load_branch(7);
    EXPECT_EQ(current_mark(), 7);
}

TEST_F(FilesTest, ACopyPastThreeDigitsIsTheEntryOfItsName) {
    const int copies[] = {999, 1000, 12345};
    for (int copy : copies) {
        SCOPED_TRACE(copy);
        reset_branch_cache();
        make_current_branch({100});
        mark_current(copy);
        Network.CurrentElement = 0;
        store_branch(7, copy);
        EXPECT_TRUE(cache_has_name_with_key(working_file_name(7, copy), 0));
        EXPECT_TRUE(working_file_exists(7, copy));
        // Stored by its name, it is the same entry.
        make_current_branch({100, 100});
        mark_current(copy + 1);
        cache_store_branch(working_file_name(7, copy), 0);
        EXPECT_EQ(cache_entry_count(0), 1);
        Network.CurrentElement = 0;
        load_branch(7, copy);
        EXPECT_EQ(current_mark(), copy + 1);
        EXPECT_EQ(components().size(), 2u);
    }
    // A name with a leading zero past three digits is a file of its own, not copy 100.
    reset_branch_cache();
    make_current_branch({100});
    mark_current(1);
    Network.CurrentElement = 0;
    store_branch(7, 100);
    const std::string name = working_file_name(7, 100);
    const std::string padded = name.substr(0, name.size() - 3) + "0100";
    make_current_branch({100});
    mark_current(2);
    cache_store_branch(padded, 0);
    EXPECT_EQ(cache_entry_count(0), 2);
    Network.CurrentElement = 0;
    load_branch(7, 100);
    EXPECT_EQ(current_mark(), 1);
}

TEST_F(FilesTest, ALoadGivesBackTheStoredValuesWhateverTheListDidSince) {
    // What the list does to its second component between the store and the load.
    struct Case {
        const char* what;
        void (*change)(BRANCH* r);
    };
    const Case cases[] = {
        {"nothing", [](BRANCH*) {}},
        {"a value", [](BRANCH* r) { r->inlet_pressure = 55.0; }},
        {"a status byte", [](BRANCH* r) { r->status[149] = kStatusGiven; }},
        {"a text", [](BRANCH* r) { r->owned_text_3 = "changed"; }},
        {"the last value byte", [](BRANCH* r) { r->symbol_values[3] = 1.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_branch_cache();
        make_current_branch({100, 200, 300});
        components()[1]->inlet_pressure = 20.0;
        components()[1]->owned_text_3 = "kept";
        components()[1]->status[149] = kStatusComputed;
        components()[1]->symbol_values[3] = 2.0;
        Network.CurrentElement = 0;
        store_branch(3, 0);
        store_branch(3, 1);
        c.change(components()[1]);
        // Loaded from the copy it was stored as, and from the other copy that shares its records.
        for (int copy : {0, 1}) {
            Network.CurrentElement = 0;
            load_branch(3, copy);
            ASSERT_EQ(components().size(), 3u);
            EXPECT_EQ(components()[1]->inlet_pressure, 20.0);
            EXPECT_EQ(components()[1]->status[149], kStatusComputed);
            EXPECT_STREQ(components()[1]->owned_text_3.get(), "kept");
            EXPECT_EQ(components()[1]->symbol_values[3], 2.0);
            c.change(components()[1]);
        }
    }
}

TEST_F(FilesTest, StoringAnUnchangedBranchKeepsItAsItWas) {
    make_current_branch({100, 200, 300});
    mark_current(3);
    store_branch(3);
    store_branch(3);
    make_current_branch({100});
    Network.CurrentElement = 0;
    load_branch(3);
    EXPECT_EQ(current_mark(), 3);
    EXPECT_EQ(components().size(), 3u);
    // A changed component and a shorter list are stored over the kept records.
    components()[1]->inlet_pressure = 55.0;
    BRANCH* last = components()[2];
    components()[1]->next = &current_branch_head;
    current_branch_head.previous = components()[1];
    delete last;
    store_branch(3);
    make_current_branch({100});
    Network.CurrentElement = 0;
    load_branch(3);
    ASSERT_EQ(components().size(), 2u);
    EXPECT_EQ(components()[1]->inlet_pressure, 55.0);
}
