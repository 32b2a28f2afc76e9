// The catalogue writer (module UTILFUNC): the order of a save, the split of an editor's basic
// record into file records, the record writers of each kind, the blank conversion, the table
// preparation and row writing, and the corrections made while a file is saved. Every operation
// succeeds (true, outputs filled) or fails (false); the writer writes to the current write device.
#pragma once
#include "tablecell.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {
class TableEditor;
class Window;
}  // namespace plat

namespace utilfunc {

using Texts = std::vector<std::string>;
using TextTable = std::vector<Texts>;

// The value that stands for an empty numeric field.
constexpr double blank_real = -127.0;

// ---- header, records and their conversions ----
// "%2u/%2u/%4u %2u:%2u:%2u" of the local time now (through the platform clock).
std::string date_time_text();
// Empty texts give blank; a number equal to marker is shifted by -0.001 so it reads back as a
// number; any other text fails.
bool modify_list(const Texts& texts, std::vector<double>& reals, double marker, double blank);
void write_base(const std::vector<double>& reals);
int16_t convert_type(const std::string& text);
void convert_etype(const std::string& text, int16_t& code, double& blank_value);
bool get_nterm(size_t count, const Texts& texts, Texts& front, Texts& rest);
// Writes one record of a kind to the current write device; all conversions before any write.
bool write_to_data_file(const std::string& file_type, const std::string& record_code, const Texts& texts);
// Writes the kind's table blocks from the counters and the prepared rows.
bool write_table_data(const std::string& file_type);
// Empties the kind's prepared rows and sets its counters to 0; fails for C and unknown letters.
bool clear_counters(const std::string& file_type);

// ---- the three row counters of a save; a counter that holds no value fails ----
bool num_of_den(int16_t& value);
bool num_of_visc(int16_t& value);
bool num_of_pres(int16_t& value);

// ---- table preparation and row writing ----
bool process_tabledata(const std::string& table_code, const TextTable& rows);
bool assign_terms(const std::string& tag, const std::string& x, const std::string& value);
double determine_wt(double id, double od, const std::string& weight_text);
double str_real_zero(const std::string& text);
void write_data(const std::string& code);
// Table-editor rows back to texts: integers as digits, reals as "%lg", texts as they are, empty
// cells and the blank text "\n" of a new table as the empty text. Fails on a cell of another kind (a picture).
bool convert_table_data(const TableRows& cells, TextTable& rows);
// The reals of one row whose cells are all reals, in reverse column order in front of acc.
bool full_row(const TableRow& cells, const std::vector<double>& acc, std::vector<double>& out);
// The rows whose cells are all reals, the last such row first, each in column order, and their
// number; other rows are passed over. The curve editors feed these lists to their fits.
void convert_real_table_data(const TableRows& cells, std::vector<double>& reals, double& count);
// Number of rows each staging store holds now (tests and the save check).
struct StagedCounts {
    size_t ddata, udata, pdata, pstuff, unitdata;
};
StagedCounts staged_counts();

// ---- corrections and conversions of a save ----
Texts make_correction_to_base(const std::string& file_type, const Texts& basic);
void do_special(const std::string& file_type, const Texts& basic);
std::string delete_type_for_unknown(const std::string& type_text, const Texts& block);
void make_resis_data(const std::string& kind, const std::string& value, std::string& ld, std::string& k,
                     std::string& cv);
bool make_etype(const std::string& k_text, const std::string& cv_text, const std::string& ld_text, int16_t& kind);
std::string convertunits(int category, const std::string& unit_type, const std::string& text);
bool max_r_sp(const std::vector<double>& calc_user, double blank, double& result);
bool min_r_sp(const std::vector<double>& calc_user, double blank, double& result);
void set_limits(double fitted_lower, double user_lower, double& lower, double fitted_upper, double user_upper,
                double& upper);
void set_pump_limits(const std::string& pump_type, double fit_low, double user_low, double& low_limit,
                     double fit_high, double user_high, double& high_limit);
bool get_coefs(const std::string& pump_type, const std::string& pd_flow, const std::string& pd_pressure,
               Texts& six);
std::string get_hlabel(const std::string& default_label);
int16_t get_dtype(const std::string& fluid_type);
void set_stnd_units();
// The rows of the recorded standard units ("sunits", in store order) first, then the others in
// their order; placed tells how many rows were moved to the front. Rows of at least three cells
// whose first cell is a text (plain or coloured) equal to the name match.
TableRows put_stnd_in_order(const TableRows& rows);
TableRows put_stnd_in_order(const TableRows& rows, size_t& placed);
TextTable put_stnd_in_order(const TextTable& rows);
TextTable put_stnd_in_order(const TextTable& rows, size_t& placed);
bool find_in_data(const std::string& name, const TableRows& rows, TableRow& found, TableRows& rest);
TableRows add_std_to_rest(const TableRows& acc, const TableRows& rest);
TextTable add_std_to_rest(const TextTable& acc, const TextTable& rest);
// The category number of the unit file being edited: the loaded file's, else 30 (a new category).
std::string unit_category_number_text();
// The unit table of a unit-file save: standard rows first, and a standard-unit count no larger
// than the recorded one nor than the standard rows actually put first.
bool write_unit_tables(const std::vector<int>& table_controls);

// ---- checks before a file is overwritten ----
bool test_for_ver_warn(const std::string& file_type, const std::string& path);
bool display_version_save_warning();
bool writeopenfail(const std::string& path);

// ---- cells the table cursor skips, and control captions ----
// Records cell (row, col) of table ctl as one the cursor skips when it is a coloured text, real
// or empty cell and its column is not skipped as a whole.
void test_nostop(int ctl, const TableCell& cell, int row, int col);
void reset_nostops_inner(int ctl, const TableRow& cells, int row, int col);
// Sets the captions of the controls pairwise; fails, after the pairs before, when the texts run
// out first.
bool reset_titles(void* win, const std::vector<int>& control_ids, const Texts& texts);

// The column name of the Y table of a material's stress equation; empty when it has none. The
// material editor's loader provides it; the default knows the three equations that have one.
extern std::function<std::string(const std::string& stress_equation)> get_name_for_Y;

// Stores an open entry of the table and takes the cursor off it; false when the cell refused.
bool cleanup_table(plat::TableEditor& table);

// Empties the staging stores and counters and forgets the output file (tests).
void reset();

}  // namespace utilfunc

