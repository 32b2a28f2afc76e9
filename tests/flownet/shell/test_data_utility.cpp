// Starting the data utility and waiting for it through its signal file, with the program start,
// the process and the one-second pauses faked; and the Help commands that open the manuals.
#include "shell_fixture.h"

#include "dialogs/dialog_seams.h"
#include "shell/data_utility.h"

#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/seams.h"
#include "platform/winfile.h"

using namespace shell_test;

namespace {

class DataUtilityTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        init_run_folders();
        Shell.InstanceNumber = 3;
        reset_data_utility_seams();
        install_data_utility();
        signal_ = Shell.InstallationFolder + "KDUTILS\\KD_INFO\\SIG3.TXT";
        DataUtilitySeams& s = data_utility_seams();
        s.start = [this](const std::string& program, const std::vector<std::string>& args) {
            started_.push_back(program);
            args_ = args;
            return start_fails_ ? std::nullopt : std::optional<plat::ProcessId>(plat::ProcessId{4242});
        };
        s.start_alone = [this](const std::string& program, const std::vector<std::string>& args) {
            started_.push_back(program);
            args_ = args;
            return !start_fails_;
        };
        s.running = [this](plat::ProcessId p) {
            EXPECT_EQ(p.pid, 4242);
            return running_;
        };
        // Each pause: what the test wants to happen while the utility runs.
        plat::set_sleep_for_tests([this](int ms) {
            pauses_.push_back(ms);
            seen_signal_.push_back(plat::file_exists(signal_));
            seen_running_.push_back(dialog_seams().utility_running());
            if (on_pause_) on_pause_(static_cast<int>(pauses_.size()));
        });
    }
    void TearDown() override {
        plat::set_sleep_for_tests({});
        plat::set_document_opener_for_tests({});
        reset_data_utility_seams();
        ShellTest::TearDown();
    }
    // A runnable utility program where the installation keeps it.
    void install_utility() {
        const fs::path program = install_ / "KDUTILS" / "w_pvutils";
        std::ofstream(program) << "#!/bin/sh\n";
        fs::permissions(program, fs::perms::owner_all);
    }

    std::string signal_;
    std::vector<std::string> started_, args_;
    bool start_fails_ = false, running_ = true;
    std::vector<int> pauses_;
    std::vector<bool> seen_signal_, seen_running_;
    std::function<void(int)> on_pause_;
    plat::MessageBoxScript boxes_;
};

TEST_F(DataUtilityTest, CreateWaitsUntilTheSignalFileIsGoneAndOneSecondMore) {
    install_utility();
    on_pause_ = [this](int n) {
        if (n == 3) plat::delete_file(signal_);   // the utility ends during the third second
    };
    run_data_utility(1, "create", "F");
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0], Shell.InstallationFolder + "KDUTILS\\W_PVUTILS.EXE");
    EXPECT_EQ(args_, std::vector<std::string>{"create::F::" + Shell.InstallationFolder + "KDUTILS\\KD_INFO\\SIG3.TXT"});
    EXPECT_EQ(pauses_, (std::vector<int>{1000, 1000, 1000, 1000}));
    EXPECT_EQ(seen_signal_, (std::vector<bool>{true, true, true, false})) << "one more pause after it has gone";
    EXPECT_EQ(seen_running_, (std::vector<bool>{true, true, true, true}));
    EXPECT_FALSE(Shell.UtilityRunning);
    EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(DataUtilityTest, AnEditPathIsPassedAsItStandsAndALeftOverSignalFileGoesFirst) {
    install_utility();
    std::ofstream(plat::to_host_path(signal_)) << "left over from a crash";
    on_pause_ = [this](int) { plat::delete_file(signal_); };
    const std::string path = "C:\\My Data\\Cooling water.FLD";
    run_data_utility(1, "edit", path);
    EXPECT_EQ(args_, std::vector<std::string>{"edit::" + path + "::" + signal_});
    EXPECT_EQ(pauses_.size(), 2u);
}

TEST_F(DataUtilityTest, AUtilityThatEndsWithoutDeletingTheSignalFileEndsTheWait) {
    install_utility();
    on_pause_ = [this](int n) {
        if (n == 2) running_ = false;   // it crashed
    };
    run_data_utility(1, "create", "D");
    EXPECT_EQ(pauses_, (std::vector<int>{1000, 1000, 1000}));
    EXPECT_FALSE(plat::file_exists(signal_)) << "the left-over signal file is deleted";
    EXPECT_FALSE(Shell.UtilityRunning);
}

