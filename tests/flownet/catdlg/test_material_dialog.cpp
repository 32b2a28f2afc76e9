// The material dialog: the choice into parameter 107, the refused long file name, and the lists
// after the data utility saved a material under a new title.
#include "catalogue_fixture.h"

#include "dialogs/material_dialog.h"
#include "model/params.h"

using MaterialDialogTest = CatalogueTest;

namespace {
// Picks an entry by its full text. A missing text fails the assertion, which leaves only this
// helper: the calling script carries on with its next step.
void choose(plat::Dialog& d, int list, const std::string& text) {
    const int i = d.control(list).find_item_exact(text);
    ASSERT_GE(i, 0) << text;
    d.control(list).choose_item(i);
}

struct Names {
    std::string title, material;
};
// Takes both names from the file itself, so the tests need not repeat the texts of the shipped
// materials.
Names names_of(const std::string& file) {
    Names n;
    read_material_names(file, n.title, n.material);
    return n;
}
}  // namespace

TEST_F(MaterialDialogTest, TheChosenMaterialGoesInto107AsGiven) {
    const Names ss = names_of("SS304.MAT");
    int stores = 0, loads = 0;
    catalogue_seams().store_branch = [&] { ++stores; };
    catalogue_seams().load_branch = [&] { ++loads; };
    std::string caption;
    // Both scripts are queued before the run, since run_material_dialog returns only when the
    // dialogs are done. OK here leads on to the list of materials under the chosen title.
    script->add(kMaterialSpecsResource, [&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Material Specifications");
        choose(d, 102, ss.title);
        d.press(plat::IDOK);
    });
    const std::string png = std::string(PVN_BINARY_DIR) + "/pictures/material_dialog.png";
    fs::create_directories(std::string(PVN_BINARY_DIR) + "/pictures");
    script->add(kMaterialsResource, [&](plat::Dialog& d) {
        caption = d.text();
        choose(d, 101, ss.material);
        EXPECT_TRUE(d.grab_to_png(png));
        d.press(plat::IDOK);
    });
    EXPECT_TRUE(run_material_dialog(nullptr));
    // The caption holds at most 40 characters of the title; substr gives a shorter title whole.
    EXPECT_EQ(caption, ss.title.substr(0, 40));
    EXPECT_STREQ(get_param_text(&current_record, 107), "SS304.MAT");
    EXPECT_EQ(current_record.status[107], kStatusGiven);
    // One choice marks two parameters as given: 107, which holds the file name, and 21 with it.
    EXPECT_EQ(current_record.status[21], kStatusGiven);
    EXPECT_EQ(CurrentMaterial.file_name, "SS304.MAT");
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(loads, 1);
}

TEST_F(MaterialDialogTest, ANameLongerThanTheRecordHoldsIsListedButRefused) {
    const std::string long_name = "A_VERY_LONG_MATERIAL_FILE_NAME.MAT";   // 34 characters
    add_material(root, long_name, "Long Names");
    // Rebuilds the lists directly, without a marker, so the new title is there before the dialog
    // opens.
    list_materials();
    const Names n = names_of(long_name);
    bool stayed_open = false;
    script->add(kMaterialSpecsResource, [&](plat::Dialog& d) {
        choose(d, 102, "Long Names");
        d.press(plat::IDOK);
        // The inner dialog was cancelled, so this one is still open and needs its own Cancel to
        // let the run end.
        d.press(plat::IDCANCEL);
    });
    script->add(kMaterialsResource, [&](plat::Dialog& d) {
        choose(d, 101, n.material);
        d.press(plat::IDOK);
        // Sampled between OK and Cancel, the only moment that tells a refused choice from an
        // accepted one.
        stayed_open = d.is_open();
        d.press(plat::IDCANCEL);
    });
    EXPECT_FALSE(run_material_dialog(nullptr));
    EXPECT_TRUE(stayed_open);
    const auto errors = boxes->with_caption("Error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find(long_name), std::string::npos) << errors[0].text;
    EXPECT_STREQ(get_param_text(&current_record, 107), "");
}

TEST_F(MaterialDialogTest, ANewTitleShowsAndTheOldSelectionStays) {
    const Names ss = names_of("SS304.MAT");
    // Takes the place of the data utility and leaves what a save leaves: the new file and a
    // touched marker. Without the touch the lists would have no sign that they are out of date.
    catalogue_seams().run_data_utility = [&](const std::string& verb, const std::string& item) {
        EXPECT_EQ(verb + " " + item, "create M");
        add_material(root, "NEWMAT.MAT", "A New Title");
        touch_marker('M');
    };
    std::string selected;
    bool listed = false;
    script->add(kMaterialSpecsResource, [&](plat::Dialog& d) {
        choose(d, 102, ss.title);
        d.press(7028);
        listed = d.control(102).find_item_exact("A New Title") >= 0;
        // The selection is compared by text rather than by index, because a title added ahead of
        // it would shift its position.
        selected = d.control(102).item_text(d.control(102).selection());
        d.press(plat::IDCANCEL);
    });
    run_material_dialog(nullptr);
    EXPECT_TRUE(listed);
    EXPECT_EQ(selected, ss.title);
}
