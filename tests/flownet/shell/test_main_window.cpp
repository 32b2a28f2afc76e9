// The main frame: bars and run-time menus, the recent list, titles, the minute timer with the
// automatic backup, the splash and the About box.
#include "shell_fixture.h"

#include "shell/busy.h"
#include "shell/registry_settings.h"

#include "netwin/hit_tests.h"
#include "platform/bitmap.h"
#include "platform/icon_file.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/seams.h"
#include "platform/winfile.h"
#include "platform/winui_dialog.h"
#include "platform/winpath.h"

#include <cctype>
#include <filesystem>
#include <fstream>

using namespace shell_test;

namespace {

// Fixture for tests that need the real main window but not real network files. The save, store and
// load seams are replaced by recorders, so a test can check which path was written and how often
// the current branch was put away and brought back. SetUp does not create the window: several
// tests must first set options, recent files or a startup network that take effect while the
// window is built, and then call open_window themselves.
class MainWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        init_run_folders();
        Shell.WorkingFolder = root_.string();
        // Three arbitrary bytes go to the given path, so a test can check that the file exists
        // without a network being serialised.
        shell_seams().save_network_file = [this](const std::string& path, int) {
            saved_.push_back(path);
            return plat::save_file_atomically(path, std::vector<uint8_t>{1, 2, 3});
        };
        shell_seams().store_branch = [this] { ++stores_; };
        shell_seams().load_branch = [this](int) { ++loads_; };
    }
    // Whatever the window reads while it is built must be set before this call; later changes need
    // a rebuild or refresh function.
    void open_window() {
        init_main_window();
        ASSERT_NE(main_frame(), nullptr);
    }
    std::vector<std::string> saved_;
    int stores_ = 0, loads_ = 0;
};

}  // namespace

TEST_F(MainWindowTest, FrameHasMenusBarsAndStatusBar) {
    open_window();
    plat::FrameWindow& f = *main_frame();
    EXPECT_EQ(f.text(), "PV Gridvane [No Name]");
    plat::Menu bar = f.menu();
    // The popup positions are part of the contract: other tests here fetch File, Units and Help by
    // the indexes 0, 5 and 7.
    ASSERT_EQ(bar.count(), 8);
    EXPECT_EQ(bar.text_at(0), "&File");
    EXPECT_EQ(bar.text_at(5), "&Units");
    EXPECT_EQ(bar.text_at(7), "&Help");
    ASSERT_NE(f.accelerator_table(), nullptr);
    EXPECT_EQ(f.accelerator_table()->command_for('N', plat::KEY_CTRL), 1027);
    EXPECT_EQ(f.accelerator_table()->command_for(plat::VK_DOWN, plat::KEY_SHIFT), 1378);
    // Fourteen file and view buttons, exit and the calculation switch.
    EXPECT_EQ(f.tool_bar().button_count(), 16);
    EXPECT_EQ(f.tool_box().button_count(), 22);
    EXPECT_EQ(f.tool_box().tooltip(1152), "Zoom out to see more");
    // The same command has two texts: a short tooltip on its button and this longer hint on the
    // status bar.
    f.show_command_hint(1152);
    EXPECT_EQ(f.status_text(), "Zooms the display out (to see more of the screen)");
    ASSERT_NE(network_window(), nullptr);
    // Both timers belong to the network window, not to the frame.
    EXPECT_TRUE(network_window()->has_timer(3));
    EXPECT_TRUE(network_window()->has_timer(4));
}

TEST_F(MainWindowTest, ControlBarGrowsWithOptionsAndLogMask) {
    // The option bit and the log mask are both set before the window exists, because the button
    // count is read straight after creation with no rebuild between.
    ProgramSettings.ProgramOptions |= 0x20;
    DiagnosticLog.log_mask = 1;
    open_window();
    EXPECT_EQ(main_frame()->tool_bar().button_count(), 16 + 4 + 1) << "page buttons and the log mode";
    EXPECT_EQ(DiagnosticLog.log_mask, 0u) << "category A alone shows the button without logging";
}

