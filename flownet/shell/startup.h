// One run of PVN4 from the hand-over by the window layer to the end of the process: folders,
// command line, catalogues, defaults, the instance number and its files, registry settings, the
// batch run or the message loop, the questions at closing and the clean-up.
#pragma once
#include <functional>
#include <string>

inline constexpr const char* kAppTitle = "Pellavin by Trevane, Incorporated";

// The application object: created first, it owns the closing questions and the main window.
class TR537App {
public:
    TR537App();
    ~TR537App();
    TR537App(const TR537App&) = delete;
    TR537App& operator=(const TR537App&) = delete;
    // True when the program may close: after a running calculation stopped, after the save
    // question and the stored-printout questions; stores the window rectangle.
    bool CanClose();
    // Builds the main window and opens the splash.
    void InitMainWindow();
};

// The application object of the running program (nullptr outside a run).
TR537App* the_app();
bool app_can_close();
// A calculation has stopped: a close that had to be refused while it ran is asked for again.
void calculation_stopped();

// The whole run; returns the exit code (-1 when the unit files are missing and the user gives up).
int owl_main(int argc, const char* const* argv);

// The message loop the run uses; tests replace it (the empty function restores the real one).
void set_message_loop_for_tests(std::function<int()> loop);

// Installs the shell's own services behind the seams of the data model and the reports.
void install_shell_services();

// ---- pieces of the run, for tests ----
// Folders from the installation folder, start values of the settings.
void init_run_folders();
// Loads the shared catalogues in order; false when the unit files stay incomplete and the user
// answers No to trying again.
bool load_catalogues();
// Takes the first free instance number: its marker "%s\T%02d-0000.000" made exclusively, or
// found left by a run that has died (no running process holds it; that run's branch files and
// stored printouts go), and held while this run lives. The markers of other runs that have died
// go with their files. -1 when no marker could be made (instance_number_failure says why).
int take_instance_number();
const std::string& instance_number_failure();
// Removes the markers that no running process holds, with the branch files and stored
// printouts of their numbers; the marker of number `except` stays.
void reclaim_dead_runs(int except);
// Removes the hidden temporary files of saves that died in the folders the programs save into.
void remove_dead_save_temporaries();
std::string instance_marker_path(int n);
std::string branch_file_pattern(int n);
std::string stored_printouts_path(int n);
// Removes this instance's working files, marker, stored printouts, undo defaults and backup.
void remove_instance_files();
