// The data dialogs as the user sees them: a picture of the pipe dialog with its values, kept for
// looking at, and probes of its background and its buttons.
#include "dialogs_fixture.h"

#include "dialogs/status_dialog.h"
#include "platform/bitmap.h"

#include <filesystem>

using DialogPictureTest = DialogTest;

TEST_F(DialogPictureTest, ThePipeDialogShowsEveryLabelAndValue) {
    current_record.kind = 100;
    give(11, 4.026);
    give(80, 1234.5);
    give(85, 0.00015);
    give(46, 12.0);
    set_param_text(rec(), 88, "4");
    set_param_text(rec(), 89, "40");
    const std::string png = std::string(PVN_BINARY_DIR) + "/pictures/pipe_dialog.png";
    std::filesystem::create_directories(std::string(PVN_BINARY_DIR) + "/pictures");
    std::vector<std::string> texts;
    plat::Rect value_rect, unit_rect;
    // The step is queued first and does its work while run_input_dialog has the dialog open. Texts
    // and rectangles go into locals of the test, because the checks come after the run, when the
    // dialog has been cancelled.
    script->add(17, [&](plat::Dialog& d) {
        ASSERT_TRUE(d.grab_to_png(png));
        // Value buttons number from 4001 and unit buttons from 5001, in the order of the id list
        // given to run_input_dialog. Id 11 is fifth there, hence 4005 and 5005; id 80 is seventh,
        // hence 4007 and 5007. An id inserted ahead of them shifts these numbers.
        texts = {d.item_text(4005), d.item_text(5005), d.item_text(4007), d.item_text(5007)};
        value_rect = d.control(4007).rect();
        unit_rect = d.control(5007).rect();
        d.press(plat::IDCANCEL);
    });
    run_input_dialog(nullptr, 17, kPipeDialog, {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69});
    EXPECT_NE(texts[0].find("4.026"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], "in");
    EXPECT_NE(texts[2].find("1,234.5"), std::string::npos) << texts[2];
    EXPECT_EQ(texts[3], "ft");
    // The unit button stands right of its value button, on the same line.
    EXPECT_LT(value_rect.right, unit_rect.left);
    EXPECT_EQ(value_rect.top, unit_rect.top);

    plat::Bitmap picture;
    // The probe reads the saved file back, so it covers the picture as written to disk.
    ASSERT_TRUE(picture.load(png));
    // The dialog colour fills the space between the groups.
    const plat::Color c = picture.pixel(4, picture.height() - 6);
    EXPECT_EQ(plat::red_of(c), 170);
    EXPECT_EQ(plat::green_of(c), 194);
    EXPECT_EQ(plat::blue_of(c), 221);
}

TEST_F(DialogPictureTest, ADialogWiderThanTheNetworkWindowIsShrunkToIt) {
    plat::Dialog network(48, nullptr);   // a window narrower than the pipe dialog
    dialog_seams().network_window = [&]() -> plat::Window* { return &network; };
    current_record.kind = 100;
    int full_width = 0, scaled_width = 0;
    script->add(17, [&](plat::Dialog& d) {
        scaled_width = d.control(4007).rect().width();
        d.press(plat::IDCANCEL);
    });
    run_input_dialog(nullptr, 17, kPipeDialog, {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69});
    // Copied now because the scale is put back to 1200 before the second run, while the checks
    // below still need the reduced value.
    const int scale = DialogScale;
    // Without a network window to fit, the second run gives the unshrunk width to compare with.
    dialog_seams().network_window = []() -> plat::Window* { return nullptr; };
    DialogScale = 1200;
    script->add(17, [&](plat::Dialog& d) {
        full_width = d.control(4007).rect().width();
        d.press(plat::IDCANCEL);
    });
    run_input_dialog(nullptr, 17, kPipeDialog, {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69});
    // Without this check a dialog that was not shrunk would pass the next one, as both widths
    // would be equal.
    EXPECT_LT(scale, 1200);
    // Multiplying before dividing matters in integers: a width of 101 at scale 900 gives 90900 /
    // 1200 = 75, the fraction dropped, whereas 900 / 1200 taken first would give 0.
    EXPECT_EQ(scaled_width, full_width * scale / 1200);
}

TEST_F(DialogPictureTest, TheGasHardwareDialogHoldsItsTwentyEightValuesAndTheComponentList) {
    const std::vector<int> gas = {106, 81, 83, 95, 80, 11, 12, 4, 5, 13, 34, 14, 15, 42,
                                  0,   1,  91, 36, 37, 29, 30, 38, 17, 39, 40, 43, 25, 26};
    current_record.kind = 10;
    const std::string png = std::string(PVN_BINARY_DIR) + "/pictures/hardware_dialog.png";
    std::filesystem::create_directories(std::string(PVN_BINARY_DIR) + "/pictures");
    // Both results start at values that fail the checks, so a step that never runs cannot pass the
    // test.
    int buttons = 0;
    bool list = false;
    script->add(11, [&](plat::Dialog& d) {
        ASSERT_TRUE(d.grab_to_png(png));
        // Each control found adds one. The ids run from 4001 to 4028, one for each entry of the
        // list, including id 0 in fifteenth place, which needs its button 4015 too.
        for (int k = 0; k < 28; ++k) buttons += d.find_control(4001 + k) != nullptr;
        list = d.find_control(101) != nullptr;
        d.press(plat::IDCANCEL);
    });
    run_input_dialog(nullptr, 11, kHardwareDialog, gas);
    EXPECT_EQ(buttons, 28);
    EXPECT_TRUE(list);
}

TEST_F(DialogPictureTest, TheValueDialogShowsPromptValueAndUnit) {
    const std::string png = std::string(PVN_BINARY_DIR) + "/pictures/data_input.png";
    std::filesystem::create_directories(std::string(PVN_BINARY_DIR) + "/pictures");
    // DataEntry carries the values both ways: the dialog shows what is set here, and the text is
    // read from it again after Use.
    DataEntry.prompt = "Enter Inlet Volumetric Flow Rate";
    DataEntry.unit_text = "gpm";
    DataEntry.value_text = "1,250.5";
    DataEntry.param_id = 14;
    DataEntry.unit_row = ParameterUnits[14].display_row;
    script->add(kDataInputResource, [&](plat::Dialog& d) {
        ASSERT_TRUE(d.grab_to_png(png));
        EXPECT_EQ(d.item_text(201), "Enter Inlet Volumetric Flow Rate");
        EXPECT_EQ(d.item_text(204), "gpm");
        d.press(plat::IDOK);
    });
    DataInputDialog dialog(nullptr);
    EXPECT_EQ(dialog.Execute(), 1);
    // Pressing Use without typing leaves the text as it was, thousands comma included.
    EXPECT_EQ(DataEntry.value_text, "1,250.5");
}
