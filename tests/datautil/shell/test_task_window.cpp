// The start of the utility: the task window with its menu, keys, tool bar and help line; the
// signal file of a run PVN4 started; the change markers.
#include "shell_fixture.h"

#include "dr_graph.h"
#include "editors.h"
#include "w_pvutils.h"

#include "platform/bitmap.h"
#include "platform/rcscript.h"
#include "platform/winui_app.h"
#include "platform/winui_dialog.h"
#include "platform/winui_window.h"

#include <chrono>

namespace {

using namespace shell_test;
namespace fs = std::filesystem;

// The start argument and the w_pvutils store belong to the module and not to a window, so they
// outlast the window of a test. They are put back both before and after each test, so that no
// signal file mark is carried into the next one.
class TaskWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        w_pvutils::reset();
        w_pvutils::set_start_argument("");
    }
    void TearDown() override {
        // The module is put back before the base class takes down its own set-up, the reverse of
        // the order in SetUp.
        w_pvutils::set_start_argument("");
        w_pvutils::reset();
        ShellTest::TearDown();
    }
};

TEST_F(TaskWindowTest, AStartWithoutArgumentShowsTheTaskWindow) {
    auto win = w_pvutils::create_task_window();
    EXPECT_EQ(win->text(), "PVN Utilities");
    EXPECT_TRUE(win->is_visible());
    const plat::Menu menu = win->menu();
    // An ASSERT, because the loop below reads eight positions from the menu.
    ASSERT_EQ(menu.count(), 8);
    const char* bar[] = {"&File", "F&luids", "&Pipes", "&Components", "&Materials", "Pump&s", "&Units", "&Help"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(menu.text_at(i), bar[i]);
    for (int id : {10445, 10454, 10456, 10465, 10466, 10467, 10469, 10486, 10495, 10497, 10498})
        EXPECT_TRUE(menu.contains(id)) << id;
    EXPECT_EQ(menu.text_of(10453), "Pump&s");

    plat::ToolBar& bar_buttons = win->tool_bar();
    EXPECT_EQ(bar_buttons.button_count(), 3);
    struct Button { int command; const char* tip; const char* hint; };
    const Button buttons[] = {{10444, "New", "New file"}, {10455, "Open", "Open file"}, {10497, "Help", "Help"}};
    for (const auto& b : buttons) {
        EXPECT_EQ(bar_buttons.tooltip(b.command), b.tip);
        EXPECT_EQ(bar_buttons.hint(b.command), b.hint);
    }
    EXPECT_EQ(win->status_text(), "");

    // The keys that act: the first entry of each key, without Shift, Ctrl or Alt.
    const plat::AcceleratorTable* keys = win->accelerator_table();
    ASSERT_NE(keys, nullptr);
    struct Key { int vk; int command; };
    // The virtual key code of a letter is its capital in ASCII, so 'N' can stand for the key
    // itself.
    const Key acting[] = {{'N', 10444}, {'O', 10455}, {'L', 10445}, {'P', 10446}, {'M', 10452},
                          {'S', 10453}, {'U', 10454}, {'X', 10467}, {'F', 10443}, {'C', 10447}, {'H', 10496}};
    for (const auto& k : acting) EXPECT_EQ(keys->command_for(k.vk, 0), k.command) << char(k.vk);
    // A key counts only with exactly its modifiers: S alone gives 10453, while Ctrl+S gives 0,
    // which means no command.
    EXPECT_EQ(keys->command_for('S', plat::KEY_CTRL), 0);

    EXPECT_TRUE(plat::control_class_registered("tableed_class"));
    // Without an argument there is no signal file to remember, so closing this window would have
    // nothing to delete.
    EXPECT_TRUE(w_pvutils::store().file_mark.empty());
    win->destroy();
}

TEST_F(TaskWindowTest, ToolBarPicturesAreShipped) {
    // No task window is made in this test, so the resources have to be registered by hand before
    // they can be looked up.
    w_pvutils::register_resources();
    for (int id : {10531, 10532, 10535, 10536, 10537, 10538}) {
        const plat::FileResource* r = plat::resources().bitmap(id);
        // An ASSERT, since the resource is dereferenced just below.
        ASSERT_NE(r, nullptr) << id;
        plat::Bitmap b;
        ASSERT_TRUE(b.load(r->host_path())) << r->host_path();
        EXPECT_EQ(b.width(), 20) << id;
        EXPECT_EQ(b.height(), 20) << id;
    }
}

TEST_F(TaskWindowTest, ScreenshotOfTheTaskWindow) {
    auto win = w_pvutils::create_task_window();
    // Lets waiting messages, painting among them, be handled before the picture is taken.
    plat::pump_waiting_messages();
    const fs::path png = fs::path(PVN_BINARY_DIR) / "screenshots" / "task_window.png";
    fs::create_directories(png.parent_path());
    ASSERT_TRUE(win->grab_to_png(png.string()));
    // The picture is read back from disk, so the checks look at what was really written.
    plat::Bitmap shot;
    ASSERT_TRUE(shot.load(png.string()));
    EXPECT_GT(shot.width(), 300);
    // The help line along the bottom in the grey of the bars.
    EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() - 4), plat::rgb(0xC0, 0xC0, 0xC0));
    win->destroy();
}

