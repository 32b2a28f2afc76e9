// The pick lists as the user sees and uses them: the size lists of the current pipe spec and
// what a chosen size stores, the pipe spec, surface and orifice lists,
// and the help documents.
#include "pick_list_fixture.h"

#include "model/ext_file_name.h"

#include "platform/bitmap.h"
#include "platform/winui_window.h"

#include <algorithm>

namespace {

// Outside diameters and walls of ASME B36.10M, in file order as the data utility writes them.
const std::vector<PipeRow> kSteel = {
    {"1", "40", 1.315, 0.133, 1.68},  {"1", "80", 1.315, 0.179, 2.17},  {"2", "40", 2.375, 0.154, 3.65},
    {"2", "80", 2.375, 0.218, 5.02},  {"2", "160", 2.375, 0.344, 7.46}, {"4", "STD", 4.5, 0.237, 10.79},
    {"4", "40", 4.5, 0.237, 10.79},   {"4", "80", 4.5, 0.337, 14.98},   {"4", "160", 4.5, 0.531, 22.51},
    {"4", "XXS", 4.5, 0.674, 27.54},
};

// Runs the size list against the steel table above, made the current pipe spec. Tests fill the
// record with what is already known (88 nominal size, 89 schedule, 66 outside diameter), open the
// list in one mode and check what it offers or what it writes back.
class SizeListTest : public PickListTest {
protected:
    void SetUp() override {
        PickListTest::SetUp();
        // The order matters: the file has to exist before the folder is listed, and the spec is
        // made current by its file name after that.
        write_spec("B36_10.SPC", "ANSI B36.10 Steel Pipe", kSteel);
        list_pipe_specs();
        make_pipe_spec_current("B36_10.SPC");
        current_record.kind = 100;
    }
    // Opens the size list in a mode; the step sees the open list.
    int open_sizes(int mode, const std::function<void(plat::Dialog&)>& step) {
        // The step is queued first because Execute does not return until the dialog closes; the
        // step is what presses the button that closes it. The result is 1 after a size was taken
        // and 2 after Cancel.
        script->add(kSizePickResource, step);
        ShortStrInputDialog dialog(mode, nullptr);
        return dialog.Execute();
    }
    // Chooses the line with the text and presses Use.
    static void use(plat::Dialog& d, const std::string& text) {
        const int line = d.control(kPickList).find_item_exact(text);
        // A failed ASSERT leaves only this helper, not the test, so the dialog is then still open
        // with nothing pressed.
        ASSERT_GE(line, 0) << text;
        d.control(kPickList).set_selection(line);
        d.press(plat::IDOK);
    }
};

// Stores a text parameter and marks it as given, as if the user had entered it. An empty text is
// marked as given too, which the cases below use for a size or schedule that is not known.
void set_text(int id, const char* text) {
    set_param_text(&current_record, id, text);
    current_record.status[id] = kStatusGiven;
}

}  // namespace

