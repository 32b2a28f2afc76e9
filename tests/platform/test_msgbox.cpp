// Message boxes: default answers, the test script and its log, the console form of batch runs.
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(MessageBox, DefaultAnswerIsTheDefaultButton) {
    struct Case { unsigned style; int answer; };
    // A default position beyond the buttons present falls back to the first: MB_OK with
    // MB_DEFBUTTON2 still gives IDOK. Icon and modality bits don't change the answer.
    const Case kCases[] = {
        {plat::MB_OK, plat::IDOK},
        {plat::MB_OK | plat::MB_DEFBUTTON2, plat::IDOK},
        {plat::MB_OKCANCEL, plat::IDOK},
        {plat::MB_OKCANCEL | plat::MB_DEFBUTTON2, plat::IDCANCEL},
        {plat::MB_YESNO | plat::MB_ICONQUESTION, plat::IDYES},
        {plat::MB_YESNO | plat::MB_DEFBUTTON2, plat::IDNO},
        {plat::MB_YESNOCANCEL, plat::IDYES},
        {plat::MB_YESNOCANCEL | plat::MB_DEFBUTTON2, plat::IDNO},
        {plat::MB_YESNOCANCEL | plat::MB_DEFBUTTON3 | plat::MB_ICONEXCLAMATION | plat::MB_TASKMODAL, plat::IDCANCEL},
    };
    for (const auto& c : kCases) EXPECT_EQ(plat::default_answer(c.style), c.answer) << std::hex << c.style;
}

TEST(MessageBox, ScriptAnswersInOrderThenByDefaultAndLogsEveryBox) {
    // The added answer queues behind the two from the constructor, so three boxes are answered
    // from the list. The fourth falls back to its style, where MB_DEFBUTTON2 on Yes/No gives IDNO.
    plat::MessageBoxScript script({plat::IDNO, plat::IDCANCEL});
    script.add_answer(plat::IDOK);
    // A made-up address will do, as the test only compares it with the logged owner and never
    // reads through it.
    const auto* owner = reinterpret_cast<const plat::Window*>(0x1234);
    struct Box { const char* text; const char* caption; unsigned style; int answer; };
    const Box kBoxes[] = {
        {"Save changes?", "Question", plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION, plat::IDNO},
        {"Really?", "Question", plat::MB_YESNOCANCEL, plat::IDCANCEL},
        {"Saved.", "Information", plat::MB_OK | plat::MB_ICONINFORMATION, plat::IDOK},
        {"Overwrite?", "Warning", plat::MB_YESNO | plat::MB_DEFBUTTON2 | plat::MB_ICONEXCLAMATION, plat::IDNO},
        {"Disk full", "Error", plat::MB_OK | plat::MB_ICONSTOP | plat::MB_SYSTEMMODAL, plat::IDOK},
    };
    for (const auto& b : kBoxes) EXPECT_EQ(plat::message_box(owner, b.text, b.caption, b.style), b.answer) << b.text;
    // This must stop the test on a mismatch, since the loop below indexes the log by box number.
    ASSERT_EQ(script.count(), std::size(kBoxes));
    for (size_t i = 0; i < std::size(kBoxes); ++i) {
        const auto& r = script.log()[i];
        EXPECT_EQ(r.text, kBoxes[i].text);
        EXPECT_EQ(r.caption, kBoxes[i].caption);
        EXPECT_EQ(r.style, kBoxes[i].style);
        EXPECT_EQ(r.owner, owner);
        EXPECT_EQ(r.answer, kBoxes[i].answer);
    }
    EXPECT_EQ(script.with_caption("Question").size(), 2u);
    EXPECT_TRUE(script.with_caption("Fatal Error").empty());
    script.clear_log();
    EXPECT_EQ(script.count(), 0u);
}

TEST(MessageBox, AnInnerScriptHidesTheOuterUntilItEnds) {
    plat::MessageBoxScript outer({plat::IDNO});
    {
        // IDCANCEL is not the default of a Yes/No/Cancel box, so getting it proves that the inner
        // script answered.
        plat::MessageBoxScript inner({plat::IDCANCEL});
        EXPECT_EQ(plat::message_box(nullptr, "a", "Question", plat::MB_YESNOCANCEL), plat::IDCANCEL);
        EXPECT_EQ(inner.count(), 1u);
    }
    // The outer script's IDNO was not used up by box "a": it is still there for "b", whose default
    // would be IDYES.
    EXPECT_EQ(plat::message_box(nullptr, "b", "Question", plat::MB_YESNO), plat::IDNO);
    EXPECT_EQ(outer.count(), 1u);
    EXPECT_EQ(outer.log()[0].text, "b");
}