TEST_F(MainWindowTest, RunTimeMenus) {
    Shell.RecentFiles[0] = "C:\\NETS\\A.NET";
    // The file name alone is 64 characters long. The menu label drops the folder, upper-cases the
    // name, keeps 46 characters and adds three dots, 49 in all.
    Shell.RecentFiles[1] = "/home/user/" + std::string(60, 'x') + ".net";
    open_window();
    build_file_menu();
    plat::Menu file = main_frame()->menu().popup_at(0);
    EXPECT_EQ(file.text_at(0), "&New\tCtrl-N");
    // The first recent entry is found by its command, 1117, so the test does not depend on how
    // many items stand above it. The second entry, a separator and Exit must follow directly.
    int first_recent = -1;
    for (int i = 0; i < file.count(); ++i)
        if (file.command_at(i) == 1117) first_recent = i;
    ASSERT_GE(first_recent, 0);
    EXPECT_EQ(file.text_at(first_recent), "&1  A.NET");
    EXPECT_EQ(file.text_at(first_recent + 1), "&2  " + std::string(46, 'X') + "...");
    EXPECT_TRUE(file.is_separator(first_recent + 2));
    EXPECT_EQ(file.command_at(first_recent + 3), 24310);
    EXPECT_FALSE(Shell.FileMenuStale);

    build_help_menu();
    plat::Menu help = main_frame()->menu().popup_at(7);
    EXPECT_FALSE(help.contains(1127)) << "no Getting Started pages";
    EXPECT_EQ(help.count(), 4);
    // The existence of this one page is enough to bring in command 1127, and the menu grows from 4
    // to 6 items. The popup is fetched again after the rebuild instead of reusing the earlier one.
    touch(install_ / "DEMO" / "PAGE000.TXT");
    build_help_menu();
    help = main_frame()->menu().popup_at(7);
    EXPECT_TRUE(help.contains(1127));
    EXPECT_EQ(help.count(), 6);

    build_units_menu();
    plat::Menu units = main_frame()->menu().popup_at(5);
    EXPECT_EQ(units.command_at(0), 1161);
    EXPECT_EQ(units.text_at(0), "&Add New Unit Category");
}

TEST_F(MainWindowTest, RecentListMovesAndDrops) {
    open_window();
    // Names are given in mixed case and stored upper-cased, newest first, so the first one added
    // ends up at index 2.
    for (const char* f : {"c:\\a.net", "C:\\B.NET", "C:\\C.NET"}) add_recent_file(f);
    EXPECT_EQ(Shell.RecentFiles[0], "C:\\C.NET");
    EXPECT_EQ(Shell.RecentFiles[2], "C:\\A.NET");
    // The match ignores case, so the list C, B, A becomes A, C, B and no fourth slot is filled.
    add_recent_file("C:\\a.NET");   // third: moves to the top, the others keep their order
    EXPECT_EQ(Shell.RecentFiles[0], "C:\\A.NET");
    EXPECT_EQ(Shell.RecentFiles[1], "C:\\C.NET");
    EXPECT_EQ(Shell.RecentFiles[2], "C:\\B.NET");
    EXPECT_EQ(Shell.RecentFiles[3], "");
    // Three files plus six more fill all nine slots: N5 down to N0, then A, C and B, which puts B
    // at index 8.
    for (int i = 0; i < 6; ++i) add_recent_file("C:\\N" + std::to_string(i) + ".NET");
    EXPECT_EQ(Shell.RecentFiles[8], "C:\\B.NET") << "nine files";
    add_recent_file("C:\\N7.NET");
    EXPECT_EQ(Shell.RecentFiles[0], "C:\\N7.NET");
    EXPECT_EQ(Shell.RecentFiles[8], "C:\\C.NET") << "a tenth file pushes the oldest, B.NET, out";
    // The slots are stored as the values R0 to R8. The test makes no separate save call, so adding
    // a file must already have written them.
    auto key = plat::reg_open_key(kRegistryKey);
    ASSERT_TRUE(key);
    EXPECT_EQ(plat::reg_query_value(*key, "R0").value_or(""), "C:\\N7.NET");
    EXPECT_EQ(plat::reg_query_value(*key, "R8").value_or(""), "C:\\C.NET");
    // Command 1125 is 1117 + 8, the ninth recent entry. It is there without a call to
    // build_file_menu in this test.
    plat::Menu file = main_frame()->menu().popup_at(0);
    EXPECT_TRUE(file.contains(1125));
}