TEST_F(DataUtilityTest, FailuresAreReportedAndLeaveNoSignalFile) {
    // No program: the box names the full path; a left-over signal file is gone all the same.
    std::ofstream(plat::to_host_path(signal_)) << " ";
    run_data_utility(1, "create", "F");
    ASSERT_EQ(boxes_.count(), 1u);
    const std::string program = Shell.InstallationFolder + "KDUTILS\\W_PVUTILS.EXE";
    EXPECT_EQ(boxes_.log()[0].text, "PVN is looking for the PV Utils program in " + program +
                                        " and was unable to find it.  If the program was installed correctly, this "
                                        "is the location where PV Utils should be.  This error could also be caused "
                                        "if the user does not have sufficient access rights to this file.  Contact "
                                        "Trevane, Incorporated if more assistance is needed.");
    EXPECT_EQ(boxes_.log()[0].caption, "Error finding PV Utils");
    EXPECT_EQ(boxes_.log()[0].style & plat::MB_ICONMASK, plat::MB_ICONSTOP);
    EXPECT_TRUE(started_.empty());
    EXPECT_FALSE(plat::file_exists(signal_));

    // A program that cannot be started: said so, after its signal file is gone.
    install_utility();
    start_fails_ = true;
    boxes_.clear_log();
    run_data_utility(1, "create", "F");
    ASSERT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(boxes_.log()[0].text, "PVN could not start the PV Utils program " + program + ".");
    EXPECT_EQ(boxes_.log()[0].caption, "Error finding PV Utils");
    EXPECT_FALSE(plat::file_exists(signal_));
    EXPECT_FALSE(Shell.UtilityRunning);
    EXPECT_TRUE(pauses_.empty());

    // A name with the separator of the start argument is not handed on.
    start_fails_ = false;
    started_.clear();
    boxes_.clear_log();
    run_data_utility(1, "edit", "C:\\A.FLD::C:\\PVN\\KDUTILS\\KD_INFO\\SIG1.TXT");
    EXPECT_TRUE(started_.empty());
    EXPECT_EQ(boxes_.count(), 1u);
    EXPECT_FALSE(plat::file_exists(signal_));
}

TEST_F(DataUtilityTest, WithoutWaitingTheUtilityStartsWithNoArgument) {
    install_utility();
    run_data_utility(0, "create", "F");
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_TRUE(args_.empty());
    EXPECT_TRUE(pauses_.empty());
    EXPECT_FALSE(plat::file_exists(signal_));

    // The Utilities command: the utility without a task, then the unit marker.
    std::vector<std::string> markers;
    shell_seams().check_catalogue_marker = [&](const std::string& k) { markers.push_back(k); };
    CmUtilities();
    EXPECT_EQ(started_.size(), 2u);
    EXPECT_EQ(markers, std::vector<std::string>{"U"});
    Shell.BusyLevel = 1;
    CmUtilities();
    EXPECT_EQ(started_.size(), 2u) << "not while busy";
}

TEST_F(DataUtilityTest, TheManualsOpenWithTheViewer) {
    std::vector<std::string> opened;
    plat::set_document_opener_for_tests([&](const std::string& host) {
        opened.push_back(fs::path(host).filename().string());
        return true;
    });
    CmUserManual();
    EXPECT_TRUE(opened.empty()) << "no manual: nothing happens";
    EXPECT_EQ(boxes_.count(), 0u);
    std::ofstream(install_ / "pvuserman.pdf") << "%PDF";
    CmUserManual();
    EXPECT_EQ(opened, std::vector<std::string>{"pvuserman.pdf"});

    EXPECT_FALSE(CeFaqTechNotes());
    fs::create_directories(install_ / "TN");
    std::ofstream(install_ / "TN" / "TN01.PDF") << "%PDF";
    EXPECT_TRUE(CeFaqTechNotes());
    std::string chosen = Shell.InstallationFolder + "TN\\TN01.PDF";
    data_utility_seams().pick_faq_document = [&] { return std::optional<std::string>(chosen); };
    CmFaqTechNotes();
    EXPECT_EQ(opened.back(), "TN01.PDF");
    data_utility_seams().pick_faq_document = [] { return std::optional<std::string>{}; };
    CmFaqTechNotes();
    EXPECT_EQ(opened.size(), 2u) << "nothing chosen: nothing opened";
}

TEST_F(DataUtilityTest, TheHelpAndUtilitiesCommandsOfTheMainWindow) {
    init_main_window();
    std::vector<std::string> calls;
    shell_seams().run_data_utility = [&](int mode, const std::string&, const std::string&) {
        calls.push_back("utility " + std::to_string(mode));
    };
    shell_seams().check_catalogue_marker = [&](const std::string& k) { calls.push_back("marker " + k); };
    network_window()->send_command(1374);
    EXPECT_EQ(calls, (std::vector<std::string>{"utility 0", "marker U"}));
    EXPECT_FALSE(network_window()->command_enabled(1097));
    fs::create_directories(install_ / "FAQ");
    std::ofstream(install_ / "FAQ" / "Q1.PDF") << "%PDF";
    EXPECT_TRUE(network_window()->command_enabled(1097));
}

}  // namespace
