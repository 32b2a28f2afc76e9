// Program-wide state of the branch and network files: the instance's working folder and number,
// the branch-file cache switch, the current branch's file-borne settings, and the services of
// later subsystems that loading, saving and checking call (calculation, repaint, recent files),
// as replaceable functions with plain defaults. Tests install fakes and reset afterwards.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct BRANCH;

struct BranchFilesRecord {
    int32_t InstanceNumber = 1;
    std::string working_folder = "C:\\PVN4TEMP";    // the info folder or KDTEMP
    int32_t BranchCacheOn = 1;                      // option -F sets 0 for the run
    int32_t PaintSlotOwner = 0;
    int32_t TeeCleared = 0;
    int32_t BranchFileCount = 0;
    int32_t CurrentElementKind = 0;
    int32_t FluidStateBranch = 0;
    double FluidFamilyValue = -127.0;
    int32_t NetworkModified = 0;
    int32_t BranchErrorFlag = 0;                    // some branch has errors (read by end_busy)
    int32_t load_counter = 0;                       // generation of the last load or merge
    int32_t fluid_reference_branch = 0, fluid_reference_value = 0;
    // Set once this instance has written the backup network; only then may a save remove it.
    bool backup_written_here = false;
    std::string created_version_line = "  Created Version: 4.16";
    std::string edition_name = "PV Gridvane";
    // The program folder the text trailer of a network file names; empty: the installation
    // folder. The generators of the shipped networks name no folder of the machine they run on.
    std::string trailer_program_folder;
    double program_version = 4.16;
    // Benchmark run (-T): hardware number from 0.
    int benchmark_hardware = 0;
};
extern BranchFilesRecord BranchFiles;
// Resets the record, empties the branch-file cache and the snapshot slots.
void reset_branch_files_state();

// The largest zoom the drawing holds. Screen points are kept packed in 16 bits (leg ends, anchors,
// the ends of connecting lines); at this zoom every point of the drawing area, 10000 world units
// wide, still fits there from any origin inside it, where a larger zoom would wrap far points
// round onto the window. A grid cell is then some 160 pixels wide.
constexpr int32_t kLargestZoom = 32767 * 500 / 10000;
// A zoom held to what the drawing can show, 1 to kLargestZoom.
constexpr int32_t bounded_zoom(int64_t zoom) {
    return static_cast<int32_t>(zoom < 1 ? 1 : zoom > kLargestZoom ? kLargestZoom : zoom);
}

// The view of the network window as the files and snapshots keep it (world units; zoom per 500).
struct ViewStateRecord {
    int16_t origin_x = 0, origin_y = 0;
    int16_t item_width = 50, item_height = 45;
    int16_t snap_x = 9, snap_y = 8;            // symbol offsets / snap distances on screen
    int32_t zoom_x = 500, zoom_y = 500;
    int16_t home_origin_x = 0, home_origin_y = 0;
    int32_t home_zoom_x = 500, home_zoom_y = 500;
    int32_t home_text_scale_x = 500, home_text_scale_y = 500;
    int32_t text_scale_x = 500;
    int32_t reference_elevation_element = 0;
    int32_t client_width = 640, client_height = 480;   // drawing area, screen units
    int16_t block_ref_x = 0, block_ref_y = 0;           // reference point of a block being placed
    int32_t BlockMode = 0;                              // 9 while a block is placed
    int32_t result_code = 9;
};
extern ViewStateRecord ViewState;

struct FileSeams {
    // Calculations of one branch (subsystem 4) on the current-branch list.
    std::function<void(BRANCH* head)> solve_branch;
    std::function<void(BRANCH* head)> calculate_along_branch;
    std::function<void(BRANCH* rec, int mode)> describe_component;
    std::function<void(BRANCH* rec)> component_subtype_name;
    std::function<void(BRANCH* rec)> reverse_component;
    std::function<void(BRANCH* head, int mode)> reset_branch_results;
    std::function<void(BRANCH* head, int id)> apply_branch_change;
    std::function<void(BRANCH* head, int id)> propagate_branch_change;
    // What the shell does after a branch file was read into the current branch (fluid, name,
    // title, the flow-assumption check of older files): the arguments of the load as given, and
    // the version of the file read (4 for a working file taken from the cache).
    std::function<void(int show, int name_source, const std::string& path, int recalculate, int title,
                       int version)> after_working_file_loaded;
    std::function<void(const std::string& name)> add_recent_file;
    std::function<void()> repaint_network;
    std::function<int()> count_non_fitting_components;
    std::function<void()> load_benchmark_hardware;
    // Empties the workspace and resets the view (the shell's reset_view), after each network of
    // a benchmark run.
    std::function<void(int repaint)> reset_view;
    // Solver and fluid services read by the status check.
    std::function<void(BRANCH* rec)> check_pump_limits;
    std::function<int()> check_valve_blocks_branch;
    // Saturated-liquid and -vapour enthalpies when the water state at (p, h) is two-phase
    // territory; false when the state is not saturated or unknown.
    std::function<bool(double p, double h, double& hf, double& hg)> water_saturation;
    // The standard length of a reducer or enlarger for its larger diameter (inches); -127 unknown.
    std::function<double(double inside_diameter)> nominal_pipe_size;
};
FileSeams& file_seams();
void reset_file_seams();

