// The "Continue?" question and the user manual.
#include "shell_fixture.h"

#include "CORE/boxes.h"
#include "CORE/hlp.h"
#include "msg_ques.h"

#include "platform/process.h"
#include "platform/winui_app.h"
#include "platform/winui_dialog.h"

namespace {

using namespace shell_test;

// Each test queues its dialog handlers before asking, because ask_question comes back only once it
// has a value to return.
class QuestionTest : public ShellTest {};

TEST_F(QuestionTest, ButtonsOfTheKeyAndTheAnswerOfThePressedOne) {
    plat::DialogScript script;
    std::vector<std::string> texts;
    std::string caption;
    script.add(10325, [&](plat::Dialog& d) {
        // Caption and button texts are collected before the press, while the dialog is still
        // waiting for its answer.
        caption = d.text();
        for (int id : {10326, 10327, 10328}) texts.push_back(d.item_text(id));
        d.press(10327);
    });
    // The answer is the place of the pressed button counted from 0: 10327 - 10326 = 1. The key is
    // matched with its capitals, as "fedit_cont" in the next test finds no buttons.
    EXPECT_EQ(ask_question(nullptr, "Fedit_cont"), 1);
    EXPECT_EQ(caption, "Continue?");
    EXPECT_EQ(texts, (std::vector<std::string>{"Edit More Fluid Files", "Edit Or Create Other Types Of Files",
                                               "Return To Flow Problem"}));
    // The button list is emptied once the question is over, while the answer stays in msg_resp.
    EXPECT_TRUE(msg_ques::button_text_list().empty());
    ASSERT_FALSE(dbasedom::store().msg_resp.empty());
    EXPECT_EQ(dbasedom::store().msg_resp.items().front().answer, 1);
}

TEST_F(QuestionTest, KeysWithoutButtonsAnswerAtOnce) {
    plat::DialogScript script;
    // 99 stands for "no button was pressed", so a caller can tell it from the button answers 0, 1
    // and 2.
    for (const char* key : {"Dedit_cont", "Medit_cont", "Uedit_cont", "fedit_cont", ""})
        EXPECT_EQ(ask_question(nullptr, key), 99) << key;
    EXPECT_TRUE(script.log().empty());
}

TEST_F(QuestionTest, EscapeAnswersNothingEvenAfterAnEarlierAnswer) {
    plat::DialogScript script;
    script.add(10325, [](plat::Dialog& d) { d.press(10326); });
    script.add(10325, [](plat::Dialog& d) { d.end(plat::IDCANCEL); });
    // Handlers are used in the order they were added. The first question stores answer 0, and the
    // second must return 99 and not pick up that 0.
    EXPECT_EQ(ask_question(nullptr, "Wedit_cont"), 0);
    EXPECT_EQ(ask_question(nullptr, "Wedit_cont"), 99);
}

class HelpTest : public ShellTest {
protected:
    // The opener installed by a test holds references to that test's local variables, so it has to
    // be taken out before anything else could call it.
    void TearDown() override {
        plat::set_document_opener_for_tests({});
        ShellTest::TearDown();
    }
};

TEST_F(HelpTest, TheManualBesideKdutils) {
    filesel::set_program_folder_for_tests("C:\\APP\\KDUTILS\\");
    file("C:\\APP\\PVUSERMAN.pdf", "%PDF-1.4");
    std::vector<std::string> opened;
    // Starts below any real level, so an opener that was never called fails the check for a level
    // above 0.
    int busy_while_opening = -1;
    plat::set_document_opener_for_tests([&](const std::string& host) {
        opened.push_back(host);
        busy_while_opening = plat::busy_cursor_level();
        return true;
    });
    show_pdf_hlp(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_GT(busy_while_opening, 0) << "the hourglass shows while the viewer is asked for";
    EXPECT_EQ(plat::busy_cursor_level(), 0);
    EXPECT_EQ(std::filesystem::path(opened[0]), std::filesystem::absolute(plat::to_host_path("C:\\APP\\PVUSERMAN.pdf")));

    // A program folder named otherwise, also in other capitals, opens nothing.
    for (const char* other : {"C:\\APP\\kdutils\\", "C:\\APP\\TOOLS\\"}) {
        filesel::set_program_folder_for_tests(other);
        show_pdf_hlp(nullptr);
    }
    // Still the one entry from the first call, so neither of the two other folders reached the
    // opener, and no message box told the user.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(boxes_.count(), 0u);
}

}  // namespace

namespace {

using namespace shell_test;

class DialogLookTest : public ShellTest {};

// The two questions as the user sees them, for a look by eye; the probes check that the texts
// are in place.
TEST_F(DialogLookTest, ScreenshotsOfTheQuestions) {
    const std::filesystem::path folder = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    plat::DialogScript script;
    script.add(10325, [&](plat::Dialog& d) {
        d.show();
        EXPECT_TRUE(d.grab_to_png((folder / "continue.png").string()));
        d.press(10328);
    });
    script.add(kAskBoxDialog, [&](plat::Dialog& d) {
        d.show();
        EXPECT_TRUE(d.grab_to_png((folder / "save_location.png").string()));
        d.press(kAskBoxFirstButton);
    });
    EXPECT_EQ(ask_question(nullptr, "Sedit_cont"), 2);
    int answer = -1;
    // True says that the question was asked; the choice itself comes back in answer, where the
    // first button gives 0.
    EXPECT_TRUE(test_for_pvn_location("D", "C:\\SOMEWHERE\\PUMPS\\A.PMP", answer));
    EXPECT_EQ(answer, 0);
}

}  // namespace