TEST_F(TaskWindowTest, ClosingAMenuModeStartDeletesNothing) {
    file("C:\\INST\\KDUTILS\\KD_INFO\\SIG1.TXT", " ");
    // None of these has a filled third part: "create::D::" splits into "create", "D" and an empty
    // text. The window therefore stays open for the user and no signal file is remembered.
    for (const char* argument : {"", "create", "create::D", "create::D::"}) {
        // Clears what the pass before left in the store, ahead of the new argument.
        w_pvutils::reset();
        w_pvutils::set_start_argument(argument);
        auto win = w_pvutils::create_task_window();
        EXPECT_TRUE(win->is_visible()) << argument;
        // Uses close, the user's way out, because that is the step which deletes a remembered
        // signal file.
        win->close();
        EXPECT_TRUE(win->is_destroyed()) << argument;
    }
    EXPECT_TRUE(plat::file_exists("C:\\INST\\KDUTILS\\KD_INFO\\SIG1.TXT"));
}

TEST_F(TaskWindowTest, AThreePartStartHidesTheWindowAndItsEndDeletesTheSignalFile) {
    file("C:\\INST\\KDUTILS\\KD_INFO\\SIG7.TXT", " ");
    folder("C:\\INST\\PUMPS");
    // The flag starts as true, so the test also fails if the editor never ran and could not set it
    // to false.
    bool ran = false, visible_during_task = true;
    // The editor is called from inside create_task_window, so it must be registered before the
    // window is made.
    editors::registry()["D"] = [&](plat::Window* parent) {
        ran = true;
        visible_during_task = parent && parent->is_visible();
        EXPECT_TRUE(datahandling::has_act_type("create"));
    };
    // The parts are divided by "::". The letter d becomes the kind "D", the third part is
    // remembered in capitals as the signal file, and the fourth part leaves no trace in the mark.
    w_pvutils::set_start_argument("create::d::c:\\inst\\kdutils\\kd_info\\sig7.txt::extra");
    auto win = w_pvutils::create_task_window();
    // The registered editor refers to local variables of this test, so it must not stay in the
    // registry after they are gone.
    editors::registry().clear();
    EXPECT_TRUE(ran) << "the pump editor of the upper-cased letter";
    EXPECT_FALSE(visible_during_task);
    // The task is over when create_task_window returns: the window is already gone and the signal
    // file deleted without a call to close.
    EXPECT_TRUE(win->is_destroyed());
    ASSERT_EQ(w_pvutils::store().file_mark.size(), 1u);
    EXPECT_EQ(w_pvutils::store().file_mark.items().front(), "C:\\INST\\KDUTILS\\KD_INFO\\SIG7.TXT");
    EXPECT_FALSE(plat::file_exists("C:\\INST\\KDUTILS\\KD_INFO\\SIG7.TXT"));
}

TEST_F(TaskWindowTest, TheDefaultTaskGoesOnInMenuModeAndKeepsTheSignalFile) {
    file("C:\\INST\\KDUTILS\\KD_INFO\\SIG2.TXT", " ");
    w_pvutils::set_start_argument("EDIT::C:\\INST\\PUMPS\\A.PMP::C:\\INST\\KDUTILS\\KD_INFO\\SIG2.TXT");
    // Unlike the three-part create run, this start returns with the window open, so the signal
    // file has to last until the window is closed.
    auto win = w_pvutils::create_task_window();
    EXPECT_TRUE(win->is_visible());
    EXPECT_TRUE(plat::file_exists("C:\\INST\\KDUTILS\\KD_INFO\\SIG2.TXT"));
    win->close();   // the user ends the utility: only now PVN4's wait ends
    EXPECT_FALSE(plat::file_exists("C:\\INST\\KDUTILS\\KD_INFO\\SIG2.TXT"));
}