// Each case sets up what the record knows, opens the list and cancels. Duplicate values collapse
// to one line in file order, so the ten rows of the table give three nominal sizes. The line
// matching the record is selected: schedule 160 is the fourth of the five schedules of NPS 4. An
// outside diameter of -127.0 means not set.
TEST_F(SizeListTest, EachModeListsTheFilteredRowsOnceAndSelectsTheRecordsOwn) {
    struct Case {
        int mode;
        const char *nps, *schedule;
        double od;
        std::vector<std::string> lines;
        std::string selected, caption;
    };
    const Case cases[] = {
        {kPickNominalSize, "2", "80", -127.0, {"1", "2", "4"}, "2", "NPS"},
        {kPickSchedule, "4", "160", -127.0, {"STD", "40", "80", "160", "XXS"}, "160", "Schedule/Class"},
        // Three schedules of NPS 2 pass; the diameter is listed once.
        {kPickOutsideDiameter, "", "", 2.375, {"1.315", "2.375", "4.500"}, "2.375", "Outside Diameter"},
        // STD has no valve class and offers no line.
        {kPickValveClass, "4", "80", 4.5, {"300/below", "400/600", "1500", "2500"}, "400/600", "Valve Class"},
        // A nominal size of another list selects nothing of its own: the first line stays.
        {kPickNominalSize, "3", "40", -127.0, {"1", "2", "4"}, "1", "NPS"},
    };
    for (const Case& c : cases) {
        // The reset also discards the kind set by the fixture, so the kind is set again for every
        // case.
        reset_current_branch_records();
        current_record.kind = 100;
        set_text(88, c.nps);
        set_text(89, c.schedule);
        set_param(&current_record, 66, c.od);
        std::vector<std::string> shown;
        std::string chosen, caption;
        EXPECT_EQ(open_sizes(c.mode,
                             [&](plat::Dialog& d) {
                                 // Lines, selection and caption are copied while the dialog is
                                 // open, since its controls can be read only inside the step.
                                 shown = lines(d.control(kPickList));
                                 chosen = selected(d.control(kPickList));
                                 caption = d.text();
                                 d.press(plat::IDCANCEL);
                             }),
                  2);
        EXPECT_EQ(shown, c.lines) << "mode " << c.mode;
        EXPECT_EQ(chosen, c.selected) << "mode " << c.mode;
        EXPECT_EQ(caption, c.caption) << "mode " << c.mode;
    }
    EXPECT_EQ(boxes->count(), 0u);
}

// Opening the list is enough to bring the record in line with the current spec, even when it is
// then cancelled: the spec's file name goes into part 3 of the record's file names, and the
// surface and its roughness follow.
TEST_F(SizeListTest, TheSizeListsTakeTheSpecificationIntoTheRecord) {
    set_param(&current_record, 85, 0.1);
    open_sizes(kPickNominalSize, [](plat::Dialog& d) { d.press(plat::IDCANCEL); });
    EXPECT_STREQ(get_ext_file_name_part(&current_record, 3), "B36_10.SPC");
    EXPECT_EQ(current_record.status[105], kStatusGiven);
    // The roughness of 0.1 set beforehand is replaced by that of commercial steel.
    EXPECT_EQ(get_param(&current_record, 85), 0.00015);
    EXPECT_STREQ(get_param_text(&current_record, 108), "Commercial Steel");
}

// Each case knows only part of the size and takes one line; the rest comes from the matching row.
// The inside diameter is the outside diameter less two walls: NPS 4 under schedule 80 gives 4.5 -
// 2 x 0.337 = 3.826. For a valve, picking class 1500 changes the schedule from 40 to 160, so the
// inside diameter becomes 4.5 - 2 x 0.531 = 3.438.
TEST_F(SizeListTest, AChosenSizeIsStoredAndCompletedFromTheSpecification) {
    struct Case {
        const char* what;
        int mode;
        int16_t kind;
        const char *nps, *schedule;
        double od;
        std::string line;
        std::string stored_nps, stored_schedule, value_text;
        double stored_od, inside;
    };
    const Case cases[] = {
        {"nominal size under schedule 80", kPickNominalSize, 100, "", "80", -127.0, "4", "4", "80", "4", 4.5, 4.5 - 2 * 0.337},
        {"schedule of a 2 in pipe", kPickSchedule, 100, "2", "", 2.375, "160", "2", "160", "160", 2.375, 2.375 - 2 * 0.344},
        {"diameter under schedule 40", kPickOutsideDiameter, 100, "", "40", -127.0, "4.500", "4", "40", "4.500", 4.5,
         4.5 - 2 * 0.237},
        {"valve class 1500", kPickValveClass, 200, "4", "40", 4.5, "1500", "4", "160", "", 4.5, 4.5 - 2 * 0.531},
        // No class 2500 below 6.6 in: the extra-strong wall is taken as schedule 160.
        {"valve class 2500", kPickValveClass, 200, "4", "40", 4.5, "2500", "4", "160", "", 4.5, 4.5 - 2 * 0.531},
    };
    for (const Case& c : cases) {
        reset_current_branch_records();
        current_record.kind = c.kind;
        set_text(88, c.nps);
        set_text(89, c.schedule);
        set_param(&current_record, 66, c.od);
        // Cleared for each case because a valve class is expected to leave this text empty;
        // otherwise the text of the case before would still be there.
        DataEntry.value_text.clear();
        EXPECT_EQ(open_sizes(c.mode, [&](plat::Dialog& d) { use(d, c.line); }), 1) << c.what;
        EXPECT_STREQ(get_param_text(&current_record, 88), c.stored_nps.c_str()) << c.what;
        EXPECT_STREQ(get_param_text(&current_record, 89), c.stored_schedule.c_str()) << c.what;
        EXPECT_EQ(get_param(&current_record, 66), c.stored_od) << c.what;
        // The inside diameter is calculated, so it is compared with a small tolerance, while the
        // outside diameter is taken straight from the row and must match exactly.
        EXPECT_NEAR(get_param(&current_record, 11), c.inside, 1e-12) << c.what;
        EXPECT_EQ(DataEntry.value_text, c.value_text) << c.what;
        EXPECT_EQ(current_record.modified, 1) << c.what;
    }
}

