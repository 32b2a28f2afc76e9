// The headless solver harness behind the netsolve tool and the tests: open a network file, solve
// it with fixed ticks and random source, and report one line per branch.
//
// Output, one line per branch in element-list order (a lone branch is numbered 1), columns
// separated by one blank, each value with "%.6f" or the text "-" when it is not set (a value the
// solution did not reach, or a Mach number of a liquid):
//   branch  inlet pressure (psia)  outlet pressure (psia)  temperature (F)  mass flow (lb/hr)
//   volumetric flow (gpm)  velocity (ft/s)  Mach number
// where the Mach number is the largest of the branch, at either end of any of its components (1.0
// where a gas line chokes at its outlet). A value the user gave is shown as given, but where a
// converged solution chokes a line before its given outlet pressure: the line then shows the sonic
// pressure its end reached. (What a refused run reached at a given value, its closing message
// says.) Then the line
// "Result: <final message>" and the line "Passes: <count>". The solution counts as converged only
// when the check of the whole calculation passed (every junction balanced, every branch's drop at
// its flow meeting the pressures at its ends, every given value kept; a line that chokes before
// its given outlet pressure has the sonic limit for its answer), no closing message warned or
// reported an error, and every branch has its pressures and flow set. Messages go to standard
// error, the place of a failure named in them; a solution that did not converge always says why.
#pragma once
#include <cstdio>
#include <string>

// The text of a value that is not set.
inline constexpr const char* kNotSetColumn = "-";

enum class HarnessMethod { Sequential, SingleLoop, Matrix };

struct HarnessResult {
    int exit_code = 2;          // 0 converged, 1 not converged, 2 the file could not be read
    std::string message;
    int passes = 0;
    int branches = 0;
};

// Solves the network already in memory (or the lone current branch) and prints its lines.
HarnessResult solve_loaded_network(HarnessMethod method, std::FILE* out);
// Opens the network file (a host path) and solves it; the file's state is left in memory.
HarnessResult run_netsolve(const std::string& host_path, HarnessMethod method, unsigned seed, std::FILE* out);
// One branch line of the current branch, as documented above, of a solution that converged or not.
std::string branch_result_line(int number, bool converged);
// The lines of every branch of the network (or of the lone current branch).
void print_branch_lines(bool converged, std::FILE* out);
