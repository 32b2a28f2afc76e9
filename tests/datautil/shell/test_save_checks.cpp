// The checks before a save: the location PVN4 finds files in, and the save date-time of the
// working file against the one remembered when it was read.
#include "shell_fixture.h"

#include "CORE/boxes.h"

#include "platform/winui_dialog.h"

namespace {

using namespace shell_test;

// The scripted handlers write into the fixture's own lists while the tested call is waiting, so a
// test reads asked_ and captions_ after the call. Both lists grow from question to question until
// a test clears them.
class LocationTest : public ShellTest {
protected:
    // Each step answers the question box with a button (0 YES, 1 NO, 2 EXPLAIN).
    void answer(plat::DialogScript& script, std::initializer_list<int> buttons) {
        // The handler runs long after this loop has ended, so b is captured by value. A list such
        // as {2, 1} answers the first question with EXPLAIN and the second with NO.
        for (int b : buttons)
            script.add(kAskBoxDialog, [this, b](plat::Dialog& d) {
                asked_.push_back(d.item_text(kAskBoxText));
                captions_.push_back(d.text());
                // The buttons have consecutive ids, so NO (1) is kAskBoxFirstButton + 1.
                d.press(kAskBoxFirstButton + b);
            });
    }
    std::vector<std::string> asked_, captions_;
};

TEST_F(LocationTest, NoQuestionInATypeFolderOfAnInstallation) {
    // The program file in the parent folder is what makes C:\INST an installation. For kind "D"
    // the last folder must also be PUMPS.
    file("C:\\INST\\pvn4");
    folder("C:\\INST\\PUMPS");
    folder("C:\\INST\\pumps2");
    plat::DialogScript script;
    int answer = -1;
    // False means that no question was needed, which the empty script log confirms.
    EXPECT_FALSE(test_for_pvn_location("D", "C:\\INST\\PUMPS\\A.PMP", answer));
    EXPECT_FALSE(test_for_pvn_location("D", "C:\\INST\\pumps\\A.PMP", answer));   // compared in upper case
    EXPECT_TRUE(script.log().empty());
}

TEST_F(LocationTest, AWindowsProgramFileCountsToo) {
    // Kind "F" goes with the folder FLUIDS. The test makes neither that folder nor WATER.FLD, only
    // the program file in the parent.
    file("C:\\OLD\\PVNW32.EXE");
    plat::DialogScript script;
    int answer = -1;
    EXPECT_FALSE(test_for_pvn_location("F", "C:\\OLD\\FLUIDS\\WATER.FLD", answer));
    EXPECT_TRUE(script.log().empty());
}

TEST_F(LocationTest, QuestionWhereverPvn4WillNotLook) {
    file("C:\\INST\\pvn4");
    file("C:\\NOPROG\\readme.txt");
    folder("C:\\ELSE\\PVN4");   // a folder named like the program is no program
    struct Case { const char* kind; const char* path; };
    const Case cases[] = {
        {"D", "C:\\NOPROG\\PUMPS\\A.PMP"},       // the parent holds no PVN program
        {"D", "C:\\INST\\PUMPS\\OLD\\A.PMP"},    // the last folder is OLD
        {"D", "C:\\A.PMP"},                      // a drive root
        {"D", "C:\\INST\\FLUIDS\\A.PMP"},        // not the pump folder
        {"D", "C:\\ELSE\\PUMPS\\A.PMP"},
    };
    for (const auto& c : cases) {
        // A new script for each path holds exactly one answer, so a second question would find no
        // handler left.
        plat::DialogScript script;
        answer(script, {1});
        // Cleared so that the size check below counts the questions of this path alone. The
        // captions are not cleared, which is why only the last one is looked at.
        asked_.clear();
        int result = -1;
        // The return value is true although the user says NO, so a caller has to look at the
        // result as well before it goes on saving.
        ASSERT_TRUE(test_for_pvn_location(c.kind, c.path, result)) << c.path;
        EXPECT_EQ(result, 1) << c.path;
        ASSERT_EQ(asked_.size(), 1u) << c.path;
        EXPECT_EQ(asked_[0], std::string("You have chosen to save the file (") + c.path +
                                 ").  In This Location, The PVN Program Will Not Recognize This File, But It Can Be "
                                 "Moved Later.\n\nDo You Want To Continue Saving To This Location?");
        EXPECT_EQ(captions_.back(), "Save Location Warning");
    }
    EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(LocationTest, ExplainThenNoAsksTwiceAndExplainsOnce) {
    plat::DialogScript script;
    // EXPLAIN does not end the check: the note is shown and the question is put again, and the NO
    // that follows gives the result 1. Hence two questions but one message box.
    answer(script, {2, 1});
    int result = -1;
    ASSERT_TRUE(test_for_pvn_location("D", "C:\\X\\A.PMP", result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(asked_.size(), 2u);
    ASSERT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(boxes_.log()[0].caption, "Note");
    EXPECT_EQ(boxes_.log()[0].text,
              "To be recognized by Pellavin, the file must be saved to a directory (folder) named PUMPS and this "
              "directory must be a subdirectory of the location where Pellavin is installed.\n\n,For example if "
              "Pellavin is installed in C:\\PVN, then this file must be in C:\\PVN\\PUMPS.");
}

TEST_F(LocationTest, EscapeCountsAsExplainAndYesGoesOn) {
    plat::DialogScript script;
    // Ending the box with IDCANCEL presses no button. It takes the same way as button 2, so the
    // queue needs a second answer, here YES, for the check to come to an end.
    script.add(kAskBoxDialog, [](plat::Dialog& d) { d.end(plat::IDCANCEL); });
    answer(script, {0});
    int result = -1;
    ASSERT_TRUE(test_for_pvn_location("C", "C:\\X\\A.LIB", result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(boxes_.count(), 1u);   // the explanation after Escape
}

class ModifiedTest : public ShellTest {};

TEST_F(ModifiedTest, HeaderDateTimeOfAFile) {
    // The header has two blanks between date and time, while the text handed back has one.
    file("C:\\DATA\\A.PMP", header(" 7/ 3/2024  9: 5: 3"));
    // The length 3 is given because the text contains a zero byte; without it the string would end
    // after the first byte. Three bytes are too few to hold a date-time.
    file("C:\\DATA\\SHORT.PMP", std::string("\x04\x00\x01", 3));
    std::string dt;
    ASSERT_TRUE(filesel::getdatetime_of_tst("C:\\DATA\\A.PMP", dt));
    EXPECT_EQ(dt, " 7/ 3/2024 9: 5: 3");
    EXPECT_FALSE(filesel::getdatetime_of_tst("C:\\DATA\\SHORT.PMP", dt));
    EXPECT_FALSE(filesel::getdatetime_of_tst("C:\\DATA\\NONE.PMP", dt));
    EXPECT_EQ(boxes_.count(), 0u);   // both failures are silent
}

TEST_F(ModifiedTest, AChangedHeaderDateRefusesTheSave) {
    file("C:\\DATA\\A.PMP", header(" 7/ 3/2024  9: 5: 3"));
    datahandling::replace_workingfile("D", "C:\\DATA\\A.PMP");
    datahandling::add_act_type("edit");
    // Date and time are remembered as two texts. Joined with one blank they give " 7/ 3/2024 9: 5:
    // 3", the form getdatetime_of_tst returns for this header.
    filedt::add_filedatetime(" 7/ 3/2024", "9: 5: 3");
    EXPECT_FALSE(test_for_modified_file("D"));
    EXPECT_EQ(boxes_.count(), 0u);

    file("C:\\DATA\\A.PMP", header(" 7/ 3/2024  9: 5: 4"));   // another user saved it a second later
    // True means that the save must not go on. One second of difference is enough, and the user
    // has been told by the time the call returns.
    EXPECT_TRUE(test_for_modified_file("D"));
    ASSERT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(boxes_.log()[0].caption, "Save Not Allowed");
    EXPECT_EQ(boxes_.log()[0].text,
              "The File You Are Attempting To Save Has Been Modified Since Data Was Read.\n\nYou MUST Save To A "
              "Differnt File Name.");
}

TEST_F(ModifiedTest, NothingToSayWithoutADateOrAFileOrInSaveAs) {
    file("C:\\DATA\\A.PMP", header(" 7/ 3/2024  9: 5: 4"));
    datahandling::replace_workingfile("D", "C:\\DATA\\A.PMP");
    EXPECT_FALSE(test_for_modified_file("D"));                 // no remembered date-time
    // From here on the remembered 9: 5: 3 differs from the 9: 5: 4 in the header, which alone
    // would refuse the save. The next false is therefore due to "saveas".
    filedt::add_filedatetime(" 7/ 3/2024", "9: 5: 3");
    datahandling::add_act_type("saveas");
    EXPECT_FALSE(test_for_modified_file("D"));                 // the dialog tests a Save As target
    // Taken away again, otherwise the checks below would give false because of Save As and prove
    // nothing about a missing file.
    datahandling::remove_act_type("saveas");
    datahandling::replace_workingfile("D", "C:\\DATA\\GONE.PMP");
    EXPECT_FALSE(test_for_modified_file("D"));                 // the writer reports a missing file
    EXPECT_FALSE(test_for_modified_file("F"));                 // no working file of the kind
    EXPECT_EQ(boxes_.count(), 0u);
}

}  // namespace
