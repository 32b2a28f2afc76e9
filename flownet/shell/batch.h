// Batch runs (-Blist): each branch file named in the list is calculated and its standard report
// stored; start-up then saves the stored printouts beside the list as ".OUT".
#pragma once
#include <string>

// The list's name with everything from the first point of its file-name part replaced by ".OUT"
// (".OUT" appended when that part has none); the folder part is never changed.
std::string batch_output_name(const std::string& list_path);

// Processes the list: BATCH print mode, every non-empty line (leading blanks dropped) once. A list
// that cannot be opened does nothing but say so. Returns the number of branch files reported.
int run_batch_list(const std::string& list_path);

// Reads, calculates and reports one branch file; false when no report was stored. Every failure
// is said (a missing or damaged file, a missing report template, a report that could not be
// stored or came out empty or without its calculation texts, errors of the calculation).
bool batch_calculate_and_print(const std::string& branch_path);

// The failures said by the last run_batch_list.
int batch_failures();

// The whole -B run of start-up: message boxes go to the console, the list is processed and the
// stored printouts are saved beside it. Returns the exit code: 0, or 1 when stored reports could
// not be saved (they then stay in the stored-printout file) or anything in the run failed.
int run_batch_command(const std::string& list_path);

// The list named by a -B option ("-BJOBS.LST", "/bjobs.lst") among the arguments; empty without one.
std::string batch_list_argument(int argc, const char* const* argv);