// One file under two spellings (a host path, and the same path upper-cased as the title shows it)
// is one entry of the list, moved to the top.
TEST_F(MainWindowTest, RecentListKeepsOneFileOnce) {
    open_window();
    // The file is really created, under a mixed-case name. On a case-sensitive host the
    // upper-cased path is a different name to the file system, yet the list must still treat both
    // as one file.
    const std::filesystem::path file = std::filesystem::path(plat::to_host_path("C:\\NETS")) / "Cooling.net";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "x";
    add_recent_file(file.string());
    add_recent_file("C:\\OTHER.NET");
    std::string upper = file.string();
    // The cast to unsigned char is needed because toupper is undefined for negative char values,
    // which non-ASCII path bytes can be.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    add_recent_file(upper);
    EXPECT_EQ(Shell.RecentFiles[0], upper);
    EXPECT_EQ(Shell.RecentFiles[1], "C:\\OTHER.NET");
    EXPECT_EQ(Shell.RecentFiles[2], "") << "the file is listed twice";
}

TEST_F(MainWindowTest, Titles) {
    // The title is computed from the shell state alone, so it can be checked before any window
    // exists; refresh_title later copies it to the frame.
    EXPECT_EQ(document_title(), "PV Gridvane [No Name]");
    Shell.DocumentFileName = "c:\\nets\\a.net";
    EXPECT_EQ(document_title(), "PV Gridvane [Network - C:\\NETS\\A.NET] (unmodified)");
    EXPECT_EQ(Shell.DocumentFileName, "C:\\NETS\\A.NET") << "upper-cased in place";
    BranchFiles.NetworkModified = 1;
    // A modified network loses the suffix but keeps the space after the bracket, so the trailing
    // blank in the expected text is deliberate.
    EXPECT_EQ(document_title(), "PV Gridvane [Network - C:\\NETS\\A.NET] ");
    open_window();
    refresh_title();
    EXPECT_EQ(main_frame()->text(), "PV Gridvane [Network - C:\\NETS\\A.NET] ");
    Shell.CurrentFilePath = "X.BCH";
    int solves = 0;
    shell_seams().solve_empty_branch = [&] { ++solves; };
    // Passing 0 goes back to an empty branch: the current path is cleared, the empty branch is
    // solved once and the branch head gets its starting kind and status.
    set_document_title(0);
    EXPECT_EQ(Shell.CurrentFilePath, "");
    EXPECT_EQ(solves, 1);
    EXPECT_EQ(current_branch_head.kind, 10);
    EXPECT_EQ(current_branch_head.status[109], 129);
}

TEST_F(MainWindowTest, BackupEveryIntervalWhenIdle) {
    open_window();
    const std::string backup = backup_network_path();
    EXPECT_EQ(backup, "C:\\WINDOWS\\TEMP\\PVNBAK.NET");

    // An empty network is never backed up.
    ProgramSettings.backup_interval = 1;
    // The interval is in minutes, and 60000 ms is exactly one tick of the minute timer.
    plat::advance_timers(60000);
    EXPECT_TRUE(saved_.empty());

    // The network must count as non-empty for a backup to happen, so the element count is set by
    // hand along with the added element.
    append_network_element(1, 1);
    Network.ElementCount = 2;
    // Restarting the count removes any effect of the minute that passed with an empty network.
    Shell.MinuteCounter = 0;
    plat::advance_timers(60000);
    ASSERT_EQ(saved_.size(), 1u);
    EXPECT_EQ(saved_[0], backup);
    EXPECT_TRUE(plat::file_exists(backup));
    EXPECT_EQ(stores_, 1);
    EXPECT_EQ(loads_, 1) << "the current branch is loaded back";
    EXPECT_EQ(Shell.MinuteCounter, 0);
    EXPECT_EQ(Shell.BusyLevel, 0);

    // A busy minute defers the backup to the next idle minute.
    saved_.clear();
    // The counter stays at 1 during the busy minute instead of being reset, so the backup is still
    // due at the next idle minute.
    Shell.BusyLevel = 1;
    plat::advance_timers(60000);
    EXPECT_TRUE(saved_.empty());
    EXPECT_EQ(Shell.MinuteCounter, 1);
    Shell.BusyLevel = 0;
    plat::advance_timers(60000);
    EXPECT_EQ(saved_.size(), 1u);
    EXPECT_EQ(Shell.MinuteCounter, 0);

    // Interval 0: never.
    saved_.clear();
    ProgramSettings.backup_interval = 0;
    plat::advance_timers(10 * 60000);
    EXPECT_TRUE(saved_.empty());
}

