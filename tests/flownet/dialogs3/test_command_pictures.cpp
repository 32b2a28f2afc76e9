// The hardware dialog and the pressure rating dialog as the user sees them: pictures kept for
// looking at, with probes of what the commands change on them.
#include "commands_fixture.h"

#include "shell/current_component.h"

#include "platform/bitmap.h"

#include <filesystem>

namespace {

using namespace input_command;

// Creates the folder on each call, so a caller can hand the result straight to grab_to_png.
// Nothing here removes the pictures, and a later run writes to the same names.
std::string picture_path(const char* name) {
    const std::string folder = std::string(PVN_BINARY_DIR) + "/pictures";
    std::filesystem::create_directories(folder);
    return folder + "/" + name;
}

TEST_F(CommandsTest, TheHardwareDialogListsTheComponentsWithItsCommands) {
    // SetUp has just reset these seams, so the keyword function is hooked up before the dialog
    // fills its rows. Kinds 100, 200 and 800 are to read PIPE, VALVE and ELBOW.
    component_selection_seams().component_keyword = [](const BRANCH* r) { return component_keyword(r); };
    add(100, 100);
    BRANCH* valve = add(200, 21);
    set_param_text(valve, 106, "Globe valve");
    add(800, 1);
    const std::string before = picture_path("hardware_dialog.png");
    const std::string after = picture_path("hardware_dialog_after_delete.png");
    std::vector<std::string> rows;
    // Each flag starts at the opposite of what is expected, so a step that never runs fails the
    // test.
    bool paste_before = true, paste_after = false, edit_without_row = true;
    open_hardware([&](plat::Dialog& d) {
        plat::Control& list = d.control(kHardwareList);
        for (int i = 0; i < list.item_count(); ++i) rows.push_back(list.item_text(i));
        // Read before a row is chosen, since Edit is to be grey only while nothing is highlighted.
        edit_without_row = d.control(kEdit).is_enabled();
        list.choose_item(1);
        paste_before = d.control(kPaste).is_enabled();
        // A failed ASSERT here leaves the lambda only; the expectations after the dialog still
        // run.
        ASSERT_TRUE(d.grab_to_png(before));
        d.press(kDelete);
        paste_after = d.control(kPaste).is_enabled();
        ASSERT_TRUE(d.grab_to_png(after));
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"PIPE", "VALVE", "ELBOW"}));
    EXPECT_FALSE(edit_without_row);
    EXPECT_FALSE(paste_before);
    EXPECT_TRUE(paste_after);

    plat::Bitmap picture;
    ASSERT_TRUE(picture.load(before));
    // Probes one point near the edge of the picture taken before Delete.
    const plat::Color c = picture.pixel(4, picture.height() - 6);
    EXPECT_EQ(plat::red_of(c), 170);
    EXPECT_EQ(plat::green_of(c), 194);
    EXPECT_EQ(plat::blue_of(c), 221);
}

TEST_F(CommandsTest, TheRatingDialogShowsItsLabelsAndButtons) {
    give(11, 2.067);
    give(67, 0.154);
    give(66, 2.375);
    give(136, 300.0);
    std::vector<std::string> labels;
    // Sending the rating command opens dialog 42 inside this step, so both scripts must be queued
    // before dialog 17 runs.
    script->add(17, [](plat::Dialog& d) { d.send_command(kRating); });
    script->add(42, [&](plat::Dialog& d) {
        // The record changes while the dialog is already open, so ShowValues has to bring the new
        // value to the labels: 2150.0 appears as "2,150".
        set_param(rec(), 22, 2150.0);
        innermost_dialog()->ShowValues();
        ASSERT_TRUE(d.grab_to_png(picture_path("rating_dialog.png")));
        labels = {d.item_text(kPrintRating), d.item_text(kClearRating), d.item_text(4011)};
    });
    run_input_dialog(nullptr, 17, kPipeDialog, {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69});
    // Stops before the indexing below if the rating dialog never opened and the list stayed empty.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0], "&Print");
    EXPECT_EQ(labels[1], "&Clear");
    EXPECT_NE(labels[2].find("2,150"), std::string::npos) << labels[2];
}

}  // namespace

namespace {

TEST_F(CommandsTest, ThePreferencesShowTheirSettingsFileButtons) {
    std::vector<std::string> texts;
    bool print_now_enabled = true;
    script->add(122, [&](plat::Dialog& d) {
        ASSERT_TRUE(d.grab_to_png(picture_path("preferences_dialog.png")));
        for (int id : {input_command::kLoadSettings, input_command::kSaveSettings, input_command::kSaveStartup,
                       input_command::kSaveMyStartup})
            texts.push_back(d.item_text(id));
        print_now_enabled = d.control(input_command::kPrintStoredReports).is_enabled();
    });
    run_input_dialog(nullptr, 122, kPreferencesDialog, {201, 209, 210, 205, 213, 203, 206, 207, 208, 160});
    EXPECT_EQ(texts, (std::vector<std::string>{"&Load", "&Save", "S&tartup", "&My Startup"}));
    EXPECT_FALSE(print_now_enabled);   // no stored printouts
}

TEST_F(CommandsTest, ThePipeDiameterSizingShowsItsResultButtons) {
    // Parameter 13 is set before the dialog opens and is the first in the list handed to it.
    give(13, 250130.0);
    script->add(36, [&](plat::Dialog& d) { ASSERT_TRUE(d.grab_to_png(picture_path("diameter_dialog.png"))); });
    run_input_dialog(nullptr, 36, kDiameterSizingDialog, {13, 14, 15, 92, 91, 38, 39, 40, 119, 118, 139, 140});
}

}  // namespace