TEST(MessageBox, ConsoleFormPrintsTheBoxAndTakesItsDefault) {
    plat::set_console_message_boxes(true);
    testing::internal::CaptureStderr();
    int a = plat::message_box(nullptr, "Branch 3 did not converge.", "Warning", plat::MB_OK | plat::MB_ICONEXCLAMATION);
    int b = plat::message_box(nullptr, "Print the stored reports?", "Question", plat::MB_YESNO | plat::MB_DEFBUTTON2);
    // The literal is split because a hex escape takes every hex digit that follows, and F is one.
    // The single byte B0 is the degree sign, printed as the two UTF-8 bytes C2 B0.
    int c = plat::message_box(nullptr, "5\xB0" "F", "Information", plat::MB_OKCANCEL);
    std::string err = testing::internal::GetCapturedStderr();
    plat::set_console_message_boxes(false);
    EXPECT_EQ(a, plat::IDOK);
    EXPECT_EQ(b, plat::IDNO);
    EXPECT_EQ(c, plat::IDOK);
    EXPECT_EQ(err,
              "Warning: Branch 3 did not converge. [OK] -> OK\n"
              "Question: Print the stored reports? [Yes] [No] -> No\n"
              "Information: 5\xC2\xB0" "F [OK] [Cancel] -> OK\n");   // shown in UTF-8
}

TEST(MessageBox, AScriptAnswersEvenInConsoleMode) {
    plat::set_console_message_boxes(true);
    // The scripted No differs from the default Yes, so the answer can't have come from the console
    // form.
    plat::MessageBoxScript script({plat::IDNO});
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::message_box(nullptr, "q", "Question", plat::MB_YESNO), plat::IDNO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    plat::set_console_message_boxes(false);
}

TEST(MessageBox, WithoutAScriptTheOffscreenTestsFallBackToTheConsole) {
    // A console switch left on by an earlier test would make this one pass without testing the
    // fallback.
    ASSERT_FALSE(plat::console_message_boxes());
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::message_box(nullptr, "x", "Error", plat::MB_YESNO | plat::MB_DEFBUTTON2), plat::IDNO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: x [Yes] [No] -> No\n");
}

// A box's text is broken into lines no longer than the width, at blanks, else after a path
// separator or point near the end of the width, else at the width; nothing is lost and short
// lines and the line ends given stay as they are.
TEST(MessageBox, LongLinesAreBrokenToFitTheWindow) {
    // The path is 87 characters without a blank, so at a width of 70 it has to be broken inside.
    const std::string path = "C:\\PROJECTS\\" + std::string(30, 'A') + "\\" + std::string(40, 'B') + ".NET";
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"Short.", "Short."},
        {"One line.\nAnother.", "One line.\nAnother."},
        {"aaaa bbbb cccc dddd", "aaaa bbbb\ncccc dddd"},
        {std::string(25, 'x'), std::string(10, 'x') + "\n" + std::string(10, 'x') + "\n" + std::string(5, 'x')},
        {"ab/cdefghijkl", "ab/cdefghi\njkl"},
        {"abcdefgh.ijkl", "abcdefgh.\nijkl"},
    };
    // At width 10 the slash in "ab/cdefghijkl" comes too early to be used, so the cut falls after
    // ten characters. The point in "abcdefgh.ijkl" is the ninth character, near enough to the end
    // to break after it.
    for (const auto& c : cases) EXPECT_EQ(plat::wrap_box_text(c.text, 10), c.shown) << c.text;
    // The default width on a message that names a long path.
    const std::string text = "The network cannot be saved as '" + path + "': the file is read-only.";
    const std::string shown = plat::wrap_box_text(text);
    size_t longest = 0, from = 0;
    for (size_t nl; (nl = shown.find('\n', from)) != std::string::npos; from = nl + 1)
        longest = std::max(longest, nl - from);
    // The last line has no line end after it, so the loop above doesn't measure it.
    longest = std::max(longest, shown.size() - from);
    EXPECT_LE(longest, 70u) << shown;
    std::string letters_in, letters_out;
    // A break at a blank replaces that blank, so blanks and line ends are left out on both sides
    // and all other characters must match in order.
    for (const char ch : text)
        if (ch != ' ') letters_in += ch;
    for (const char ch : shown)
        if (ch != ' ' && ch != '\n') letters_out += ch;
    EXPECT_EQ(letters_out, letters_in) << "text was lost";
}

}  // namespace
