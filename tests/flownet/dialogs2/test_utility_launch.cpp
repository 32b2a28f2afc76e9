// The data utility started from the data dialogs: Edit Fluid of the fluid dialog, and Create New
// Spec and Edit Spec of the pipe specification list. The utility is the shell's fake: it records
// what it was asked and saves files and touches markers as the real one does.
#include "pick_list_fixture.h"

#include "calc/branch_solver.h"
#include "calc/sizing.h"
#include "fluids/fluid_props.h"
#include "model/ext_file_name.h"
#include "netwin/branch_list.h"
#include "shell/dialog_services.h"
#include "shell/shell_seams.h"

#include "platform/winui_window.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>

namespace {

// One start of the utility as the dialogs asked for it: the mode, what to do, and the file or kind
// of file to do it with.
struct UtilityCall {
    int mode;
    std::string verb, item;
    bool operator==(const UtilityCall&) const = default;
};
// Lets a failed comparison print the calls in readable form instead of as raw bytes.
void PrintTo(const UtilityCall& c, std::ostream* os) { *os << c.mode << " " << c.verb << " " << c.item; }

// Puts a fake in place of the data utility. A press of a button in a dialog reaches the fake,
// which notes the call and then runs what the test has set as the utility's work, all before the
// press returns. A dialog learns of a save through the marker, so a test can change a file with or
// without announcing it.
class UtilityLaunchTest : public PickListTest {
protected:
    void SetUp() override {
        PickListTest::SetUp();
        install_fluid_model_seams();
        install_dialog_services();
        shell_seams().run_data_utility = [this](int mode, const std::string& verb, const std::string& item) {
            // Noted before the utility's work runs, because that work may look at the last call to
            // learn which file it was given.
            calls.push_back({mode, verb, item});
            if (utility) utility();
        };
    }
    void TearDown() override {
        // The fake holds a pointer to this fixture, so it has to be taken out before the fixture
        // is gone.
        reset_shell_seams();
        reset_sizing_seams();
        run_value_dialog = nullptr;
        reset_current_fluid();
        PickListTest::TearDown();
    }
    void copy_fluid(const char* shipped, const char* name) {
        // Overwriting is needed because the tests save one fluid over another under the same name.
        fs::copy_file(fs::path(PVN_TEST_INSTALL_DIR) / "FLUIDS" / shipped, root / "FLUIDS" / name,
                      fs::copy_options::overwrite_existing);
    }
    std::string install() const { return root.string() + "/"; }

    std::vector<UtilityCall> calls;
    std::function<void()> utility;   // what the utility does while it runs
};

const std::vector<int> kLiquidIds = {50, 98, 97, 49, 99, 102};

}  // namespace

// The branch is first solved with diesel. The utility then puts gasoline data into the same file,
// once with the marker touched and once without. Only the touched marker makes the dialog read the
// file again and solve the branch; otherwise density and caption stay those of diesel although the
// file has changed.
TEST_F(UtilityLaunchTest, AFluidSavedInTheUtilityIsReadAgainAndTheBranchSolved) {
    struct Case {
        bool saved;
        const char* caption_fluid;
    };
    for (const Case c : {Case{true, "Gasoline"}, Case{false, "Diesel Fuel"}}) {
        calls.clear();
        // The loaded fluid, the markers and the files outlast a case, so they are put back before
        // each one; otherwise the second case would start with gasoline or with a save already
        // announced.
        reset_current_fluid();
        reset_catalogue_markers();
        fs::remove(root / "KDUTILS" / "KD_INFO" / "fdata.txt");
        copy_fluid("DIESEL.FLD", "X.FLD");
        copy_fluid("GASOLINE.FLD", "GASOLINE.FLD");
        reset_current_branch_records();
        current_record.kind = 10;
        set_ext_file_name_part(&current_record, 1, "X.FLD");
        set_param_int(&current_record, 114, 3);
        give(50, 60.0);
        give(51, 14.696);
        load_branch_fluid("X.FLD", &current_record);
        solve_branch(nullptr, &current_record, 0, 0);
        const double diesel = get_param(&current_record, 98);
        // Without a density to start from, the comparison after the edit would prove nothing.
        ASSERT_TRUE(is_set(diesel));
        // The utility saves the file under its old name: another liquid's data.
        utility = [&] {
            copy_fluid("GASOLINE.FLD", "X.FLD");
            if (c.saved) touch_marker('F');
        };
        std::string caption;
        const std::string png = std::string(PVN_BINARY_DIR) + "/pictures/liquid_after_edit.png";
        std::filesystem::create_directories(std::string(PVN_BINARY_DIR) + "/pictures");
        script->add(4, [&](plat::Dialog& d) {
            d.press(7017);
            // Read straight after the press, while the dialog is open, to show that the caption is
            // renewed at once.
            caption = d.text();
            if (c.saved) {
                EXPECT_TRUE(d.grab_to_png(png));
            }
            d.press(plat::IDCANCEL);
        });
        run_input_dialog(nullptr, 4, kFluidDialog, kLiquidIds);
        ASSERT_EQ(calls, (std::vector<UtilityCall>{{1, "edit", install() + "FLUIDS\\X.FLD"}})) << c.saved;
        const double after = get_param(&current_record, 98);
        if (c.saved) {
            // The expected density comes from the gasoline file itself at the same 60 and 14.696
            // that the record was given.
            const double gasoline = fluid_density("GASOLINE.FLD", 60.0, 14.696, -127.0);
            EXPECT_NEAR(after, gasoline, 1e-9 * gasoline);
            // Makes sure the two liquids differ clearly, so that a density left unchanged cannot
            // pass.
            EXPECT_GT(std::fabs(after - diesel), 1.0);
            EXPECT_EQ(caption, "Lqd [Gasoline]");
        } else {
            EXPECT_EQ(after, diesel);
            EXPECT_EQ(caption, "Lqd [Diesel Fuel]");
        }
    }
}

