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
// Takes the first free instance number with an exclusively created marker "%s\T%02d-0000.000";
// -1 when no marker could be made.
int take_instance_number();
std::string instance_marker_path(int n);
std::string branch_file_pattern(int n);
// Removes this instance's working files, marker, stored printouts, undo defaults and backup.
void remove_instance_files();