// ---- the save entry of every editor ----
// The file a save goes to: the Save As target, else the working file, else a new name in the
// kind's starting folder (pick_new_file_name); fails when there is none.
bool get_file_to_save(const std::string& file_type, std::string& path);
// Picks a name for a new file of a kind; the file-selection module provides it. The default finds
// none, so a save without a target does not go ahead.
extern std::function<bool(const std::string& file_type, std::string& path)> pick_new_file_name;
bool get_base_data(utilfunc::Texts& texts);
bool make_and_write_terms(const std::vector<int>& counts, const std::vector<std::string>& codes,
                          const utilfunc::Texts& basic, const std::string& file_type);
bool make_and_write_table_terms(const std::vector<int>& table_controls, const std::string& file_type);
// Runs the whole writer for the kind into bytes: the file as it would be saved. No file is touched
// and, with quiet set, no note is shown. Fails when a record or a table cannot be converted.
bool build_catalogue_file(const std::string& file_type, std::vector<uint8_t>& bytes, bool quiet);
// Chooses the target, asks before an older file is overwritten, checks that the editor's data
// convert, and opens a temporary file beside the target as the output file. Fails once the output
// is open (the dialog may close with OK); succeeds when the save must not go ahead.
bool test_access(const std::string& file_type);
// With answer 1 (OK) writes the file into the output file and puts it in place of the target only
// when every step, the write and the close succeeded; otherwise the target is left as it was, the
// user is told, and no change is marked. Always succeeds.
bool write_results(const std::string& file_type, int answer);
// Writes the output that test_access opened (the stores hold the data to save), as write_results
// does for OK; false when the file could not be saved, which the user has been told.
bool save_open_output(const std::string& file_type);
// Whether an output file is open (between test_access and write_results).
bool output_file_open();

// ---- reading the editor's tables ----
// Reads every table of the kind that the editor window shows into table_data, each sorted on
// screen by its sort column first (the unit table: its standard units first, otherwise as
// shown). A table that cannot be read loses its table_data, is reported in an error box and makes
// the call fail, so that an OK handler keeps the dialog open; the other tables are still read.
bool get_table_data(const std::string& file_type, plat::Window& win);
// get_table_data, then the copies of every table_data and of the kind's basic_data as the dialog
// was filled (table_data_base, basic_data_base); fails as get_table_data does.
bool get_table_data_base(const std::string& file_type, plat::Window& win);

// Rebuilds the skipped cells of a sorted table from its cells' colours, rows numbered from
// first_row (the caller has removed the table's nostop entries).
void reset_the_nostops(int ctl, const TableRows& rows, int first_row);
// Sets the caption of a control of an editor window; the window layer provides it. The default
// does nothing and succeeds, for headless runs.
extern std::function<bool(void* win, int control, const std::string& text)> set_control_caption;

// ---- editor helpers: control lists, limits and unit labels ----
// Whether a control id is in the list.
bool member_ctrl(int ctl, const std::vector<int>& ctls);
// Whether all five texts of a pipe row are empty.
bool blank_pipe(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                const std::string& e);
// The resistance-kind code of three check marks: "0" for K, "1" for Cv, "2" for L/D; fails when
// none is "X".
bool make_resistype(const std::string& k, const std::string& cv, const std::string& ld, std::string& code);
// The effective limits of a fitted curve from the texts of the user's Min and Max fields: the
// calculated ones when a text is no number, else as utilfunc::set_limits decides.
void conv_and_set_limits(const std::string& umin_text, const std::string& umax_text, double calc_min,
                         double calc_max, double& min, double& max);
// Sets the English ("English") or Metric wording of the unit labels of the S, T and W editors;
// fails for any other kind.
bool reset_unit_labels(const std::string& file_type, void* win, const std::string& units);