TEST_F(MainWindowTest, TickTimerCountsTenSeconds) {
    open_window();
    const int64_t ticks = plat::tick_count();
    // 35 seconds hold three full periods of ten; the remaining five count for nothing. The
    // platform's own count is compared as a difference, since it need not start at zero.
    plat::advance_timers(35000);
    EXPECT_EQ(Shell.TickCounter, 3);
    EXPECT_EQ(plat::tick_count() - ticks, 3);
}

TEST_F(MainWindowTest, BackupOfferAfterAnInterruptedRun) {
    std::vector<std::string> opened;
    shell_seams().open_network_file = [&](const std::string& p, int) { return opened.push_back(p), true; };
    // The scripted answers are used in order: No for the first question, Yes for the second.
    plat::MessageBoxScript boxes({plat::IDNO, plat::IDYES});
    // With no backup file no box is shown, so the No answer is still waiting for the next call.
    check_backup();
    EXPECT_EQ(boxes.count(), 0u) << "no backup, no question";
    ASSERT_TRUE(plat::save_file_atomically(backup_network_path(), {1}));
    // Answering No opens nothing and leaves the backup in place, which is why the second call can
    // ask again and, on Yes, open it.
    check_backup();
    check_backup();
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.log()[0].caption, "Warning");
    EXPECT_EQ(opened, std::vector<std::string>{backup_network_path()});
}

TEST_F(MainWindowTest, SavedRectangle) {
    plat::Rect r;
    EXPECT_FALSE(saved_frame_rect(r)) << "no WindowBottom: maximised";
    // The saved rectangle is only 100 by 100. Its top left corner is kept and its size is raised
    // to 400 by 300, giving a right edge of 50 + 400 = 450 and a bottom of 60 + 300 = 360.
    Shell.WindowRect = SavedWindowRect{50, 60, 150, 160};
    ASSERT_TRUE(saved_frame_rect(r));
    EXPECT_EQ(r, (plat::Rect{50, 60, 450, 360}));
    // At 500 by 600 this one is large enough, so only its position makes the function fall back to
    // the desktop.
    Shell.WindowRect = SavedWindowRect{100000, 0, 100500, 600};
    ASSERT_TRUE(saved_frame_rect(r));
    EXPECT_EQ(r.left, plat::desktop_rect().left) << "off the screen to the right: the desktop";
}

TEST_F(MainWindowTest, SplashClosesSoonWithANetworkAndLateWithout) {
    std::vector<std::string> opened;
    // Stands for a successful load: it leaves a non-empty network but sets no name, so the name in
    // the title below must come from the startup path.
    shell_seams().open_network_file = [&](const std::string& p, int) {
        opened.push_back(p);
        append_network_element(1, 1);
        Network.ElementCount = 2;
        return true;
    };
    Shell.StartupNetwork = "C:\\NETS\\A.NET";
    open_window();
    std::vector<int> posted;
    for (int c : {1126, 1127}) network_window()->on_command(c, [&posted, c] { posted.push_back(c); });
    // Stopping at 99 ms and then adding 1 pins the closing time to exactly 100 ms when a startup
    // network is given.
    plat::advance_timers(99);
    EXPECT_TRUE(splash_open());
    plat::advance_timers(1);
    EXPECT_FALSE(splash_open());
    EXPECT_EQ(opened, std::vector<std::string>{"C:\\NETS\\A.NET"});
    EXPECT_EQ(main_frame()->text(), "PV Gridvane [Network - C:\\NETS\\A.NET] (unmodified)");
    EXPECT_TRUE(Shell.StartupNetwork.empty());
    // The follow-up commands wait in the message queue, so the handlers record nothing until it is
    // pumped.
    plat::pump_waiting_messages();
    EXPECT_EQ(posted, std::vector<int>{1126}) << "the Getting Started flag is clear";
    EXPECT_FALSE(Shell.FileMenuStale) << "the File menu was built";

    // The second half needs a new window and an empty network. The startup name was already used
    // up above, so this run has none and gets the long splash.
    destroy_main_window();
    reset_network();
    Shell.TourStartFlag = 1;
    open_window();
    posted.clear();
    // The handlers belonged to the destroyed window and must be registered again on the new one.
    for (int c : {1126, 1127}) network_window()->on_command(c, [&posted, c] { posted.push_back(c); });
    EXPECT_EQ(splash_interval_ms(), 4000);
    plat::advance_timers(3999);
    EXPECT_TRUE(splash_open());
    plat::advance_timers(1);
    EXPECT_FALSE(splash_open());
    plat::pump_waiting_messages();
    EXPECT_EQ(posted, (std::vector<int>{1126, 1127}));
    EXPECT_EQ(main_frame()->text(), "PV Gridvane [No Name]");
}

