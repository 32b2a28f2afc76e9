// Starting the data utility (W_PVUTILS) for one create or edit task and waiting until it has
// ended, or without a task; and the Help commands that open the user's manual and the FAQ and
// technical-note documents.
#pragma once
#include "platform/process.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct DataUtilitySeams {
    // Starts a program with its arguments, without waiting; nothing when it cannot be started.
    std::function<std::optional<plat::ProcessId>(const std::string& program, const std::vector<std::string>& args)>
        start;
    // Starts a program that is not waited for, as no child of PVN4 (so that it leaves nothing
    // behind when it ends); false when it cannot be started.
    std::function<bool(const std::string& program, const std::vector<std::string>& args)> start_alone;
    // Whether a started program still runs.
    std::function<bool(plat::ProcessId)> running;
    // The FAQ and technical-notes pick list: the path of the chosen document, nothing when none
    // was chosen.
    std::function<std::optional<std::string>()> pick_faq_document;
};
DataUtilitySeams& data_utility_seams();
void reset_data_utility_seams();

// "%sKDUTILS\W_PVUTILS.EXE" and "%sKDUTILS\KD_INFO\SIG%d.TXT" of this installation and run.
std::string utility_program_path();
std::string utility_signal_path();

// With wait not 0: starts the utility with the start argument "verb::item::signal file" and
// returns one second after it has deleted the signal file (or has ended); with wait 0: starts it
// without an argument and returns at once. A missing utility is reported.
void run_data_utility(int wait, const std::string& verb, const std::string& item);

// Puts run_data_utility and its running flag into the seams of the shell and the dialogs.
void install_data_utility();

// Command 1374 "U&tilities": the utility without a task, then the unit marker.
void CmUtilities();
// Command 1018 "&User's Manual".
void CmUserManual();
// Command 1097 "&FAQ/Tech Notes" and its enabler: some FAQ\*.PDF or TN\*.PDF exists.
void CmFaqTechNotes();
bool CeFaqTechNotes();
