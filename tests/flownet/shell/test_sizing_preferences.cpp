// The Size menu's refusals and the orifice pick list, and the Preferences command's undo copy,
// its carrying of new calculation settings into the branch files and the roughness display.
#include "commands_fixture.h"

#include "calc/sizing.h"
#include "fluids/param_units.h"
#include "model/settings.h"
#include "shell/defaults_file.h"
#include "shell/file_commands.h"
#include "shell/preferences.h"
#include "shell/sizing_commands.h"

using namespace shell_test;

namespace {

using SizingTest = CommandsTest;
using PreferencesTest = CommandsTest;

// Links a new record behind the last one of the current branch, in memory only: nothing here
// writes the branch file. The record comes from new and stays in the list after the return, so the
// caller must not delete it while the branch still links to it.
BRANCH* append_component(int16_t kind, const char* name) {
    BRANCH* head = &current_branch_head;
    // The walk starts at the head and stops at a null link or on coming back to the head, so it
    // works for either way of ending the list. With no components yet, last stays the head and the
    // new record becomes the first one.
    BRANCH* last = head;
    while (last->next && last->next != head) last = last->next;
    auto* rec = new BRANCH;
    init_record(rec, 1);
    rec->kind = kind;
    rec->count = 1;
    set_fixed_text(rec->component_name, sizeof rec->component_name, name);
    last->next = rec;
    rec->previous = last;
    // The list ends in null after this, even if it closed on the head before. The head's previous
    // link must then name the new tail, or a backward walk would miss the record.
    rec->next = nullptr;
    head->previous = rec;
    // Goes up by one for each record linked in, so here it follows the length of the list and has
    // to change together with the links.
    head->branch_k_factor += 1.0;
    return rec;
}

}  // namespace

TEST_F(SizingTest, PipeDiameterRefusesABranchWithAPump) {
    make_lone_branch("PUMPLINE");
    // A fluid has to be set first: without one the command stops at its earlier refusal, as the
    // second half of the test shows, and the pump is never the reason given.
    current_branch_head.fluid_type = 3;
    append_component(1200, "PUMP");
    // Taken after the pump is appended, so a difference found later can only come from the
    // command.
    const std::vector<uint8_t> before = branch_file_bytes();
    int dialogs = 0;
    // Counts the calls and answers 1, the value of an accepted dialog. A command that wrongly
    // opened it would go on to size the branch instead of stopping quietly.
    command_seams().run_data_dialog = [&](int, int, const std::vector<int>&) { return ++dialogs, 1; };
    plat::MessageBoxScript boxes;
    CmSizePipeDiameter();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.log()[0].text,
              "This module allows you to size a pipe diameter for frictional loss.  To size this branch, the pump must "
              "be removed from the branch, and, if needed, the desired pressure drop adjusted for the pump developed "
              "head.");
    EXPECT_EQ(boxes.log()[0].caption, "Error");
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(branch_file_bytes(), before);

    // Without a fluid the first refusal comes first.
    current_branch_head.fluid_type = -127;
    // The log still holds the pump message. Without clearing it the count below would be 2 and
    // entry 0 would be the old text.
    boxes.clear_log();
    CmSizePipeDiameter();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.log()[0].text.substr(0, 40), "This item allows you to size the diamete");
}