// The double click alone has to store the size and close the list with 1, with no button pressed.
// NPS 2 under schedule 40 gives 2.375 - 2 x 0.154 = 2.067.
TEST_F(SizeListTest, ADoubleClickStoresTheSizeAsUseDoes) {
    set_text(89, "40");
    const int result = open_sizes(kPickNominalSize, [](plat::Dialog& d) {
        d.control(kPickList).double_click_item(d.control(kPickList).find_item_exact("2"));
    });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(get_param_text(&current_record, 88), "2");
    EXPECT_NEAR(get_param(&current_record, 11), 2.067, 1e-12);
}

// The record still asks for schedule 40, but no row of this spec has a schedule, so the schedule
// must not filter anything out. The two 1/2 rows differ in wall only and give one line. Taking 3/4
// gives 0.875 - 2 x 0.065 = 0.745.
TEST_F(SizeListTest, ASpecificationWithoutSchedulesListsEveryNominalSizeOnce) {
    write_spec("COPPER.SPC", "Copper Tube",
               {{"1/2", "", 0.625, 0.049, 0.34}, {"3/4", "", 0.875, 0.065, 0.64}, {"1/2", "", 0.625, 0.040, 0.29},
                {"1", "", 1.125, 0.065, 0.84}});
    make_pipe_spec_current("COPPER.SPC");
    set_text(89, "40");
    std::vector<std::string> shown;
    const int result = open_sizes(kPickNominalSize, [&](plat::Dialog& d) {
        shown = lines(d.control(kPickList));
        use(d, "3/4");
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"1/2", "3/4", "1"}));
    EXPECT_EQ(result, 1);
    EXPECT_NEAR(get_param(&current_record, 11), 0.875 - 2 * 0.065, 1e-12);
}

