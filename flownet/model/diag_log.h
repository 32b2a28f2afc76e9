// The diagnostic log "C:\PVN4.LOG" for engineers who trace a solution, the benchmark dump that
// compares every branch value with a baseline, and the fixed texts of the calculation errors.
#pragma once
#include <cstdint>
#include <string>

#include "platform/winfile.h"

struct BRANCH;

// Log categories the program writes.
constexpr uint32_t kLogAlways = 0x1;            // A: written whatever the mask
constexpr uint32_t kLogComponent = 0x8;         // D: component non-convergence
constexpr uint32_t kLogBranchRules = 0x10;      // E: "BRULES" branch non-convergence
constexpr uint32_t kLogOrifice = 0x20;          // F: "SRES" orifice coefficients
constexpr uint32_t kLogSolvability = 0x8000;    // P: "C_NETB" solvability checks
constexpr uint32_t kLogExclusiveMask = 0x8002;  // B and P alone: only level 0x8002, "W%d,A%d,%s"
constexpr int64_t kLogRotateBytes = 10000000;

struct DiagnosticLogRecord {
    uint32_t log_mask = 0;
    int log_file_counter = 0;
};
extern DiagnosticLogRecord DiagnosticLog;
void reset_diagnostic_log_state();

// The file the next line goes to.
std::string diagnostic_log_file_name();
// Removes "C:\PVN4.LOG" as the program does at start; the numbered files stay.
void delete_diagnostic_log();

void write_diagnostic_log(const char* text, uint32_t level);
// Whether a line of that level would be written: a caller skips making a line the log drops.
bool diagnostic_log_keeps(uint32_t level);

// ---- benchmark dump (-T) ----
struct BenchmarkRunRecord {
    bool active = false;
    std::string run_log_name;       // "%sBENCH\%s.LOG"
    std::string status_log_name;    // "%sBENCH\STATUS.LOG"
    plat::File baseline;            // "BASELINE.LOG", opened by the network reader
    int branches_dumped = 0;
    int total_changes = 0;
};
extern BenchmarkRunRecord BenchmarkRun;
void reset_benchmark_run();
bool open_benchmark_baseline(const std::string& win_path);

void dump_branch(const char* branch_file_name, int32_t branch_number);
int dump_changed_value(plat::File& run_log, plat::File& status_log, const char* text);
const char* branch_summary_line(BRANCH* rec);

// ---- calculation errors ----
// Shows the fixed message of a calculation error code (caption 0 "Error", 1 "Warning",
// 2 "Pellavin - Error"); nothing for a code without a message. During a batch run each message
// is said once (on standard error) until the next reset_batch_calc_errors, and every error that
// is not a warning is counted.
void calc_error_text(int code, int caption_kind);
int batch_calc_errors();
void reset_batch_calc_errors();
// The message of a code, "" when it has none.
const char* calc_error_message(int code);
// How many fluid-property or data-file errors (codes 1, 3, 4, 5 and 24) calc_error_text was
// given since the last reset, shown or not: a solution that met one has no trustworthy result.
int fluid_data_errors_raised();
void reset_fluid_data_errors();