TEST_F(MainWindowTest, UnreadableStartupNetworkLeavesNoName) {
    Shell.StartupNetwork = "C:\\NETS\\BAD.NET";
    open_window();
    // The open fails when the splash ends, so the startup name must not be left as the document's
    // name.
    plat::advance_timers(100);
    EXPECT_EQ(Shell.DocumentFileName, "");
    EXPECT_EQ(main_frame()->text(), "PV Gridvane [No Name]");
}

TEST_F(MainWindowTest, ClickEndsTheSplash) {
    open_window();
    ASSERT_TRUE(splash_open());
    ASSERT_NE(splash_window(), nullptr);
    // No timer is advanced here, so only the click can have closed the splash.
    plat::click_mouse(*splash_window(), plat::Point{5, 5});
    EXPECT_FALSE(splash_open());
}

TEST(RunningTime, Texts) {
    struct Case { int minutes; const char* text; };
    // 1440 minutes still read as 24 hours, while 1505 are split into 1 day, 1 hour and 5 minutes.
    // Units stay plural even for 1, and zero minutes give an empty text.
    const Case cases[] = {
        {0, ""},
        {1, "Running for 1 minutes"},
        {59, "Running for 59 minutes"},
        {90, "Running for 1 hours, 30 minutes"},
        {24 * 60, "Running for 24 hours, 0 minutes"},
        {25 * 60 + 5, "Running for 1 days, 1 hours, 5 minutes"},
        {49 * 60, "Running for 2 days, 1 hours, 0 minutes"},
    };
    for (const Case& c : cases) EXPECT_EQ(running_time_text(c.minutes), c.text) << c.minutes;
}

