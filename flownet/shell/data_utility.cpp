// The data utility started for one task, with the signal file whose disappearance ends the wait;
// and the manuals.
#include "shell/data_utility.h"

#include "dialogs/dialog_seams.h"
#include "dialogs/pick_lists.h"
#include "dialogs/status_dialog.h"
#include "shell/main_window.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include "platform/msgbox.h"
#include "platform/seams.h"
#include "platform/winfile.h"

#include <cstdio>

namespace {

constexpr int kPollMs = 1000;
constexpr const char* kCaption = "Error finding PV Utils";

void install_defaults(DataUtilitySeams& s) {
    s.start = [](const std::string& program, const std::vector<std::string>& args) {
        return plat::start_program(program, args);
    };
    s.start_alone = [](const std::string& program, const std::vector<std::string>& args) {
        return plat::start_detached_program(program, args);
    };
    s.running = [](plat::ProcessId p) { return plat::process_running(p); };
    s.pick_faq_document = [] { return choose_help_document(network_window()); };
}

void focus_network_window() {
    if (TR537* w = network_window()) w->set_focus();
}

void open_with_viewer(const std::string& path) { plat::open_document(path); }

}  // namespace

DataUtilitySeams& data_utility_seams() {
    static DataUtilitySeams seams = [] {
        DataUtilitySeams s;
        install_defaults(s);
        return s;
    }();
    return seams;
}

void reset_data_utility_seams() { install_defaults(data_utility_seams()); }

std::string utility_program_path() { return Shell.InstallationFolder + "KDUTILS\\W_PVUTILS.EXE"; }

std::string utility_signal_path() {
    return Shell.InstallationFolder + "KDUTILS\\KD_INFO\\SIG" + std::to_string(Shell.InstanceNumber) + ".TXT";
}

void run_data_utility(int wait, const std::string& verb, const std::string& item) {
    const std::string signal = utility_signal_path();
    if (plat::file_exists(signal)) plat::delete_file(signal);
    const std::string program = utility_program_path();
    if (!plat::program_exists(program)) {
        const std::string text = "PVN is looking for the PV Utils program in " + program +
                                 " and was unable to find it.  If the program was installed correctly, this is the "
                                 "location where PV Utils should be.  This error could also be caused if the user "
                                 "does not have sufficient access rights to this file.  Contact Trevane, Incorporated "
                                 "if more assistance is needed.";
        plat::message_box(nullptr, text, kCaption, plat::MB_OK | plat::MB_ICONSTOP);
        return;
    }
    DataUtilitySeams& s = data_utility_seams();
    if (wait == 0) {
        s.start_alone(program, {});
        return;
    }
    // The utility cuts its argument at "::": a name holding one would hand it another task or
    // another signal file, so such a name is not passed on.
    if (verb.find("::") != std::string::npos || item.find("::") != std::string::npos) {
        plat::message_box(nullptr, "The name " + item + " cannot be passed to the PV Utils program.", "Error",
                          plat::MB_OK | plat::MB_ICONSTOP);
        return;
    }
    if (plat::File f; f.open(signal, "wb")) {
        f.write(" ", 1);
        f.close();
    }
    Shell.UtilityRunning = true;
    const std::optional<plat::ProcessId> utility = s.start(program, {verb + "::" + item + "::" + signal});
    if (!utility) {
        Shell.UtilityRunning = false;
        plat::delete_file(signal);
        plat::message_box(nullptr, "PVN could not start the PV Utils program " + program + ".", kCaption,
                          plat::MB_OK | plat::MB_ICONSTOP);
        return;
    }
    for (;;) {
        pump_waiting_messages(35);
        plat::sleep_ms(kPollMs);
        if (!plat::file_exists(signal)) break;
        // A utility that ended without deleting its signal file (a crash) ends the wait too.
        if (!s.running(*utility)) {
            plat::delete_file(signal);
            break;
        }
    }
    // The utility may still be writing its files and markers.
    plat::sleep_ms(kPollMs);
    Shell.UtilityRunning = false;
}

void install_data_utility() {
    shell_seams().run_data_utility = [](int wait, const std::string& verb, const std::string& item) {
        run_data_utility(wait, verb, item);
    };
    dialog_seams().utility_running = [] { return Shell.UtilityRunning; };
}

void CmUtilities() {
    if (Shell.BusyLevel != 0) return;
    shell_seams().run_data_utility(0, "", "");
    shell_seams().check_catalogue_marker("U");
}

void CmUserManual() {
    if (Shell.BusyLevel != 0) return;
    for (const char* name : {"PVUSERMAN.PDF", "pvuserman.pdf"}) {
        const std::string path = Shell.InstallationFolder + name;
        if (plat::file_exists(path)) {
            open_with_viewer(path);
            break;
        }
    }
    focus_network_window();
}

void CmFaqTechNotes() {
    if (Shell.BusyLevel != 0) return;
    const std::optional<std::string> chosen = data_utility_seams().pick_faq_document();
    if (chosen && !chosen->empty()) {
        open_with_viewer(*chosen);
        focus_network_window();
    }
}

bool CeFaqTechNotes() {
    for (const char* mask : {"FAQ\\*.PDF", "TN\\*.PDF"})
        if (!plat::find_files(Shell.InstallationFolder + mask).empty()) return true;
    return false;
}