// Each case builds a fresh network, lets the scripted pick list and dialog answer the command,
// then walks the component list to see which throat changed. The lambdas capture locals of the
// current pass by reference, so the command has to run within the same pass.
TEST_F(SizingTest, OrificeSizingChangesOnlyTheChosenOrifice) {
    struct Case {
        const char* what;
        std::optional<int> chosen_line;   // 0-based line of the pick list; nothing: Cancel
        int sized;                        // which orifice from the inlet takes the new throat
    };
    const Case kCases[] = {
        {"the second line", 1, 1},
        {"the first line", 0, 0},
        {"Cancel chooses the last orifice", std::nullopt, 2},
    };
    for (const Case& c : kCases) {
        // A water line with three orifices, each with the throat the user gave it.
        begin_built_network();
        BranchSpec line;
        line.name = "ORIFICES";
        line.fluid = water_fluid(60.0, 100.0);
        line.components = {pipe(4.026, 50.0)};
        // The throats follow 2.0 + 0.1 * i, which the check after the command uses to work out
        // what an untouched orifice must still hold.
        for (double throat : {2.0, 2.1, 2.2}) {
            ComponentSpec orifice;
            orifice.kind = 300;
            orifice.sub_kind = 300;
            orifice.inside_diameter = 4.026;
            orifice.given = {{104, throat}};
            line.components.push_back(orifice);
        }
        line.inlet_pressure = 100.0;
        line.volumetric_flow = 200.0;
        const int32_t n = add_branch(line, 1, 1, Heading::East);
        Network.CurrentElement = 0;
        load_branch(n);
        // Numbers only the records of kind 300, so the pipe is passed over and k ends at 3. The
        // distinct names let the test tell from the pick list and from the dialog which orifice is
        // meant.
        int k = 0;
        for (BRANCH* r = current_branch_head.next; r && r != &current_branch_head; r = r->next)
            if (r->kind == 300) set_fixed_text(r->component_name, sizeof r->component_name, ("ORIFICE " + std::to_string(++k)).c_str());
        ASSERT_EQ(k, 3);
        std::vector<std::string> shown;
        command_seams().LongStrInputDialog = [&](int mode, int resource, const std::vector<std::string>& lines) {
            EXPECT_EQ(mode, 2);
            EXPECT_EQ(resource, 19);
            shown = lines;
            // The answer is the full text of the chosen line, not its index; an empty optional
            // stands for Cancel.
            return c.chosen_line ? std::optional<std::string>(lines[*c.chosen_line]) : std::nullopt;
        };
        std::string sized_name;
        command_seams().run_data_dialog = [&](int resource, int kind, const std::vector<int>& ids) {
            EXPECT_EQ(resource, 75);
            EXPECT_EQ(kind, 9030);
            EXPECT_EQ(ids, (std::vector<int>{13, 14, 34, 15, 91, 139}));
            // The dialog sizes the copy of the chosen orifice.
            // The dialog works on a copy of the chosen orifice; what it changes goes back into
            // that orifice only. (The drawing variant is a field no calculation touches.)
            if (SizedOrifice) {
                // The name tells which orifice the command picked. The new throat of 1.5 equals
                // none of the starting values, so wherever it turns up in the list is where the
                // command wrote it. If SizedOrifice were null, the name would stay empty and the
                // last check would fail.
                sized_name = SizedOrifice->component_name;
                set_param(SizedOrifice, 104, 1.5);
            }
            return 1;
        };
        plat::MessageBoxScript boxes;
        CmSizeOrifice();
        EXPECT_EQ(shown, (std::vector<std::string>{"1: ORIFICE 1", "2: ORIFICE 2", "3: ORIFICE 3"})) << c.what;
        int i = 0;
        for (BRANCH* r = current_branch_head.next; r && r != &current_branch_head; r = r->next) {
            if (r->kind != 300) continue;
            // For the second line (sized is 1) the throats must read 2.0, 1.5 and 2.2; after
            // Cancel (sized is 2) they must read 2.0, 2.1 and 1.5.
            EXPECT_NEAR(get_param(r, 104), i == c.sized ? 1.5 : 2.0 + 0.1 * i, 1e-6) << c.what << ", orifice " << i + 1;
            ++i;
        }
        EXPECT_EQ(i, 3) << c.what << ": the list is whole";
        EXPECT_EQ(sized_name, "ORIFICE " + std::to_string(c.sized + 1)) << c.what;
    }
}

// The dialog changes the settings directly and then answers 2, so the old values can only come
// back if the command restores them. Every value it sets differs from the one given before the
// command.
TEST_F(PreferencesTest, CancelRestoresEverySettingAndRemovesTheUndoCopy) {
    const std::string undo = Shell.InfoFolder + "\\C07_TMP.DEF";
    ProgramSettings.unit_set = 0;
    ProgramSettings.gas_method = 1;
    make_lone_branch("LINE");
    command_seams().run_data_dialog = [&](int resource, int kind, const std::vector<int>& ids) {
        EXPECT_EQ(resource, 124);
        EXPECT_EQ(kind, 9027);
        EXPECT_EQ(ids.size(), 9u);
        EXPECT_TRUE(plat::file_exists(undo)) << "the undo copy is there while the dialog is open";
        ProgramSettings.unit_set = 1;
        ProgramSettings.gas_method = 0;
        ProgramSettings.ProgramOptions |= 0x80;
        Shell.PersonalSettingsName = "Changed";
        return 2;
    };
    Shell.PersonalSettingsName = "Mine";
    // Read before the command runs. The lambda above sets its bit only when the command calls it,
    // so this still holds the old options.
    const uint32_t options = ProgramSettings.ProgramOptions;
    CmPreferences();
    EXPECT_EQ(ProgramSettings.unit_set, 0);
    EXPECT_EQ(ProgramSettings.gas_method, 1);
    EXPECT_EQ(ProgramSettings.ProgramOptions, options);
    EXPECT_EQ(Shell.PersonalSettingsName, "Mine");
    EXPECT_EQ(Shell.DefaultsFileName, "PVN.DEF");
    EXPECT_FALSE(plat::file_exists(undo));
    EXPECT_STREQ(get_param_text(&current_branch_head, 109), "LINE") << "the current branch is loaded back";
}

