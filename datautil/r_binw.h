// The catalogue reader (module R_BINW): loads one catalogue file into the editor data store, the
// basic record as texts and every table as rows of table-editor cells. Stored numbers become the
// texts an editor shows, a blank stored value the empty text, a stored code its name. Every field
// is read from the current read device and checked against the bytes the file holds.
#pragma once
#include "tablecell.h"

#include <string>
#include <vector>

namespace r_binw {

using Texts = std::vector<std::string>;

bool openthedatafile(const std::string& path);
void closethedatafile();
bool insert_basic(const std::string& file_type);
bool readbasic(const std::string& file_type, Texts& texts);
bool readcurve(const std::string& file_type, Texts& texts);
bool insert_data(const std::string& file_type);

// One field of length bytes at the current position, converted by kind: "I", "S", "Dtype",
// "Etype", "Eqtype", "Corr", "R", "Rf", "R4". Fails when the block is not there whole.
bool readblock_c(size_t length, const std::string& kind, std::string& text);
std::string convert_to_type(const std::string& kind, int code);
// A variable text (the Additional Description): an int16 holding its length plus one, then the
// text and its NUL. A length below 1 or beyond the bytes left fails.
bool read_variable_text(std::string& text);
std::string convert_unknowns(double value);             // "R"
std::string convert_format_unknowns(double value);      // "Rf"
std::string convert_format_unknowns4(double value);     // "R4"

// Reads count rows of a row kind into the scratch tables; a count the file cannot hold fails.
bool gather_terms(const std::string& row_kind, long count);
void insert_value(const std::string& column, const std::string& key, const std::string& value);
void assemble_data(const std::string& file_type, int table_number);
bool converttoreal(const std::string& text, TableCell& cell);
void add_to_table_list(const std::string& file_type, int table_number, const TableRow& row);
// Rows in the order read: they go in front of the table's rows, the last read first.
void add_rows_to_table_list(const std::string& file_type, int table_number, const TableRows& fresh);
Texts make_list(const std::string& equation_type, const Texts& reals);
void find_type(std::string& kind, std::string& value, const std::string& ld, const std::string& k,
               const std::string& cv);
std::string find_sched(const std::string& text);
void set_base_unit(const std::string& multiplier_text, const std::string& name);
void record_stnd(const std::string& prefix, const std::string& name);

// Metric lengths back from the US units they are stored in: inches (convertu1) and feet
// (convertu2) to centimetres, as "%lg" texts, when the upper-case Unit Type is "METRIC" and the
// text is a number; otherwise the text unchanged.
std::string convertu1(const std::string& text, const std::string& unit_type);
std::string convertu2(const std::string& text, const std::string& unit_type);
// A positive-displacement pump shows A and B as its flow and pressure and no point table; any
// other pump gives two empty texts.
void get_pd_data(const std::string& pump_type, const std::string& a, const std::string& b, std::string& flow,
                 std::string& pressure);
// Records the density of a pipe specification ("defden") when there is one.
void set_def_den(const std::string& density_text);

// The parts of a header date-time text: the first ten characters, and the rest without its
// leading blanks ("unknown" when the text is shorter than ten characters).
void sep_date(const std::string& date_time, std::string& date, std::string& time);
// The item name of a fluid or pump with its class suffix: " (L)", " (G)", " (C)", " (P)", " (B)",
// or " (O)" for any other kind and type.
std::string fixname(const std::string& file_type, const std::string& name, const std::string& type_text);

void writefactforwarning(const std::string& file_type, const std::string& version_text);
void display_version_warning();

// The scratch tables, for tests: rows of four and five texts in store order.
struct TdvpRow { std::string a, b, c, d; };
struct PipeRow { std::string a, b, c, d, e; };
const std::vector<TdvpRow>& tdvp_data();
const std::vector<PipeRow>& pipe_data();
void clear_scratch();

}  // namespace r_binw

// Loads the catalogue file path as a file of the kind into the editor data store. On failure the
// store's basic record and loaded tables are as they were before the call.
bool read_and_insert_data(const std::string& file_type, const std::string& path);
// The code-table name of a code given as decimal text; fails when the text is no integer.
bool convert_to_type_pr(const std::string& kind, const std::string& code_text, std::string& text);
// The item name and the details of the file open as the current read device, from its header and
// name fields: fails for a letter outside the nine kinds, a field that cannot be read, or a save
// date that is no valid date. The file stays open.
bool readdetails(const std::string& file_type, std::string& name, std::vector<std::string>& details);
// The date and time parts of the save date-time of the open file (any kind).
bool readdatetime(std::string& date, std::string& time);
