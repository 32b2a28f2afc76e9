// The two ways the utility is used: one task for PVN4 from the start argument, with the task
// window hidden, and the menu-driven utility with its File commands, kind menus, keys, tool bar
// and About windows. The editors are the plain editor (or a fake registered for a kind).
#include "../shell/shell_fixture.h"

#include "REPORTS/pr_ops.h"
#include "editors.h"
#include "rules_db.h"
#include "tablestuff.h"
#include "utilfunc.h"
#include "w_pvutils.h"

#include "platform/bitmap.h"
#include "platform/process.h"
#include "platform/winui_app.h"
#include "platform/winui_dialog.h"
#include "platform/winui_window.h"

#include <chrono>
#include <filesystem>

namespace {

using namespace shell_test;
namespace fs = std::filesystem;

const char* kSignal = "C:\\INST\\KDUTILS\\KD_INFO\\SIG3.TXT";
const char* kInfo = "C:\\INST\\KDUTILS\\KD_INFO";

class TaskCommands : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        rules_db::reset();
        tablestuff::reset();
        utilfunc::reset();
        w_pvutils::reset();
        editors::registry().clear();
        w_pvutils::install_services();
        // 5 January, 37 hundredths into the second: new files are named a15<n>.
        plat::set_clock_for_tests([] {
            plat::LocalTime t{2027, 1, 5, 10, 20, 30, 2};
            t.hundredths = 37;
            return t;
        });
        folder(kInfo);
        for (const char* kind : {"FLUIDS", "PUMPS", "SLIBRARY", "UNITS"}) folder(std::string("C:\\INST\\") + kind);
    }
    void TearDown() override {
        editors::registry().clear();
        w_pvutils::set_start_argument("");
        w_pvutils::reset();
        utilfunc::reset();
        ShellTest::TearDown();
    }
    // Starts the utility as PVN4 does, with the task of the argument.
    std::unique_ptr<plat::FrameWindow> start(const std::string& verb, const std::string& item) {
        file(kSignal, " ");
        w_pvutils::set_start_argument(verb + "::" + item + "::" + kSignal);
        return w_pvutils::create_task_window();
    }
    // A shipped file copied into the installation of the test.
    void ship(const std::string& folder_name, const std::string& name) {
        const fs::path from = plat::to_host_path(plat::install_folder() + folder_name + "\\" + name);
        const fs::path to = plat::to_host_path("C:\\INST\\" + folder_name + "\\" + name);
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    }
    static bool marker(const std::string& name) { return plat::file_exists(std::string(kInfo) + "\\" + name); }
};

// ---- one task for PVN4 ----

TEST_F(TaskCommands, CreateAPumpHiddenThenEnd) {
    // Cancel in the editor: no marker, and the utility ends all the same.
    {
        plat::DialogScript script;
        bool visible = true;
        script.add([&](plat::Dialog& d) {
            visible = w_pvutils::task_window() && w_pvutils::task_window()->is_visible();
            EXPECT_EQ(d.text(), "Pump Data");
            d.press(plat::IDCANCEL);
        });
        auto win = start("create", "d");
        EXPECT_EQ(script.log().size(), 1u);
        EXPECT_FALSE(visible) << "no task window during the task";
        EXPECT_TRUE(win->is_destroyed());
        EXPECT_FALSE(plat::file_exists(kSignal));
        EXPECT_FALSE(marker("Hdata.txt"));
    }
    // OK saves a new file in the kind's folder under a fresh name and renews the marker.
    file(std::string(kInfo) + "\\Hdata.txt", "old");
    {
        plat::DialogScript script;
        script.add([](plat::Dialog& d) { d.press(plat::IDOK); });
        auto win = start("CREATE", "D");
        EXPECT_TRUE(win->is_destroyed());
    }
    EXPECT_TRUE(plat::file_exists("C:\\INST\\PUMPS\\a1537.pmp"));
    EXPECT_TRUE(marker("Hdata.txt"));
    EXPECT_EQ(fs::file_size(plat::to_host_path(std::string(kInfo) + "\\Hdata.txt")), 0u);
    EXPECT_FALSE(marker("Ddata.txt"));
    EXPECT_FALSE(plat::file_exists(kSignal));
    // The new file's name is told (PVN4 finds the file by the marker all the same).
    ASSERT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(boxes_.log()[0].caption, "File Saved");
}