TEST_F(MainWindowTest, AboutShowsTheRunningTime) {
    // The start is moved back 5400 seconds, which is 90 minutes.
    Shell.StartSeconds = plat::now_seconds() - 90 * 60;
    open_window();
    std::string shown;
    plat::DialogScript script;
    // This runs while the modal dialog is open, inside send_command below. The timer has to
    // advance before the text is read, and the text has to be read before OK closes the dialog.
    script.add(921, [&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "About");
        plat::advance_timers(50);
        shown = d.item_text(14309);
        d.press(plat::IDOK);
    });
    network_window()->send_command(1017);
    EXPECT_NE(shown.find("Version 4.16"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Running for 1 hours, 30 minutes"), std::string::npos) << shown;
    EXPECT_FALSE(Shell.AboutOpen);
}

// ---- busy protocol ----

TEST_F(MainWindowTest, BusyLevelsNestAndRestoreTheCursor) {
    // begin_busy returns the level it replaced, and the caller hands that value back to end_busy.
    // The inner pair therefore returns to level 1 with the wait cursor still on, and only the
    // outer end_busy(0) brings back the arrow.
    EXPECT_EQ(begin_busy(1), 0);
    EXPECT_EQ(Shell.BusyLevel, 1);
    EXPECT_EQ(plat::current_cursor().kind(), plat::StdCursor::Wait);
    EXPECT_EQ(begin_busy(1), 1);
    EXPECT_EQ(Shell.BusyLevel, 1);
    end_busy(1);
    EXPECT_EQ(plat::current_cursor().kind(), plat::StdCursor::Wait);
    end_busy(0);
    EXPECT_EQ(Shell.BusyLevel, 0);
    EXPECT_EQ(plat::current_cursor().kind(), plat::StdCursor::Arrow);
}

TEST_F(MainWindowTest, WaitingForIdleProcessesMessages) {
    plat::DrawWindow other(nullptr);
    other.set_handler([](plat::Window&, const plat::Event& e) {
        if (e.kind == plat::EventKind::User) Shell.BusyLevel = 0;   // the outer work ends
        return e.kind == plat::EventKind::User;
    });
    // Level 3 plays the part of work still running. begin_busy(0) has to dispatch the posted
    // event, whose handler drops the level to 0, before it can return; the result is then 0 and
    // not 3.
    Shell.BusyLevel = 3;
    other.post(plat::Event::user(0, 0));
    EXPECT_EQ(begin_busy(0), 0);
    EXPECT_EQ(Shell.BusyLevel, 0);
    Shell.BusyLevel = 1000;
    EXPECT_EQ(begin_busy(0), 1000) << "level 1000 and above never waits";
}

TEST_F(MainWindowTest, BranchErrorWarningOnceAtIdle) {
    open_window();
    plat::MessageBoxScript boxes;
    bool dialog = true;
    shell_seams().dialog_open = [&] { return dialog; };
    Shell.BranchErrorsPending = true;
    // Going from idle to level 1 and back again reaches idle, the moment at which a pending
    // warning may be shown. With a dialog open the warning stays pending for a later return to
    // idle.
    end_busy(begin_busy(1));
    EXPECT_EQ(boxes.count(), 0u) << "kept while a data dialog is open";
    dialog = false;
    end_busy(begin_busy(1));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.log()[0].caption, "Warning");
    EXPECT_TRUE(boxes.log()[0].text.starts_with("One or more branches have errors or warnings"));
    // The warning was used up by the previous pass, so another return to idle shows nothing.
    end_busy(begin_busy(1));
    EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(MainWindowTest, ClosingTheFrameAsksTheApplication) {
    TR537App app;
    Shell.WindowRect = SavedWindowRect{10, 20, 700, 500};
    open_window();
    // A non-empty, modified network is what makes closing ask a question.
    append_network_element(1, 1);
    Network.ElementCount = 2;
    BranchFiles.NetworkModified = 1;
    {
        // The inner scope ends this script before the next one is created, so Cancel and No cannot
        // be mixed up.
        plat::MessageBoxScript boxes({plat::IDCANCEL});
        network_window()->send_command(24310);   // File Exit
        EXPECT_FALSE(main_frame()->is_destroyed()) << "Cancel keeps the program open";
        EXPECT_EQ(boxes.count(), 1u);
    }
    plat::MessageBoxScript boxes({plat::IDNO});
    main_frame()->close();
    EXPECT_TRUE(main_frame()->is_destroyed());
    // Closing writes the frame's last position back to the shell state.
    const plat::Rect r = main_frame()->window_rect();
    EXPECT_EQ(Shell.WindowRect.left, r.left);
    EXPECT_EQ(Shell.WindowRect.bottom, r.bottom);
}

TEST_F(MainWindowTest, InsertAndUnitsCommands) {
    open_window();
    std::vector<std::string> calls;
    shell_seams().clear_pending_annotation = [&] { calls.push_back("clear"); };
    shell_seams().run_data_utility = [&](int mode, const std::string& verb, const std::string& item) {
        calls.push_back(std::to_string(mode) + " " + verb + " " + item);
    };
    // Records the busy level seen during the call, which shows that the utility's work runs at
    // level 1.
    shell_seams().check_catalogue_marker = [&](const std::string& k) {
        calls.push_back("marker " + k + " busy " + std::to_string(Shell.BusyLevel));
    };
    shell_seams().unit_conversion_dialog = [&](int i) { calls.push_back("units " + std::to_string(i)); };
    std::vector<int> inserted;
    network_window()->on_command(1048, [&] { inserted.push_back(1048); });
    {
        // The script picks 1048 from the popup, and the choice must arrive at the network window
        // as an ordinary command.
        plat::PopupMenuScript popups({1048});
        network_window()->send_command(1158);
        EXPECT_EQ(popups.shown(), 1);
    }
    Shell.BusyLevel = 1;
    {
        plat::PopupMenuScript popups({1048});
        network_window()->send_command(1108);
        EXPECT_EQ(popups.shown(), 0) << "not while busy";
    }
    Shell.BusyLevel = 0;
    EXPECT_EQ(inserted, std::vector<int>{1048});
    network_window()->send_command(1161);
    network_window()->send_command(1165);
    EXPECT_EQ(calls, (std::vector<std::string>{"clear", "1 create U", "marker U busy 1", "units 2"}));
    EXPECT_EQ(fluid_popup_menu().text_of(8001), "&Water...");
    EXPECT_EQ(show_results_popup_menu().count(), 15);
    EXPECT_EQ(component_popup_menu().command_at(4), 7037);
}

TEST_F(MainWindowTest, ClosingTheBranchWindow) {
    open_window();
    std::vector<std::string> calls;
    shell_seams().save_document_as = [&] { return calls.push_back("save as"), true; };
    shell_seams().close_branch_view = [&](int how) { calls.push_back("close " + std::to_string(how)); };
    // Only the second and third commands use these answers, since the first finds an unchanged
    // branch.
    plat::MessageBoxScript boxes({plat::IDYES, plat::IDNO});
    network_window()->send_command(24339);   // unchanged: no question
    Shell.BranchModified = 1;
    network_window()->send_command(24339);
    // The stubbed save does not clear BranchModified, so the question comes again; No closes
    // without saving.
    network_window()->send_command(24339);
    EXPECT_EQ(calls, (std::vector<std::string>{"close 1", "save as", "close 1", "close 1"}));
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.log()[0].text, "Changes have been made to this branch.  Should this branch be save before it is closed?");
    EXPECT_FALSE(network_window()->command_enabled(24331)) << "no component in the current branch";
}