// The second name is in lower case while its file is in upper case, so the test for a family must
// ignore case. The user gets an error and the utility is not started.
TEST_F(UtilityLaunchTest, AFluidFamilyIsNotHandedToTheUtility) {
    // A fluid family is no file the utility edits, whatever the case of its name.
    fs::copy_file(fs::path(PVN_TEST_INSTALL_DIR) / "FLUIDS" / "COMPRESS.FAM", root / "FLUIDS" / "ZGAS.FAM");
    for (const char* fluid : {"COMPRESS.FAM", "zgas.fam"}) {
        calls.clear();
        boxes->clear_log();
        reset_current_branch_records();
        current_record.kind = 10;
        set_ext_file_name_part(&current_record, 1, fluid);
        set_param_int(&current_record, 114, 0);
        size_t shown = 0;
        script->add(5, [&](plat::Dialog& d) {
            // Emptied just before the press and counted just after it, so messages from opening or
            // closing the dialog do not count as the answer to the button.
            boxes->clear_log();
            d.press(7017);
            shown = boxes->count();
            d.press(plat::IDCANCEL);
        });
        run_input_dialog(nullptr, 5, kFluidDialog, {9, 48, 49, 50, 51, 98, 97, 99, 102, 236});
        EXPECT_TRUE(calls.empty()) << fluid;
        const auto errors = boxes->with_caption("Error");
        ASSERT_EQ(shown, 1u) << fluid;
        ASSERT_EQ(errors.size(), 1u) << fluid;
        EXPECT_EQ(errors[0].text, "This is a special fluid that cannot be edited using PV Utilities.");
        EXPECT_TRUE(errors[0].style & plat::MB_ICONSTOP);
    }
}

// After Create New Spec the list is filled again only if the marker was touched. New lines may
// shift the others, so the selection has to follow the title chosen before, here Bravo Copper, and
// not stay on a line number.
TEST_F(UtilityLaunchTest, ANewSpecificationJoinsTheListAndTheSelectionStays) {
    write_spec("ALPHA.SPC", "Alpha Steel", {{"1", "40", 1.315, 0.133, 1.68}});
    write_spec("BRAVO.SPC", "Bravo Copper", {{"1", "K", 1.125, 0.065, 0.84}});
    list_pipe_specs();
    struct Case {
        bool saved;
        std::vector<std::string> lines;
    };
    for (const Case& c : {Case{true, {"Alpha Steel", "Bravo Copper", "Charlie PVC"}}, Case{false, {"Alpha Steel", "Bravo Copper"}}}) {
        calls.clear();
        // The first case leaves the new file behind; with it still there, the second case would
        // list it from the start.
        fs::remove(root / "PIPES" / "CHARLIE.SPC");
        list_pipe_specs();
        utility = [&] {
            write_spec("CHARLIE.SPC", "Charlie PVC", {{"1", "40", 1.315, 0.133, 0.3}});
            if (c.saved) touch_marker('P');
        };
        std::vector<std::string> shown;
        std::string kept;
        std::optional<std::string> chosen;
        script->add(kSpecPickResource, [&](plat::Dialog& d) {
            d.control(kPickList).set_selection(d.control(kPickList).find_item_exact("Bravo Copper"));
            d.press(kCreateSpecButton);
            shown = lines(d.control(kPickList));
            kept = selected(d.control(kPickList));
            // The last line is the new spec in the first case and Bravo Copper in the second,
            // which shows that a line added while the dialog was open also leads to its own file.
            d.control(kPickList).set_selection(d.control(kPickList).find_item_exact(c.lines.back()));
            d.press(plat::IDOK);
        });
        plat::DrawWindow owner(nullptr);
        chosen = dialog_seams().long_pick_list(owner, kPickSpecification, kSpecPickResource);
        EXPECT_EQ(calls, (std::vector<UtilityCall>{{1, "create", "P"}}));
        EXPECT_EQ(shown, c.lines) << c.saved;
        EXPECT_EQ(kept, "Bravo Copper") << c.saved;
        ASSERT_TRUE(chosen);
        EXPECT_EQ(*chosen, c.saved ? "CHARLIE.SPC" : "BRAVO.SPC");
    }
}