TEST_F(TaskCommands, ARefusedArgumentIsReportedAndEndsTheUtility) {
    struct Case { const char* verb; const char* item; const char* text; };
    const Case cases[] = {
        {"open", "F", "OPEN is not a valid action.\n\nValid actions are CREATE or EDIT."},
        {"create", "FLD", "FLD is not a valid file type\n\nValid choices are ..."},
        {"A", "B", "B is not a valid file type\n\nValid choices are ..."},   // the type is tested first
        {"CREATE", "", " is not a valid file type\n\nValid choices are ..."},
    };
    for (const Case& c : cases) {
        boxes_.clear_log();
        w_pvutils::reset();
        plat::DialogScript no_editor;
        auto win = start(c.verb, c.item);
        EXPECT_TRUE(win->is_destroyed()) << c.verb;
        EXPECT_FALSE(plat::file_exists(kSignal)) << c.verb;
        ASSERT_EQ(boxes_.count(), 1u) << c.verb;
        EXPECT_EQ(boxes_.log()[0].text, c.text);
        EXPECT_EQ(boxes_.log()[0].caption, "Error");
        EXPECT_TRUE(no_editor.log().empty());
    }
}

TEST_F(TaskCommands, AnEditTaskThatCannotBeginGoesOnInMenuMode) {
    struct Case { const char* path; bool message; };
    const Case cases[] = {
        {"C:\\X\\A.TXT", true},
        {"C:\\X\\NOEXT", true},
        {"C:\\INST\\PIPES\\STEEL.SPC", false},   // the kind's folder is missing
    };
    for (const Case& c : cases) {
        boxes_.clear_log();
        w_pvutils::reset();
        auto win = start("edit", c.path);
        EXPECT_FALSE(win->is_destroyed()) << c.path;
        EXPECT_TRUE(win->is_visible()) << c.path;
        EXPECT_TRUE(plat::file_exists(kSignal)) << "PVN4 waits until the user ends the utility";
        ASSERT_EQ(boxes_.count(), c.message ? 1u : 0u) << c.path;
        if (c.message) {
            EXPECT_EQ(boxes_.log()[0].text,
                      "Specified Filenmae Does Not Have A Valid Filename Extension For A PVN Data File.");
        }
        win->close();
        EXPECT_FALSE(plat::file_exists(kSignal));
    }
}

TEST_F(TaskCommands, EditAFluidFileThroughItsPathAndMarkIt) {
    ship("FLUIDS", "AIR.FLD");
    plat::DialogScript script;
    std::string shown;
    script.add([&](plat::Dialog& d) {
        shown = d.item_text(101);
        EXPECT_TRUE(datahandling::has_act_type("edit"));
        d.press(plat::IDOK);
    });
    auto win = start("edit", "c:\\inst\\fluids\\air.fld");
    EXPECT_EQ(shown, "C:\\INST\\FLUIDS\\AIR.FLD") << "the upper-cased path";
    EXPECT_EQ(dbasedom::definedstartingpath("F").value_or(""), "C:\\INST\\FLUIDS");
    EXPECT_TRUE(marker("Fdata.txt"));
    EXPECT_TRUE(win->is_destroyed());
    EXPECT_FALSE(plat::file_exists(kSignal));
}

