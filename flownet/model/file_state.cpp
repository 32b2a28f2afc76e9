// Plain defaults of the file code's state and services.
#include "model/file_state.h"

#include "model/branch_cache.h"
#include "model/network_services.h"
#include "model/snapshots.h"

// Holds the program-wide file and view records and a table of replaceable functions, filled with
// its defaults on first use. The two resets work independently: resetting the records leaves
// installed functions in place.
BranchFilesRecord BranchFiles;
ViewStateRecord ViewState;

namespace {

void install_defaults(FileSeams& s) {
    // Assigning a fresh FileSeams empties every slot, so those without a default here must be
    // tested before a call.
    s = FileSeams{};
    s.nominal_pipe_size = [](double) { return -127.0; };
    s.water_saturation = [](double, double, double&, double&) { return false; };
    s.check_valve_blocks_branch = [] { return 0; };
    s.count_non_fitting_components = [] { return 0; };
}

}  // namespace

FileSeams& file_seams() {
    static FileSeams seams = [] {
        FileSeams s;
        install_defaults(s);
        return s;
    }();
    return seams;
}

void reset_file_seams() { install_defaults(file_seams()); }

void reset_branch_files_state() {
    BranchFiles = BranchFilesRecord{};
    ViewState = ViewStateRecord{};
    SpecifiedNodeValues.clear();
    reset_branch_cache();
    reset_snapshot_slots();
}
