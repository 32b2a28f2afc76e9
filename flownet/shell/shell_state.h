// Program-wide state of PVN4's shell: the folders and instance of this run, the settings taken
// from the command line, the registry and the defaults file that have no home in the data model,
// the document and busy state the commands share, and the recent-file list. One record, so that
// tests can begin from a known state.
#pragma once
#include <array>
#include <cstdint>
#include <string>

constexpr int kProgramVersion = 416;            // shown as 4.16
constexpr int kNotSetInt = -127;
constexpr int kRecentFileCount = 9;

struct SavedWindowRect {
    int left = kNotSetInt, top = kNotSetInt, right = kNotSetInt, bottom = kNotSetInt;
};

struct ShellRecord {
    // ---- this run ----
    std::string InstallationFolder;      // ends in a separator
    char InstallationDrive = 0;
    std::string InfoFolder;              // "%sKDUTILS\KD_INFO"
    std::string WorkingFolder;           // the info folder unless KDTEMP names another
    int InstanceNumber = -1;             // -1 until the instance marker is taken
    std::string StoredPrintoutFile;      // "%s\RPRT%04d.000"
    std::string VersionText;             // "4.16"
    std::string CreatedVersionText;      // "  Created Version: 4.16"
    int64_t StartSeconds = 0;            // when the program started (the About box's running time)
    int DesktopWidth = 1024, DesktopHeight = 768;

    // ---- command line ----
    std::string StartupNetwork;
    int SolverMethod = 3;
    std::string DefaultsFileName = "PVN.DEF";
    int BranchFileCacheOn = 1;
    double OneShotSolverValue = 0.0;
    bool BenchmarkMode = false;
    bool TrainingMode = false;           // -Z: the current folder becomes TRAINING

    // ---- defaults file fields without a home in the data model ----
    std::string ReportText1, ReportText2;    // 70-character report texts
    int SizeMatching = 1;
    int DefaultsTarget = 1;              // 1 standard file, 2 the MyConfig file, 0 ask the user
    std::string PersonalSettingsName;

    // ---- registry ----
    SavedWindowRect WindowRect;
    int InTour = 0, TourDone = 1, TourPage = 0;
    int TourStartFlag = 0;               // open the Getting Started pane after the splash
    std::string MyConfig;
    std::string ProgramVersions;
    std::array<std::string, kRecentFileCount> RecentFiles;
    bool FileMenuStale = true;

    // ---- document and busy state ----
    std::string EditionWord = "PV Gridvane";
    std::string DocumentWord = "Network";
    std::string DocumentFileName;
    std::string CurrentFilePath;
    int BranchModified = 0;
    int BusyLevel = 0;
    bool BranchErrorsPending = false;
    bool CalculationRunning = false;
    bool StopRequest = false;
    bool Painting = false;               // the network window is inside its paint
    bool BranchCalculating = false;
    bool Repainting = false;
    bool UtilityRunning = false;         // PVN4 waits for the data utility

    // ---- timers ----
    int MinuteCounter = 0;
    int64_t TickCounter = 0;
    bool ViewChanged = false;

    bool AboutOpen = false;
    int ExitCode = 0;
};
extern ShellRecord Shell;

// Back to the start values (the data-model settings the shell fills are reset by their owners).
void reset_shell_state();