TEST_F(TaskCommands, AFileThatCannotBeReadAsksHowToGoOn) {
    ship("FLUIDS", "AIR.FLD");
    // A fluid: the note, then "Continue?"; another file chosen in the Open File dialog is edited.
    {
        plat::DialogScript script;
        script.add(10325, [](plat::Dialog& d) { d.press(10326); });   // Edit More Fluid Files
        script.add(10331, [](plat::Dialog& d) {
            d.set_item_text(10333, "AIR.FLD");
            d.press(plat::IDOK);
        });
        std::string edited;
        editors::registry()["F"] = [&](plat::Window*) {
            datahandling::workingfile_of("F", edited);
            datahandling::set_filemodified();
        };
        auto win = start("edit", "C:\\INST\\FLUIDS\\GONE.FLD");
        EXPECT_EQ(boxes_.log().at(0).text, "File (C:\\INST\\FLUIDS\\GONE.FLD) Cannot Be Opened!.");
        EXPECT_EQ(script.pending(), 0u);
        EXPECT_NE(upper_case(edited).find("AIR.FLD"), std::string::npos) << edited;
        EXPECT_TRUE(marker("Fdata.txt"));
        EXPECT_TRUE(win->is_destroyed());
    }
    // The second answer leaves the utility in menu mode.
    {
        boxes_.clear_log();
        w_pvutils::reset();
        plat::DialogScript script;
        script.add(10325, [](plat::Dialog& d) { d.press(10327); });
        auto win = start("edit", "C:\\INST\\FLUIDS\\GONE.FLD");
        EXPECT_TRUE(win->is_visible());
        EXPECT_TRUE(plat::file_exists(kSignal));
        win->close();
    }
    // A pump file has no question: the note, then the end.
    {
        boxes_.clear_log();
        w_pvutils::reset();
        plat::DialogScript script;
        auto win = start("edit", "C:\\INST\\PUMPS\\GONE.PMP");
        EXPECT_EQ(boxes_.count(), 1u);
        EXPECT_TRUE(script.log().empty());
        EXPECT_TRUE(win->is_destroyed());
        EXPECT_FALSE(plat::file_exists(kSignal));
    }
}

// ---- the menu-driven utility ----

TEST_F(TaskCommands, KindMenuItemsTranslateToFileCommands) {
    struct Case { const char* act; int item; int command; };
    const Case cases[] = {{"create", 10440, 10453}, {"edit", 10440, 10464}, {"create", 10432, 10445},
                          {"edit", 10441, 10465},   {"create", 10436, 10449}, {"print", 10440, 0},
                          {"create", 10445, 0},     {"create", 10434, 0}};
    for (const Case& c : cases) {
        int command = 0;
        EXPECT_EQ(w_pvutils::translate_to_menu_action(c.act, c.item, command), c.command != 0) << c.item;
        if (c.command) {
            EXPECT_EQ(command, c.command) << c.act << " " << c.item;
        }
    }
}

TEST_F(TaskCommands, NewCommandsStartFromAnEmptyStore) {
    auto win = w_pvutils::create_task_window();
    std::vector<std::string> seen;
    auto watch = [&](const char* kind) {
        editors::registry()[kind] = [&, kind](plat::Window* parent) {
            std::string line = kind;
            line += datahandling::has_act_type("create") ? " create" : " ?";
            if (rules_db::has_fact("codever")) line += " codever";
            if (dbasedom::hardware_label()) line += " label";
            if (rules_db::has_fact("BASEUNIT") || rules_db::has_fact("unitnum") || rules_db::has_fact("standunits"))
                line += " units";
            if (datahandling::store().basic_data.size()) line += " old data";
            if (filedt::filedatetime()) line += " old date";
            EXPECT_EQ(parent, win.get());
            seen.push_back(line);
        };
    };
    for (const char* kind : {"S", "T", "U", "D"}) watch(kind);
    auto dirty = [] {
        rules_db::add_fact("codever", "3");
        dbasedom::replace_hardware_label("Old label");
        for (const char* name : {"BASEUNIT", "unitnum", "standunits"}) rules_db::add_fact(name, "x");
        datahandling::store().basic_data.add({"S", {"old"}});
        filedt::add_filedatetime(" 1/ 2/2020", "3: 4: 5");
    };
    for (int command : {10449, 10450, 10454, 10453}) {
        dirty();
        win->send_command(command);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"S create units", "T create units", "U create codever label",
                                             "D create codever label units"}));
    win->destroy();
}