// The widest bore in the table is that of NPS 4 with the 0.237 wall, 4.026, so a lower limit of 10
// rejects every row. The user gets one message and an empty list that can only be cancelled, and
// the record keeps its values.
TEST_F(SizeListTest, WhenNoSizeFitsTheListSaysSoAndTheRecordKeepsItsKind) {
    // Every inside diameter lies below the lowest one the sizing allows.
    PermittedDiameterRange.smallest = 10.0;
    set_text(89, "40");
    set_param(&current_record, 66, 2.375);
    // Both start with values the test would reject, so a step that never ran cannot pass for an
    // empty list with its button disabled.
    bool use_enabled = true;
    int count = -1;
    const int result = open_sizes(kPickNominalSize, [&](plat::Dialog& d) {
        count = d.control(kPickList).item_count();
        use_enabled = d.control(plat::IDOK).is_enabled();
        d.press(plat::IDOK);   // disabled: nothing happens
        EXPECT_TRUE(d.is_open());
        d.press(plat::IDCANCEL);
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(use_enabled);
    EXPECT_EQ(current_record.kind, 100);
    EXPECT_EQ(get_param(&current_record, 66), 2.375);
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text, "No size of the pipe specification fits the values given.");
}

// The list shows what was there when it opened, but a choice is looked up in the spec as it is at
// that moment. A choice without a row must neither store anything nor close the dialog.
TEST_F(SizeListTest, ALineWhoseRowIsGoneStoresNothing) {
    set_text(89, "40");
    const int result = open_sizes(kPickNominalSize, [](plat::Dialog& d) {
        // The pipe spec lost its rows while the list was open (the data utility saved it).
        CurrentPipeSpec.rows.resize(1);
        // Only the first row, NPS 1 schedule 40, is left, while the line for NPS 4 can still be
        // selected.
        use(d, "4");
        EXPECT_TRUE(d.is_open());
        d.press(plat::IDCANCEL);
    });
    EXPECT_EQ(result, 2);
    EXPECT_STREQ(get_param_text(&current_record, 88), "");
}

// Lines are sorted by title, but titles need not be unique: two files here are both called
// Stainless. The choice has to come back as the file behind the line, not be looked up again by
// its title, or both lines would give the same file.
TEST_F(PickListTest, SpecificationsAreListedByTitleAndEachLineTakesItsOwnFile) {
    write_spec("ALPHA.SPC", "Stainless", {{"1", "10S", 1.315, 0.109, 1.4}});
    write_spec("BRAVO.SPC", "Carbon Steel", {{"1", "40", 1.315, 0.133, 1.68}});
    write_spec("CHARLIE.SPC", "Stainless", {{"2", "10S", 2.375, 0.109, 2.6}});
    // Too short to hold a title: left out.
    std::ofstream(root / "PIPES" / "DAMAGED.SPC") << "x";
    list_pipe_specs();
    // The damaged file still counts among the four names; it only gets no line, which is why three
    // lines are expected below.
    ASSERT_EQ(PipeSpecList.names.size(), 4u);
    std::vector<std::string> shown, chosen;
    for (int pick = 1; pick <= 2; ++pick) {
        script->add(kSpecPickResource, [&, pick](plat::Dialog& d) {
            EXPECT_EQ(d.text(), "Pipe Specifications");
            shown = lines(d.control(kPickList));
            d.control(kPickList).set_selection(pick);
            d.press(plat::IDOK);
        });
        plat::DrawWindow owner(nullptr);
        const auto file = dialog_seams().long_pick_list(owner, kPickSpecification, kSpecPickResource);
        ASSERT_TRUE(file);
        chosen.push_back(*file);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Carbon Steel", "Stainless", "Stainless"}));
    // The order of two equal titles is left open, so the files are sorted before they are
    // compared.
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(chosen, (std::vector<std::string>{"ALPHA.SPC", "CHARLIE.SPC"}));
}

// Two steps are queued for the same dialog and used in turn: the first accepts the line selected
// on opening, the second picks Cast Iron. Taking a surface returns its name and also writes its
// roughness into parameter 85 of the current record.
TEST_F(PickListTest, TheSurfaceListOpensOnCommercialSteelAndGivesTheRoughness) {
    std::string first;
    int count = 0;
    script->add(kPickListResource, [&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Surfaces");
        count = d.control(kPickList).item_count();
        first = selected(d.control(kPickList));
        d.press(plat::IDOK);
    });
    script->add(kPickListResource, [](plat::Dialog& d) {
        d.control(kPickList).set_selection(d.control(kPickList).find_item_exact("Cast Iron"));
        d.press(plat::IDOK);
    });
    plat::DrawWindow owner(nullptr);
    const auto steel = dialog_seams().long_pick_list(owner, kPickSurface, kPickListResource);
    EXPECT_EQ(count, 13);
    EXPECT_EQ(first, "Commercial Steel");
    ASSERT_TRUE(steel);
    EXPECT_EQ(*steel, "Commercial Steel");
    // Moody's chart: commercial steel 0.00015 ft, cast iron 0.00085 ft.
    EXPECT_DOUBLE_EQ(get_param(&current_record, 85), 0.00015);
    const auto iron = dialog_seams().long_pick_list(owner, kPickSurface, kPickListResource);
    ASSERT_TRUE(iron);
    EXPECT_EQ(*iron, "Cast Iron");
    EXPECT_DOUBLE_EQ(get_param(&current_record, 85), 0.00085);
}

// Only records of kind 300 are listed, and the numbers count orifices, not places in the branch:
// the second orifice is the fourth component but is shown as 2.
TEST_F(PickListTest, TheOrificeListNumbersTheBranchsOrifices) {
    current_branch_head.kind = 10;
    BRANCH* last = &current_branch_head;
    for (auto [kind, text] : {std::pair{100, "Pipe"}, std::pair{300, "Orifice, 2.067\" X 1.000\""}, std::pair{100, "Pipe"},
                              std::pair{300, "Orifice, 4.026\" X 2.000\""}}) {
        BRANCH* r = new BRANCH;
        init_blank_record(r, 1);
        clear_branch_record(r);
        r->kind = static_cast<int16_t>(kind);
        set_param_text(r, 106, text);
        last->next = r;
        r->previous = last;
        last = r;
    }
    // The last record links back to the head, so a walk along the branch ends where it began.
    last->next = &current_branch_head;
    current_branch_head.previous = last;
    std::vector<std::string> shown;
    script->add(kPickListResource, [&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Orifices");
        shown = lines(d.control(kPickList));
        d.control(kPickList).double_click_item(1);
    });
    plat::DrawWindow owner(nullptr);
    const auto chosen = dialog_seams().long_pick_list(owner, kPickOrifice, kPickListResource);
    EXPECT_EQ(shown, (std::vector<std::string>{"1: Orifice, 2.067\" X 1.000\"", "2: Orifice, 4.026\" X 2.000\""}));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, "2: Orifice, 4.026\" X 2.000\"");
    // The index counts from zero, so the line numbered 2 is index 1.
    EXPECT_EQ(PickListState.chosen_index, 1);
}

// Documents are matched by extension in either case, so Installing.PDF and Units.pdf are listed
// and notes.txt is not. Lines show the name without the extension. A missing folder gives an empty
// list and no failure.
TEST_F(PickListTest, TheDocumentListsFillFromTheirFolders) {
    fs::create_directories(root / "FAQ");
    for (const char* name : {"Installing.PDF", "Units.pdf", "notes.txt"}) std::ofstream(root / "FAQ" / name) << "%PDF";
    // No TN folder: its list stays empty.
    std::vector<std::string> faq, notes;
    script->add(kDocumentsResource, [&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Pellavin");
        faq = lines(d.control(kFaqList));
        notes = lines(d.control(kNotesList));
        d.control(kFaqList).double_click_item(d.control(kFaqList).find_item_exact("Units"));
    });
    const auto document = choose_help_document(nullptr);
    // The order in which a folder is read is not fixed, so the lines are sorted before they are
    // compared.
    std::sort(faq.begin(), faq.end());
    EXPECT_EQ(faq, (std::vector<std::string>{"Installing", "Units"}));
    EXPECT_TRUE(notes.empty());
    ASSERT_TRUE(document);
    // The path is put together from the line, with a backslash and an upper-case extension, so
    // Units.pdf comes back as Units.PDF.
    EXPECT_EQ(*document, root.string() + "/FAQ\\Units.PDF");

    fs::create_directories(root / "TN");
    std::ofstream(root / "TN" / "Two-Phase Flow.PDF") << "%PDF";
    script->add(kDocumentsResource, [&](plat::Dialog& d) {
        notes = lines(d.control(kNotesList));
        d.press(plat::IDCANCEL);
    });
    EXPECT_FALSE(choose_help_document(nullptr));
    EXPECT_EQ(notes, std::vector<std::string>{"Two-Phase Flow"});
    // Cancel gives no document and sets the index to -1, so an earlier choice is not taken for a
    // new one.
    EXPECT_EQ(PickListState.chosen_index, -1);
}

// Saves a picture of three dialogs with realistic contents for someone to look at. The test itself
// checks only that each picture was written, can be loaded and is wider than 100 pixels; it does
// not compare what is drawn.
TEST_F(PickListTest, ThePickListsAsTheUserSeesThem) {
    write_spec("B36_10.SPC", "ANSI B36.10 Steel Pipe", kSteel);
    write_spec("PVC.SPC", "PVC Schedule 40/80", {{"1", "40", 1.315, 0.133, 0.3}});
    list_pipe_specs();
    make_pipe_spec_current("B36_10.SPC");
    current_record.kind = 100;
    fs::create_directories(root / "FAQ");
    fs::create_directories(root / "TN");
    std::ofstream(root / "FAQ" / "Installing PVN.PDF") << "%PDF";
    std::ofstream(root / "TN" / "Compressible Flow.PDF") << "%PDF";
    const std::string folder = std::string(PVN_BINARY_DIR) + "/pictures/";
    fs::create_directories(folder);
    script->add(kSizePickResource, [&](plat::Dialog& d) {
        EXPECT_TRUE(d.grab_to_png(folder + "pick_sizes.png"));
        d.press(plat::IDCANCEL);
    });
    // No step takes a size or file here; each dialog is drawn, saved and cancelled.
    ShortStrInputDialog(kPickOutsideDiameter, nullptr).Execute();
    script->add(kSpecPickResource, [&](plat::Dialog& d) {
        EXPECT_TRUE(d.grab_to_png(folder + "pick_specifications.png"));
        d.press(plat::IDCANCEL);
    });
    LongStrInputDialog(kPickSpecification, nullptr, kSpecPickResource).Execute();
    script->add(kDocumentsResource, [&](plat::Dialog& d) {
        EXPECT_TRUE(d.grab_to_png(folder + "pick_documents.png"));
        d.press(plat::IDCANCEL);
    });
    choose_help_document(nullptr);
    for (const char* name : {"pick_sizes.png", "pick_specifications.png", "pick_documents.png"}) {
        plat::Bitmap picture;
        ASSERT_TRUE(picture.load(folder + name)) << name;
        EXPECT_GT(picture.width(), 100) << name;
    }
}

TEST_F(SizeListTest, TheWallThicknessDialogListsTheSizesTheLookUpFinds) {
    std::vector<std::string> shown;
    script->add(26, [&](plat::Dialog& d) {
        // The look-up is called while the wall thickness dialog is open because it puts its
        // results into list 4204 of that dialog.
        choose_pipe_size(&current_record, 2.0, 2.5, 0);
        shown = lines(d.control(4204));
        d.press(plat::IDCANCEL);
    });
    run_input_dialog(nullptr, 26, kWallThicknessDialog, {136, 137, 21, 107, 45, 138});
    // Of the inside diameters only that of NPS 2 schedule 40 (2.067 in) lies between 2 and 2.5 in.
    EXPECT_EQ(shown, (std::vector<std::string>{"NPS 2, Schedule 40"}));
    // The entries are row numbers counted from zero: row 2 is the third row of the steel table,
    // NPS 2 schedule 40. A -1 follows the last row found.
    EXPECT_EQ(SizePickRows[0], 2);
    EXPECT_EQ(SizePickRows[1], -1);
}
