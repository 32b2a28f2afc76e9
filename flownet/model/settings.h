// Program-wide settings that the data model reads: the solution settings behind parameter ids
// 154 to 160 and the preferences that the setting texts show. The shell fills them from the
// defaults file, the registry and the command line; tests reset them.
#pragma once
#include <cstdint>
#include <string>

struct SolutionSettingsRecord {
    float solution_tolerance = 0.00001f;      // parameter 154
    int16_t size_divisions = 20;              // parameter 155
    int16_t elevation_divisions = 10;         // parameter 156
    float max_iterations = 80.0f;             // 157, a whole number
    double min_sizing_limit = 0.01;           // 158 (also -S)
    double max_sizing_limit = 200.0;          // 159 (also -S)
    float standard_base_temperature = 60.0f;  // parameter 160
};
extern SolutionSettingsRecord SolutionSettings;
void reset_solution_settings();

// The range of the two settings that bound every iteration of the solvers, as the program keeps
// and writes them: a value typed outside it is brought to its nearest end, and a file that brings
// one outside it is damaged (a tolerance of 1e-30 with a limit of 1e30 iterations never ends).
constexpr float kMinSolutionTolerance = 1e-10f;
constexpr float kMaxSolutionTolerance = 1e6f;
constexpr float kMaxIterationLimit = 10000.0f;
float allowed_solution_tolerance(double value);
float allowed_iteration_limit(double value);
bool solution_settings_allowed(float tolerance, float iterations);

// ProgramOptions bits read here.
constexpr uint32_t kOptionMatrixMethod = 0x2;
constexpr uint32_t kOptionSingleLoopMethod = 0x4;
constexpr uint32_t kOptionHazenWilliams = 0x80;
constexpr uint32_t kOptionManning = 0x100;

struct ProgramSettingsRecord {
    int gas_method = 1;                  // 0 isothermal, 1 adiabatic
    int simple_method = 0;               // the -Y option
    int print_mode = 0;                  // 0 direct, 1 batch
    int smart_sizing = 0;                // 0 off, 1 on
    std::string default_spec_file = "B36_10.SPC";
    std::string default_spec_title;      // read with the defaults
    int unit_set = 0;                    // 0 Imperial, 1 SI, 2 or 9999 custom
    int printer_type = 3;                // 0 HP, 1 graphic, 2 text, 3 Windows
    int printer_port = 0;                // 0 Windows printer, 1-4 LPT1-4, 5-8 COM1-4
    int four_point_sizing = 0;
    int turbulent_fitting = 1;
    double reynolds_number = 4000.0;     // user-specified fitting Reynolds number
    int backup_interval = 10;            // minutes, 0 = no backup
    int over_specification = 1;          // the over-specification question is still to be asked
    std::string config_file_name = "PVN.DEF";
    uint32_t ProgramOptions = 0x1800;    // 0x1000, then 0x800 or-ed in after the -M options
    std::string BatchListName;           // non-empty during a batch run (-B)
};
extern ProgramSettingsRecord ProgramSettings;
void reset_program_settings();

// The flow assumption and its companion simple-flow word as branch files carry them: a branch
// brings the assumption it was built under, as it brings its other solution settings. A word out
// of its range (a damaged file) leaves the setting as it was.
int16_t flow_assumption_word();
int16_t simple_flow_word();
void apply_flow_assumption_words(int16_t flow_assumption, int16_t simple_flow);

inline bool batch_run_active() { return !ProgramSettings.BatchListName.empty(); }