TEST_F(TaskCommands, NewPumpsFromTheMenuTheKindMenuAndTheKey) {
    auto win = w_pvutils::create_task_window();
    // Cancel: no marker.
    {
        plat::DialogScript script;
        script.add([](plat::Dialog& d) { d.press(plat::IDCANCEL); });
        EXPECT_TRUE(win->choose_menu_command(10453));
        EXPECT_EQ(script.log().size(), 1u);
        EXPECT_FALSE(marker("Hdata.txt"));
    }
    // Pumps > New, then the plain key S: each saves a new pump file and renews the marker.
    {
        plat::DialogScript script;
        script.add([](plat::Dialog& d) { d.press(plat::IDOK); });
        EXPECT_TRUE(win->choose_menu_command(10491));
        EXPECT_TRUE(marker("Hdata.txt"));
        EXPECT_TRUE(plat::file_exists("C:\\INST\\PUMPS\\a1537.pmp"));
        fs::remove(plat::to_host_path(std::string(kInfo) + "\\Hdata.txt"));
        script.add([](plat::Dialog& d) { d.press(plat::IDOK); });
        plat::press_key(*win, 'S');
        EXPECT_EQ(script.log().size(), 2u);
        EXPECT_TRUE(marker("Hdata.txt"));
        EXPECT_TRUE(plat::file_exists("C:\\INST\\PUMPS\\a1538.pmp"));
    }
    // F, C and H do nothing.
    {
        plat::DialogScript script;
        for (int key : {'F', 'C', 'H'}) plat::press_key(*win, key);
        EXPECT_TRUE(script.log().empty());
    }
    EXPECT_FALSE(win->is_destroyed());
    plat::press_key(*win, 'X');
    EXPECT_TRUE(win->is_destroyed());
}

TEST_F(TaskCommands, TheToolBarsKindMenuOpensTheChosenKind) {
    auto win = w_pvutils::create_task_window();
    std::string opened;
    editors::registry()["D"] = [&](plat::Window*) { opened = datahandling::has_act_type("create") ? "new pump" : "?"; };
    {
        plat::PopupMenuScript popup({10440});
        EXPECT_TRUE(win->tool_bar().click(10444));
        EXPECT_EQ(popup.shown(), 1);
    }
    EXPECT_EQ(opened, "new pump");
    // Dismissed: nothing opens and the new act_type stays; a later Open button with Size
    // Dependent opens the file dialog of kind S.
    {
        plat::PopupMenuScript popup({0});
        plat::DialogScript script;
        EXPECT_TRUE(win->tool_bar().click(10444));
        EXPECT_TRUE(script.log().empty());
        EXPECT_TRUE(datahandling::has_act_type("create"));
    }
    {
        plat::PopupMenuScript popup({10436});
        plat::DialogScript script;
        std::string kind;
        script.add(10331, [&](plat::Dialog& d) {
            if (!filesel::store().current_type.empty()) kind = filesel::store().current_type.items().front();
            d.press(plat::IDCANCEL);
        });
        EXPECT_TRUE(win->tool_bar().click(10455));
        EXPECT_EQ(script.log().size(), 1u);
        EXPECT_EQ(kind, "S");
        EXPECT_TRUE(datahandling::has_act_type("edit"));
    }
    win->destroy();
}