TEST_F(TaskWindowTest, OnlyASignalFileOfThisInstallationIsDeleted) {
    file("C:\\INST\\KDUTILS\\KD_INFO\\SIG12.txt", " ");
    file("C:\\INST\\KDUTILS\\KD_INFO\\NOTES.TXT", "keep");
    file("C:\\INST\\KDUTILS\\KD_INFO\\SIG.TXT", "keep");
    file("C:\\INST\\KDUTILS\\SIG3.TXT", "keep");
    file("C:\\OTHER\\KDUTILS\\KD_INFO\\SIG4.TXT", "keep");
    file("C:\\INST\\DATA\\SIG5.TXT", "keep");
    struct Case { const char* mark; bool deleted; };
    // Only SIG with a number, directly in KDUTILS\KD_INFO of C:\INST, may go. The ".." parts are
    // resolved before the folder is compared: KD_INFO\..\..\DATA\SIG5.TXT ends in C:\INST\DATA and
    // is kept, while DATA\..\KDUTILS\KD_INFO\SIG12.TXT ends in the right folder and is deleted.
    const Case cases[] = {
        {"C:\\INST\\KDUTILS\\KD_INFO\\NOTES.TXT", false},
        {"C:\\INST\\KDUTILS\\KD_INFO\\SIG.TXT", false},
        {"C:\\INST\\KDUTILS\\SIG3.TXT", false},
        {"C:\\OTHER\\KDUTILS\\KD_INFO\\SIG4.TXT", false},
        {"C:\\INST\\KDUTILS\\KD_INFO\\..\\..\\DATA\\SIG5.TXT", false},
        {"C:\\INST\\DATA\\..\\KDUTILS\\KD_INFO\\SIG12.TXT", true},
        {"C:\\INST\\KDUTILS\\KD_INFO\\SIG99.TXT", true},   // already gone: nothing to say
    };
    for (const auto& c : cases) {
        w_pvutils::reset();
        // The mark is put straight into the store, so no start argument has to be taken apart. It
        // must come after the reset, which would clear it, and before the close, which uses it.
        w_pvutils::store().file_mark.add(c.mark);
        auto win = w_pvutils::create_task_window();
        const std::string host = plat::to_host_path(c.mark);
        // Noted before the close. Otherwise SIG99.TXT, which was never there, could not be told
        // from a file that has just been deleted.
        const bool existed = fs::exists(host);
        win->close();
        if (existed) {
            EXPECT_EQ(!fs::exists(host), c.deleted) << c.mark;
        }
        std::string target;
        // Asked after the close, when SIG12.TXT is already gone, and still true: the decision
        // rests on the path and not on whether the file exists.
        EXPECT_EQ(w_pvutils::signal_file_to_delete(c.mark, target), c.deleted) << c.mark;
    }
    EXPECT_TRUE(plat::file_exists("C:\\INST\\KDUTILS\\KD_INFO\\NOTES.TXT"));
    // The file was made as SIG12.txt and marked as SIG12.TXT, so the deletion must not depend on
    // capitals.
    EXPECT_FALSE(plat::file_exists("C:\\INST\\KDUTILS\\KD_INFO\\SIG12.TXT"));
    EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(TaskWindowTest, TheGraphsShowTheRememberedDateOfTheWorkingFile) {
    // This connects the date-time the graphs ask for with the one kept by filedt. Until one is
    // remembered the graphs get false.
    w_pvutils::install_services();
    std::string date, time;
    EXPECT_FALSE(dr_graph::filedatetime(date, time));
    filedt::add_filedatetime(" 7/ 3/2024", "9: 5: 3");
    ASSERT_TRUE(dr_graph::filedatetime(date, time));
    EXPECT_EQ(date, " 7/ 3/2024");
    EXPECT_EQ(time, "9: 5: 3");
}

class MarkerTest : public ShellTest {};

TEST_F(MarkerTest, AMarkerAfterASave) {
    folder("C:\\INST\\KDUTILS\\KD_INFO");
    const std::string info = "C:\\INST\\KDUTILS\\KD_INFO";
    // The text is 11 bytes long, so a size of 11 shows an untouched marker and 0 a rewritten one.
    file(info + "\\Hdata.txt", "old content");
    const fs::path host = plat::to_host_path(info + "\\Hdata.txt");
    // Two days back, so that a new write is later than this whatever the resolution of the file
    // times.
    const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(host, old_time);

    w_pvutils::updatepvnmarker("D", info);           // the editor did not save
    EXPECT_EQ(fs::file_size(host), 11u);
    EXPECT_EQ(fs::last_write_time(host), old_time);

    datahandling::set_filemodified();
    // "NOPATH" in place of a folder means there is nowhere to put a marker, so even a saved change
    // leaves the file alone.
    w_pvutils::updatepvnmarker("D", "NOPATH");
    EXPECT_EQ(fs::file_size(host), 11u);
    // With both a change and a real folder the marker is written anew as an empty file. Kind "D"
    // uses Hdata.txt, and no Ddata.txt appears.
    w_pvutils::updatepvnmarker("D", info);
    EXPECT_EQ(fs::file_size(host), 0u);
    EXPECT_GT(fs::last_write_time(host), old_time);
    EXPECT_FALSE(plat::file_exists(info + "\\Ddata.txt"));

    struct Case { const char* kind; const char* marker; };
    const Case cases[] = {{"U", "Udata.txt"}, {"F", "Fdata.txt"}, {"P", "Pdata.txt"}, {"M", "Mdata.txt"},
                          {"W", "Hdata.txt"}};
    for (const auto& c : cases) {
        // The change flag is not set again for each kind, so updatepvnmarker must leave it set
        // after writing a marker.
        w_pvutils::updatepvnmarker(c.kind, info);
        EXPECT_TRUE(plat::file_exists(info + "\\" + c.marker)) << c.kind;
    }
    w_pvutils::updatepvnmarker("D", "C:\\NOWHERE\\KD_INFO");   // cannot be made: skipped silently
    EXPECT_EQ(boxes_.count(), 0u);
}

}  // namespace