// Both specs have the same title, so only the file number kept with each line tells which one the
// user means. The edit renames one of them, and the list must show the new title at once.
TEST_F(UtilityLaunchTest, EditSpecEditsTheFileOfTheSelectedLine) {
    write_spec("ALPHA.SPC", "Stainless", {{"1", "10S", 1.315, 0.109, 1.4}});
    write_spec("BRAVO.SPC", "Stainless", {{"2", "10S", 2.375, 0.109, 2.6}});
    list_pipe_specs();
    // The user renames the title of the file being edited.
    std::string edited;
    utility = [&] {
        const std::string item = calls.back().item;
        // The utility is given a full path; the part after the last backslash is the file name
        // that write_spec expects.
        edited = item.substr(item.rfind('\\') + 1);
        write_spec(edited, "Stainless 10S", {{"2", "10S", 2.375, 0.109, 2.6}});
        touch_marker('P');
    };
    std::vector<std::string> items, shown;
    script->add(kSpecPickResource, [&](plat::Dialog& d) {
        // The files behind both lines are noted before the edit, since the refilled list may give
        // its lines other numbers.
        for (int line = 0; line < 2; ++line) {
            const long file = d.control(kPickList).item_data(line);
            items.push_back(install() + "PIPES\\" + PipeSpecList.names[static_cast<size_t>(file)]);
        }
        d.control(kPickList).set_selection(1);
        d.press(kEditSpecButton);
        shown = lines(d.control(kPickList));
        d.press(plat::IDCANCEL);
    });
    LongStrInputDialog(kPickSpecification, nullptr, kSpecPickResource).Execute();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (UtilityCall{1, "edit", items[1]}));
    EXPECT_EQ(shown, (std::vector<std::string>{"Stainless", "Stainless 10S"}));
    EXPECT_NE(items[0], items[1]);
}

// Edit Spec without a selection gives one error and starts nothing. OK has nothing to take either,
// but adds no error of its own, and the dialog ends with 2 from Cancel.
TEST_F(UtilityLaunchTest, EditSpecWithNothingSelectedIsRefused) {
    // No specification file at all: the list is empty.
    list_pipe_specs();
    script->add(kSpecPickResource, [](plat::Dialog& d) {
        d.press(kEditSpecButton);
        d.press(plat::IDOK);   // nothing to take: the list stays open
        EXPECT_TRUE(d.is_open());
        d.press(plat::IDCANCEL);
    });
    EXPECT_EQ(LongStrInputDialog(kPickSpecification, nullptr, kSpecPickResource).Execute(), 2);
    EXPECT_TRUE(calls.empty());
    const auto errors = boxes->with_caption("Error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "Please select the pipe specification to be edited.");
}

// Three buttons are pressed in two dialogs while the utility counts as running, and none of them
// may start it a second time.
TEST_F(UtilityLaunchTest, WhileTheUtilityRunsTheButtonsDoNothing) {
    dialog_seams().utility_running = [] { return true; };
    current_record.kind = 10;
    set_ext_file_name_part(&current_record, 1, "X.FLD");
    write_spec("ALPHA.SPC", "Alpha Steel", {{"1", "40", 1.315, 0.133, 1.68}});
    list_pipe_specs();
    script->add(4, [](plat::Dialog& d) {
        d.press(7017);
        dialog_seams().utility_running = [] { return false; };
        d.press(plat::IDCANCEL);
    });
    run_input_dialog(nullptr, 4, kFluidDialog, kLiquidIds);
    // The first step switched this off before it cancelled, so it is switched on again for the
    // second dialog.
    dialog_seams().utility_running = [] { return true; };
    script->add(kSpecPickResource, [](plat::Dialog& d) {
        d.press(kCreateSpecButton);
        d.press(kEditSpecButton);
        dialog_seams().utility_running = [] { return false; };
        d.press(plat::IDCANCEL);
    });
    LongStrInputDialog(kPickSpecification, nullptr, kSpecPickResource).Execute();
    EXPECT_TRUE(calls.empty());
}
