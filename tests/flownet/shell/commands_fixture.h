// The document commands as a user meets them: a run with the branch-file cache off (-F), so the
// working files lie on disk under C:\WORK, instance 7, the main window open for its title.
#pragma once
#include "shell_fixture.h"

#include "model/branch_cache.h"
#include "model/branch_file.h"
#include "netbuild/network_builder.h"
#include "model/network_file.h"
#include "model/params.h"
#include "netwin/branch_list.h"
#include "netwin/mouse_editor.h"
#include "netwin/placement.h"
#include "netwin/window_state.h"
#include "shell/busy.h"
#include "shell/command_seams.h"
#include "shell/command_table.h"
#include "shell/current_branch.h"

#include "platform/common_dialogs.h"
#include "platform/msgbox.h"
#include "platform/winfile.h"

namespace shell_test {

class CommandsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        init_run_folders();
        // The water tables and fluid files the branch calculations read.
        fs::create_directory_symlink(fs::path(PVN_TEST_INSTALL_DIR) / "FLUIDS", install_ / "FLUIDS");
        fs::create_directories(root_ / "drive" / "c" / "WORK");
        fs::create_directories(root_ / "drive" / "c" / "DOCS");
        fs::create_directories(root_ / "drive" / "c" / "NETS");
        Shell.InstanceNumber = 7;
        BranchFiles.InstanceNumber = 7;
        Shell.WorkingFolder = "C:\\WORK";
        BranchFiles.working_folder = "C:\\WORK";
        Shell.BranchFileCacheOn = 0;
        BranchFiles.BranchCacheOn = 0;
        old_folder_ = plat::current_folder();
        plat::set_current_folder("C:\\DOCS");
        reset_editor_state();
        reset_net_window();
        reset_netwin_seams();
        reset_editor_seams();
        reset_command_state();
        reset_command_seams();
        install_busy_seams();
        install_command_services();
        NetMode = 8;
        init_main_window();
    }
    void TearDown() override {
        destroy_main_window();
        plat::set_current_folder(old_folder_);
        begin_built_network();
        reset_command_seams();
        reset_command_state();
        reset_editor_seams();
        reset_netwin_seams();
        reset_net_window();
        reset_editor_state();
        ShellTest::TearDown();
    }

    static std::string title() { return main_frame()->text(); }
    static fs::path host(const std::string& win_path) { return fs::path(plat::to_host_path(win_path)); }
    static bool on_disk(const std::string& win_path) { return plat::file_exists(win_path); }

    // A lone branch as the dialogs leave it: a named head and a pipe.
    static void make_lone_branch(const char* name) {
        BRANCH* head = &current_branch_head;
        release_branch_records(head);
        clear_branch_record(head);
        head->kind = 10;
        auto* pipe = new BRANCH;
        init_record(pipe, 1);
        pipe->kind = 100;
        pipe->sub_kind = 100;
        pipe->count = 1;
        set_param(pipe, 8, 4.026);
        set_param(pipe, 105, 100.0);
        head->next = pipe;
        pipe->previous = head;
        pipe->next = nullptr;
        head->previous = pipe;
        head->branch_k_factor = 1.0;   // the component count the file carries
        if (name) {
            set_param_text(head, 109, name);
            head->status[109] = 2;
        }
        Network.CurrentElement = 1;
    }

    // A network of two water branches on a tee's run, as the editor leaves it, saved as `path`
    // and then closed, so the test opens it as the user does.
    // With `lone_third`, a third branch stands apart, joined to nothing.
    static void save_two_branch_network(const std::string& path, bool lone_third = false) {
        begin_built_network();
        BranchSpec a;
        a.name = "SUPPLY";
        a.fluid = water_fluid(60.0, 100.0);
        a.components = {pipe(4.026, 100.0)};
        a.inlet_pressure = 100.0;
        BranchSpec b = a;
        b.name = "DELIVERY";
        b.inlet_pressure = -127.0;
        b.outlet_pressure = 50.0;
        add_branch(a, 1, 1, Heading::East);
        add_branch(b, 2, 1, Heading::East);
        if (lone_third) {
            BranchSpec c = a;
            c.name = "APART";
            c.outlet_pressure = 80.0;
            add_branch(c, 6, 4, Heading::East);
        }
        join_adjacent_elements();
        ASSERT_TRUE(save_network_file(0, 0, path));
    }

    std::string old_folder_;
};

}  // namespace shell_test
