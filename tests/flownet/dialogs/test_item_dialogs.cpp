// The branch description, text item and picture item dialogs: their buffers go into the controls
// when they open and come back only on Use.
#include "dialogs_fixture.h"

#include "dialogs/item_dialogs.h"

#include "platform/common_dialogs.h"

#include <cstring>

namespace {

// The dialogs read from global data: the branch description, the selected text item and the chosen
// colour.
class ItemDialogTest : public DialogTest {
protected:
    // The hook is replaced by one that returns an empty item, so the text used by one test does
    // not turn up in the next.
    void TearDown() override {
        selected_text_item = [] { return SelectedTextItem{}; };
        ChosenTextItemColour.clear();
        reset_branch_description();
        DialogTest::TearDown();
    }
};

}  // namespace

TEST_F(ItemDialogTest, TheBranchDescriptionComesBackOnlyOnUse) {
    std::strcpy(BranchDescription.branch_name, "Feed line");
    std::strcpy(BranchDescription.created_by, "J. Ames");
    // The buffer stands between the global description and the dialog. get_branch_description
    // fills it, the dialog works on it, and put_branch_description copies it back.
    BranchDescriptionBuffer buffer{};
    get_branch_description(buffer);
    script->add(kDescriptionResource, [](plat::Dialog& d) {
        EXPECT_EQ(d.item_text(11106), "Feed line");
        EXPECT_EQ(d.item_text(11102), "J. Ames");
        d.set_item_text(11104, "K. Lund");
        d.set_item_text(11105, "3/4/2025");
        plat::type_text(d.control(11103), std::string(30, '9'));   // 19 characters fit
        d.press(plat::IDOK);
    });
    {
        // The inner block destroys the dialog before the buffer is copied back and used for a
        // second one.
        DesInputDialog dialog(nullptr, buffer);
        ASSERT_EQ(dialog.Execute(), 1);
    }
    put_branch_description(buffer);
    EXPECT_STREQ(BranchDescription.revised_by, "K. Lund");
    EXPECT_STREQ(BranchDescription.revision_date, "3/4/2025");
    // Thirty characters were typed and the first nineteen are kept, so the field stops the input
    // and the stored date is not overrun.
    EXPECT_EQ(std::string(BranchDescription.creation_date), std::string(19, '9'));

    script->add(kDescriptionResource, [](plat::Dialog& d) {
        d.set_item_text(11106, "Changed");
        d.press(plat::IDCANCEL);
    });
    DesInputDialog dialog(nullptr, buffer);
    // Cancel returns 2 and leaves the buffer alone, although the control already held "Changed".
    EXPECT_EQ(dialog.Execute(), 2);
    EXPECT_STREQ(buffer.branch_name, "Feed line");
}

TEST_F(ItemDialogTest, TextItemsAndTheirColours) {
    selected_text_item = [] { return SelectedTextItem{"PUMP HOUSE", 150, "Lt Blue"}; };
    TextItemBuffer plain{};
    get_text_item_data(plain);
    EXPECT_STREQ(plain.text, "PUMP HOUSE");
    // The size is a number in the selected item and text in the buffer, since it is edited in a
    // text field.
    EXPECT_STREQ(plain.size, "150");
    script->add(kTextItemResource, [](plat::Dialog& d) {
        EXPECT_EQ(d.item_text(11113), "PUMP HOUSE");
        d.set_item_text(11112, "200");
        d.press(plat::IDOK);
    });
    {
        TEXTInputDialog dialog(nullptr, plain);
        EXPECT_EQ(dialog.Execute(), 1);
    }
    EXPECT_STREQ(plain.size, "200");

    TCTransferBuffer coloured;
    std::vector<std::string> list;
    // Starts at a value that cannot be a selection, since -1 already means that nothing is
    // selected.
    int selected = -2;
    script->add(kColourTextItemResource, [&](plat::Dialog& d) {
        plat::Control& c = d.control(11114);
        for (int i = 0; i < c.item_count(); ++i) list.push_back(c.item_text(i));
        selected = c.selection();
        c.set_selection(3);
        d.press(plat::IDOK);
    });
    {
        TCInputDialog dialog(nullptr, coloured);
        EXPECT_EQ(dialog.Execute(), 1);
    }
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list.front(), "Black");
    EXPECT_EQ(list.back(), "Yellow");
    // "Lt Blue" is at index 8 of the eleven names, so the list opens on the item's present colour.
    // Choosing index 3 and pressing OK then stores "Red".
    EXPECT_EQ(selected, 8);
    EXPECT_EQ(ChosenTextItemColour, "Red");

    // A colour that is not in the list (compared exactly) opens with nothing selected.
    selected_text_item = [] { return SelectedTextItem{"X", 100, "lt blue"}; };
    script->add(kColourTextItemResource, [&](plat::Dialog& d) {
        selected = d.control(11114).selection();
        d.press(plat::IDCANCEL);
    });
    TCInputDialog dialog(nullptr, coloured);
    EXPECT_EQ(dialog.Execute(), 2);
    EXPECT_EQ(selected, -1);
}

TEST_F(ItemDialogTest, APictureItemTakesTheBrowsedFileScaleAndBorder) {
    PictureItemBuffer buffer{};
    // The test does not set a scale itself, so the 500 that the scroll bar shows on opening is the
    // starting value from here.
    init_picture_item_data(buffer);
    std::strcpy(buffer.path, "old.bmp");
    buffer.include_border = 1;
    plat::CommonDialogScript files;
    // The answer for the file dialog is queued before the picture dialog runs, because that dialog
    // opens it while it handles a press.
    files.add_file("/tmp/pictures/valve.bmp");
    script->add(kImageResource, [](plat::Dialog& d) {
        EXPECT_EQ(d.control(11114).scroll_pos(), 500);
        EXPECT_TRUE(d.is_item_checked(11113));
        d.press(11118);
        d.press(11115);
        d.control(11114).set_scroll_pos(750);
        d.press(plat::IDOK);
    });
    IMAGEInputDialog dialog(nullptr, buffer);
    EXPECT_EQ(dialog.Execute(), 1);
    EXPECT_STREQ(buffer.path, "/tmp/pictures/valve.bmp");
    EXPECT_EQ(buffer.scale, 750);
    // The two border fields work as a pair: the dialog opened with 1 and 0 and leaves 0 and 1.
    EXPECT_EQ(buffer.include_border, 0);
    EXPECT_EQ(buffer.no_border, 1);
    ASSERT_EQ(files.log().size(), 1u);
    EXPECT_EQ(files.log()[0].filter, "Bitmap|*.bmp|");
}
