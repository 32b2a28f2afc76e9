// The fluid list and the fluid dialog: categories by class, the choice into the current branch,
// the refused edit of a family, and the lists after the data utility saved a new fluid.
#include "catalogue_fixture.h"

#include "dialogs/fluid_dialog.h"
#include "model/ext_file_name.h"
#include "model/params.h"

#include "platform/bitmap.h"

using FluidDialogTest = CatalogueTest;

namespace {
// A fluid file as the data utility saves one: a shipped file with its class and name replaced.
void write_fluid(const fs::path& root, const std::string& name, const std::string& fluid_class,
                 const std::string& fluid_name) {
    std::ifstream in(root / "FLUIDS" / "AIR.FLD", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 96u);
    for (size_t i = 0; i < 35; ++i) {
        bytes[24 + i] = i < fluid_class.size() ? fluid_class[i] : ' ';
        bytes[60 + i] = i < fluid_name.size() ? fluid_name[i] : ' ';
    }
    std::ofstream(root / "FLUIDS" / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int category_of(const std::string& name) {
    for (size_t c = 0; c < FluidList.categories.size(); ++c)
        if (FluidList.categories[c].name == name) return static_cast<int>(c);
    return -1;
}

void choose(plat::Dialog& d, int list, const std::string& text) {
    const int i = d.control(list).find_item_exact(text);
    ASSERT_GE(i, 0) << text;
    d.control(list).choose_item(i);
}
}  // namespace

TEST_F(FluidDialogTest, TheListGroupsFilesByTheirExactClass) {
    write_fluid(root, "AAA.FLD", "Test Liquids", "One");
    write_fluid(root, "BBB.FLD", "Test Liquids", "Two");
    write_fluid(root, "CCC.FLD", "TEST LIQUIDS", "Three");
    fs::copy(root / "FLUIDS" / "COMPRESS.FAM", root / "FLUIDS" / "ZGAS.FAM");
    list_fluid_files();
    const int same = category_of("Test Liquids");
    ASSERT_GE(same, 0);
    EXPECT_EQ(FluidList.categories[same].file_count, 2);
    EXPECT_GE(category_of("TEST LIQUIDS"), 0);
    bool family_listed = false;
    for (const auto& f : FluidList.files) {
        EXPECT_NE(f.name, "COMPRESS.FAM");
        if (f.name == "ZGAS.FAM") family_listed = true;
    }
    EXPECT_TRUE(family_listed);
    // The family is listed under the class of its first member.
    std::ifstream member(root / "FLUIDS" / "ZCHART.F01", std::ios::binary);
    char head[96] = {};
    member.read(head, sizeof head);
    std::string member_class(head + 24, 35);
    member_class.erase(member_class.find_last_not_of(' ') + 1);
    std::string family_class, family_name;
    read_fluid_names("ZGAS.FAM", family_class, family_name);
    EXPECT_FALSE(family_class.empty());
    EXPECT_EQ(family_class, member_class);
}

TEST_F(FluidDialogTest, AnEmptyFolderKeepsThePreviousList) {
    const size_t files = FluidList.files.size();
    ASSERT_GT(files, 0u);
    for (const auto& f : fs::directory_iterator(root / "FLUIDS"))
        if (f.path().filename() != "COMPRESS.FAM") fs::remove(f.path());
    list_fluid_files();
    EXPECT_EQ(FluidList.files.size(), files);
}

TEST_F(FluidDialogTest, ALongFileNameGoesIntoTheExtendedName) {
    write_fluid(root, "LONGFLUIDNAME.FLD", "Test Liquids", "Long Named");
    list_fluid_files();
    std::string caption;
    script->add(kFluidCategoriesResource, [](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Fluid Categories");
        choose(d, 102, "Test Liquids");
        d.press(plat::IDOK);
    });
    script->add(kFluidsResource, [&](plat::Dialog& d) {
        caption = d.text();
        choose(d, 101, "Long Named");
        d.press(plat::IDOK);
    });
    EXPECT_TRUE(run_fluid_dialog(nullptr));
    EXPECT_EQ(caption, "Test Liquids");
    EXPECT_STREQ(current_record.fluid_file, "::");
    EXPECT_STREQ(get_ext_file_name_part(&current_record, 1), "LONGFLUIDNAME.FLD");
    EXPECT_EQ(current_record.status[115], kStatusGiven);
    ASSERT_EQ(script->log().size(), 2u);
}

TEST_F(FluidDialogTest, CancelInTheFluidsReturnsToTheCategories) {
    script->add(kFluidCategoriesResource, [](plat::Dialog& d) {
        d.press(plat::IDOK);
        EXPECT_TRUE(d.is_open());
        d.press(plat::IDCANCEL);
    });
    script->add(kFluidsResource, [](plat::Dialog& d) { d.press(plat::IDCANCEL); });
    EXPECT_FALSE(run_fluid_dialog(nullptr));
    EXPECT_STREQ(get_ext_file_name_part(&current_record, 1), "");
}

TEST_F(FluidDialogTest, EditingAFamilyIsRefused) {
    fs::copy(root / "FLUIDS" / "COMPRESS.FAM", root / "FLUIDS" / "ZGAS.FAM");
    list_fluid_files();
    std::string family_class, family_name;
    read_fluid_names("ZGAS.FAM", family_class, family_name);
    int runs = 0;
    catalogue_seams().run_data_utility = [&](const std::string&, const std::string&) { ++runs; };
    script->add(kFluidCategoriesResource, [&](plat::Dialog& d) {
        choose(d, 102, family_class);
        d.press(plat::IDOK);
        d.press(plat::IDCANCEL);
    });
    script->add(kFluidsResource, [&](plat::Dialog& d) {
        choose(d, 101, family_name);
        d.press(7017);
        d.press(plat::IDCANCEL);
    });
    run_fluid_dialog(nullptr);
    const auto errors = boxes->with_caption("Error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "This is a special fluid that cannot be edited using PV Utilities.");
    EXPECT_TRUE(errors[0].style & plat::MB_ICONSTOP);
    EXPECT_EQ(runs, 0);
}

TEST_F(FluidDialogTest, ANewFluidOfANewClassShowsWithTheOldSelectionKept) {
    std::vector<std::string> calls;
    catalogue_seams().run_data_utility = [&](const std::string& verb, const std::string& item) {
        calls.push_back(verb + " " + item);
        write_fluid(root, "NEWFL.FLD", "Brand New Class", "Newest");
        touch_marker('F');
    };
    std::vector<std::string> categories_after;
    std::string category_selected, fluid_selected;
    script->add(kFluidCategoriesResource, [&](plat::Dialog& d) {
        choose(d, 102, "Gases");
        d.press(plat::IDOK);
        const plat::Control& list = d.control(102);
        for (int i = 0; i < list.item_count(); ++i) categories_after.push_back(list.item_text(i));
        category_selected = list.item_text(list.selection());
        d.press(plat::IDCANCEL);
    });
    script->add(kFluidsResource, [&](plat::Dialog& d) {
        choose(d, 101, "Nitrogen");
        d.press(7016);
        fluid_selected = d.control(101).item_text(d.control(101).selection());
        d.press(plat::IDCANCEL);
    });
    run_fluid_dialog(nullptr);
    ASSERT_EQ(calls, std::vector<std::string>{"create F"});
    EXPECT_NE(std::find(categories_after.begin(), categories_after.end(), "Brand New Class"), categories_after.end());
    EXPECT_EQ(category_selected, "Gases");
    EXPECT_EQ(fluid_selected, "Nitrogen");
}

TEST_F(FluidDialogTest, TheFluidsStepAsTheUserSeesIt) {
    const std::string png = std::string(PVN_BINARY_DIR) + "/pictures/fluid_dialog.png";
    fs::create_directories(std::string(PVN_BINARY_DIR) + "/pictures");
    int items = 0;
    script->add(kFluidCategoriesResource, [](plat::Dialog& d) {
        choose(d, 102, "Gases");
        d.press(plat::IDOK);
        d.press(plat::IDCANCEL);
    });
    script->add(kFluidsResource, [&](plat::Dialog& d) {
        items = d.control(101).item_count();
        ASSERT_TRUE(d.grab_to_png(png));
        d.press(plat::IDCANCEL);
    });
    run_fluid_dialog(nullptr);
    EXPECT_GE(items, 3);
    plat::Bitmap picture;
    ASSERT_TRUE(picture.load(png));
    EXPECT_GT(picture.width(), 200);
}