TEST_F(MainWindowTest, TheFrameShowsItsIconAndTheCursorsAreDrawn) {
    // The pictures drawn at build time, as the installation holds them.
    link_shipped_pictures();
    open_window();
    EXPECT_EQ(main_frame()->icon_size(), (plat::Size{32, 32}));
    // Pointing: the arrow's tip is the hot spot and the corners away from the arrow are clear.
    const plat::Cursor pointing = plat::Cursor::from_resource(313);
    EXPECT_EQ(pointing.hot_spot(), (plat::Point{0, 0}));
    set_normal_cursor();
    EXPECT_EQ(network_window()->cursor(), pointing);

    // A sheet of the icon and the cursors, four times their size on grey, to look at.
    const char* files[] = {"PVN4.ICO",   "CUR312.CUR", "CUR313.CUR", "CUR318.CUR",
                           "CUR323.CUR", "CUR324.CUR", "CUR911.CUR"};
    const int count = static_cast<int>(std::size(files));
    // Each cell is 136 pixels wide: 32 pixels enlarged four times make 128, plus a margin of 4 on
    // each side.
    plat::Bitmap sheet(count * 136, 136, plat::rgb(160, 160, 160));
    for (int i = 0; i < count; ++i) {
        const auto pictures =
            plat::read_icon_file((fs::path(PVN_TEST_INSTALL_DIR) / "BITMAPS" / "BUTTONS" / files[i]).string());
        ASSERT_FALSE(pictures.empty()) << files[i];
        const plat::IconImage& p = pictures.front();
        ASSERT_EQ(p.width, 32) << files[i];
        int opaque = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                // A pixel is packed as alpha, red, green, blue from the top byte down. Alpha 0 is
                // skipped, so the grey sheet shows through.
                const uint32_t c = p.argb[static_cast<size_t>(y) * p.width + x];
                if ((c >> 24) == 0) continue;
                ++opaque;
                // Sixteen steps paint one source pixel as a 4 by 4 block, with k % 4 as the column
                // and k / 4 as the row; k = 6 lands in column 2, row 1.
                for (int k = 0; k < 16; ++k)
                    sheet.set_pixel(i * 136 + 4 + x * 4 + k % 4, 4 + y * 4 + k / 4,
                                    plat::rgb((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
            }
        // Every picture shows something, and a cursor leaves most of its square clear.
        EXPECT_GT(opaque, 20) << files[i];
        // Index 0 is the icon, which may fill its square; each cursor must cover fewer than 512 of
        // its 1024 pixels.
        if (i > 0) {
            EXPECT_LT(opaque, 32 * 32 / 2) << files[i];
        }
    }
    // The sheet goes to the build folder and is compared with nothing; the test only checks that
    // it could be saved.
    const fs::path folder = fs::path(PVN_BINARY_DIR) / "screenshots";
    fs::create_directories(folder);
    EXPECT_TRUE(sheet.save_png((folder / "cursors_and_icon.png").string()));
}