TEST_F(PreferencesTest, ANewFlowAssumptionGoesIntoTheBranchFilesWhenTheUserSaysSo) {
    struct Case {
        const char* what;
        int highlighted;
        std::vector<int> answers;
        int other_branch_file_assumption;   // -1: not looked at
    };
    const Case kCases[] = {
        {"highlighted branch, Yes", 1, {plat::IDYES}, 1},
        // The calculation that follows stores the branches it reaches under the settings in force,
        // so after No what a branch file holds depends on how far it reached.
        {"highlighted branch, No", 1, {plat::IDNO}, -1},
        {"nothing highlighted: no question", 0, {}, 1},
    };
    for (const Case& c : kCases) {
        // Set back before the network is saved, because the previous case left it at 1. A 1 found
        // in the branch file afterwards then comes from the command and not from the saving.
        ProgramSettings.gas_method = 0;
        save_two_branch_network("C:\\NETS\\X.NET", true);
        reset_view(1);
        plat::CommonDialogScript files;
        files.add_file("C:\\NETS\\X.NET");
        load_or_merge_file(0);
        ASSERT_EQ(Network.ElementCount, 3);
        set_highlighted_branch(c.highlighted);
        command_seams().run_data_dialog = [](int, int, const std::vector<int>&) {
            ProgramSettings.gas_method = 1;
            return 1;
        };
        plat::MessageBoxScript boxes(c.answers);
        CmPreferences();
        if (!c.answers.empty()) {
            // The question must be the first box, but later ones are allowed, since a calculation
            // follows the answer.
            ASSERT_GE(boxes.count(), 1u) << c.what;
            EXPECT_EQ(boxes.log()[0].text, "Should these new preferences be applied to all branches in this Network?");
        }
        EXPECT_EQ(ProgramSettings.gas_method, 1) << c.what;
        if (c.other_branch_file_assumption < 0) {
            // Both ways out of the pass clear the network, so the next case doesn't start with
            // this one's branches.
            begin_built_network();
            continue;
        }
        // The flow-assumption word follows the six description texts of the file's trailer. (The
        // branch apart is one the calculation of the current branch does not reach: the
        // calculation stores the neighbours it reaches under the settings in force.)
        auto bytes = plat::read_whole_file("C:\\WORK\\B0700003.000");
        ASSERT_TRUE(bytes.has_value()) << c.what;
        // The sizes are unsigned: for a file shorter than the trailer the subtraction below would
        // wrap round to a huge offset.
        ASSERT_GT(bytes->size(), kBranchTrailerSize);
        const size_t at = bytes->size() - kBranchTrailerSize + 1000;
        // The word is stored low byte first, so the bytes 1 and 0 give 1.
        const int word = (*bytes)[at] | ((*bytes)[at + 1] << 8);
        EXPECT_EQ(word, c.other_branch_file_assumption) << c.what;
        begin_built_network();
    }
}

TEST_F(PreferencesTest, HazenWilliamsPrintsTheRoughnessWithoutAUnit) {
    // With this option on, the command opens form 122 with ten fields, where the Cancel test above
    // gets form 124 with nine.
    ProgramSettings.ProgramOptions |= 0x200;
    struct Case {
        uint32_t method_bits;
        int16_t decimals, category, display_row, base_row;
    };
    // The order matters, because the unit table is shared and keeps its state from case to case.
    // The last case, with neither method, shows that the row gets its 6 decimals and its unit rows
    // back after the two methods changed it.
    const Case kCases[] = {
        {kOptionHazenWilliams, 0, 999, 0, 0},
        {kOptionManning, 0, 999, 0, 0},
        {0, 6, 0, 2, 2},
    };
    for (const Case& c : kCases) {
        command_seams().run_data_dialog = [&](int resource, int, const std::vector<int>& ids) {
            EXPECT_EQ(resource, 122) << "the extended form";
            EXPECT_EQ(ids.size(), 10u);
            // Both bits are cleared first, so the method chosen by the previous case doesn't
            // remain set beside the new one.
            ProgramSettings.ProgramOptions &= ~(kOptionHazenWilliams | kOptionManning);
            ProgramSettings.ProgramOptions |= c.method_bits;
            return 1;
        };
        CmPreferences();
        const ParamUnitEntry& row = ParameterUnits[85];
        EXPECT_EQ(row.decimals, c.decimals) << c.method_bits;
        EXPECT_EQ(row.category, c.category) << c.method_bits;
        EXPECT_EQ(row.display_row, c.display_row) << c.method_bits;
        EXPECT_EQ(row.base_row, c.base_row) << c.method_bits;
    }
}