namespace {

// The file named on the command line is taken as Windows takes its "..": above the drive's root
// stays at the root. The file edited (and later saved) is the one inside the drive's folder.
TEST_F(TaskWindowTest, AnEditPathClimbsNoHigherThanItsDrive) {
    // The test needs the bytes of a real fluid file, because the start reads the file before the
    // editor runs. Without a shipped one it is skipped.
    const auto air = plat::read_whole_file(std::string(PVN_TEST_INSTALL_DIR) + "FLUIDS/AIR.FLD");
    if (!air) GTEST_SKIP() << "no shipped fluid files";
    folder("C:\\INST\\FLUIDS");
    folder("D:\\OUTSIDE");
    ASSERT_TRUE(plat::save_file_atomically("D:\\OUTSIDE\\X.FLD", *air));
    file("C:\\INST\\KDUTILS\\KD_INFO\\SIG7.TXT", " ");
    std::string working, name;
    // EDIT is given a path and no kind letter, so the run of the "F" editor also shows that the
    // kind was found from the file. It notes the working file and the second basic text, if there
    // is one.
    editors::registry()["F"] = [&](plat::Window*) {
        datahandling::workingfile_of("F", working);
        datahandling::Texts basic;
        if (datahandling::basic_data("F", basic) && basic.size() > 1) name = basic[1];
    };
    // Both ".." are used up at the root of the drive, so D:\..\..\OUTSIDE\X.FLD means
    // D:\OUTSIDE\X.FLD.
    w_pvutils::set_start_argument("EDIT::D:\\..\\..\\OUTSIDE\\X.FLD::C:\\INST\\KDUTILS\\KD_INFO\\SIG7.TXT");
    auto win = w_pvutils::create_task_window();
    editors::registry().clear();
    EXPECT_FALSE(name.empty()) << "the fluid file inside drive D: was read";
    const std::string host = plat::to_host_path(working);
    // rfind from position 0 gives 0 only if the path begins with the drive's folder. The added "/"
    // keeps out a folder whose name merely starts the same way.
    EXPECT_EQ(host.rfind(plat::drive_root_folder('d') + "/", 0), 0u) << host;
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "OUTSIDE")) << "nothing above the drive folders";
    // The run may have ended the window itself, so it is destroyed only if it is still there.
    if (!win->is_destroyed()) win->destroy();
}

}  // namespace