TEST_F(TaskCommands, OpenPumpsFromTheFileMenuOrThePumpsMenuEditsAndMarks) {
    ship("PUMPS", "BLOWER.PMP");
    auto win = w_pvutils::create_task_window();
    int edits = 0;
    editors::registry()["D"] = [&](plat::Window*) {
        ++edits;
        EXPECT_TRUE(datahandling::has_act_type("edit"));
        EXPECT_TRUE(datahandling::store().basic_data.size() > 0) << "the file was loaded";
        datahandling::set_filemodified();
    };
    for (int command : {10464, 10492}) {
        fs::remove(plat::to_host_path(std::string(kInfo) + "\\Hdata.txt"));
        plat::DialogScript script;
        script.add(10331, [](plat::Dialog& d) {
            d.set_item_text(10333, "BLOWER.PMP");
            d.press(plat::IDOK);
        });
        win->send_command(command);
        EXPECT_EQ(script.pending(), 0u) << command;
        EXPECT_TRUE(marker("Hdata.txt")) << command;
    }
    EXPECT_EQ(edits, 2);
    // Cancel in the file dialog: no editor, no marker.
    fs::remove(plat::to_host_path(std::string(kInfo) + "\\Hdata.txt"));
    plat::DialogScript script;
    script.add(10331, [](plat::Dialog& d) { d.press(plat::IDCANCEL); });
    win->send_command(10464);
    EXPECT_EQ(edits, 2);
    EXPECT_FALSE(marker("Hdata.txt"));
    win->destroy();
}

TEST_F(TaskCommands, HelpPrintOptionsAndTwoAboutWindows) {
    file("C:\\INST\\PVUSERMAN.pdf", "%PDF");
    std::vector<std::string> documents;
    plat::set_document_opener_for_tests([&](const std::string& host) {
        documents.push_back(host);
        return true;
    });
    auto win = w_pvutils::create_task_window();
    EXPECT_TRUE(win->tool_bar().click(10497));
    plat::set_document_opener_for_tests({});
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_NE(documents[0].find("PVUSERMAN.pdf"), std::string::npos);

    {
        plat::DialogScript options;
        options.add(pr_ops::kPrintOptionsDialog, [](plat::Dialog& d) { d.press(plat::IDCANCEL); });
        win->send_command(10466);
        ASSERT_EQ(options.log().size(), 1u) << "File > Print Options opens its dialog";
        EXPECT_EQ(boxes_.count(), 0u);
    }
    int print_options = 0;
    auto saved = w_pvutils::print_options_dialog;
    w_pvutils::print_options_dialog = [&](plat::Window* parent) {
        EXPECT_EQ(parent, win.get());
        ++print_options;
    };
    win->choose_menu_command(10466);
    w_pvutils::print_options_dialog = saved;
    EXPECT_EQ(print_options, 1);

    EXPECT_TRUE(win->choose_menu_command(10498));
    EXPECT_TRUE(win->choose_menu_command(10498));
    auto abouts = w_pvutils::about_windows();
    ASSERT_EQ(abouts.size(), 2u);
    EXPECT_EQ(abouts[0]->text(), "Vuzurivu");
    EXPECT_TRUE(abouts[0]->is_visible());
    abouts[0]->update();
    const fs::path png = fs::path(PVN_BINARY_DIR) / "screenshots" / "about_window.png";
    fs::create_directories(png.parent_path());
    ASSERT_TRUE(abouts[0]->grab_to_png(png.string()));
    plat::Bitmap shot;
    ASSERT_TRUE(shot.load(png.string()));
    EXPECT_EQ(shot.pixel(240, 290), plat::rgb(255, 255, 255)) << "white below the text";
    EXPECT_NE(shot.pixel(20, 30), plat::rgb(255, 255, 255)) << "the banner at the top";

    // A menu command that reaches an About window goes on to the task window.
    plat::DialogScript script;
    script.add([](plat::Dialog& d) { d.press(plat::IDCANCEL); });
    abouts[1]->send_command(10453);
    EXPECT_EQ(script.log().size(), 1u);

    // OK closes only its own window.
    auto* ok = dynamic_cast<plat::Control*>(abouts[0]->find_child(10499));
    ASSERT_NE(ok, nullptr);
    ok->click();
    EXPECT_EQ(w_pvutils::about_windows().size(), 1u);
    EXPECT_TRUE(win->is_visible());
    win->choose_menu_command(10467);   // File > Exit: the task window and its About window go
    EXPECT_TRUE(win->is_destroyed());
    EXPECT_TRUE(w_pvutils::about_windows().empty());
}

}  // namespace
