// Report output: every printed report is a column of framed lines 74 characters wide, sent to the
// Windows printer (60 lines of Courier New a page), a printer port (a text file) or the
// stored-printout file that collects BATCH printouts until they are printed or saved.
#pragma once
#include "platform/gdi.h"
#include "platform/seams.h"
#include "platform/winfile.h"

#include <array>
#include <cstdint>
#include <string>

struct BRANCH;
namespace plat { class Window; }

// Layout item codes of emit_report_item; any other code is a parameter id.
inline constexpr int kItemTopBorder = 991;
inline constexpr int kItemBottomBorder = 992;
inline constexpr int kItemPageBreak = 993;
inline constexpr int kItemSeparator = 994;
inline constexpr int kItemBorder = 995;
inline constexpr int kItemComment = 996;
inline constexpr int kItemEmptyLine = 997;
inline constexpr int kItemTitle = 998;
inline constexpr int kItemLine = 1018;
inline constexpr int kItemPageNumber = 1019;

inline constexpr int kReportWidth = 74;        // left side, 72 columns, right side
inline constexpr int kReportLineMax = 119;     // no output line is longer
inline constexpr int kPrinterPageLines = 60;
inline constexpr int kWrapWidth = 65;          // label and text of one line at most

// Section masks chosen by the print command and by batch runs.
struct ReportSectionMasks {
    int32_t fluids = 0;
    int32_t hardware = 0;
    int32_t flow = 0;
    int32_t misc = 0;
};

struct ReportOutputState {
    int left_margin = 0;                 // 3 for a printer port, else 0
    plat::File* file = nullptr;          // port or stored-printout file while a report runs
    bool write_failed = false;
    int last_item = 0;                   // code of the last line put out (0 after a page break)
    // The Windows printer's page state (the document belongs to the caller).
    plat::DC* dc = nullptr;
    int line_height = 0;
    int y = 0;                           // 0: no page started
    int left_offset = 0;
    int top_offset = 0;
    plat::Font normal_font;
    plat::Font bold_font;
    // Title line.
    int page_counter = 0;
    plat::LocalTime report_time;
    // Stored printouts: the file name (set at start-up; empty = from the seams) and whether
    // something was appended since the last flush.
    std::string stored_printout_file;
    bool printouts_stored = false;
    // Set when stored printouts that could not be saved stay in the stored-printout file itself:
    // the end of the run leaves it.
    bool stored_printouts_kept = false;
    // Printer setup string of the defaults file: byte 0 a count n, bytes 1 to n-1 are sent.
    std::array<uint8_t, 70> printer_setup{};
    ReportSectionMasks masks;
};
extern ReportOutputState ReportOutput;
void reset_report_output();

// Parts of reports left out because their text file could not be read, since the last reset.
int report_parts_missing();
void note_report_part_missing();
void reset_report_parts_missing();

// "%s\RPRT%04d.000" in the working folder with this run's instance number.
std::string stored_printout_file();

// ---- lines ----
void emit_report_item(int code, const std::string& text, double value, double id_value, int fluid_type);
void emit_report_text(const std::string& label, const std::string& text, int align);
void emit_label_line(const std::string& label, const std::string& text, int align);
void emit_report_title_line(int flag);
void emit_page_break();
// The report time as the C library's ctime prints it, without the line feed.
std::string report_time_text(const plat::LocalTime& t);
// The page label of the title line: " -9- ", " -10-", "-100-".
std::string page_label(int page);
// The parameter line as assembled before it is laid on the frame (label, number, units).
std::string parameter_line_text(int id, const std::string& label, double value, double id_value, int fluid_type);
// Unit row shown for a parameter: the table's display row, AUTO pressures and volumetric flows
// resolved by the fluid type (3 or not set = liquid).
int report_display_row(int id, int fluid_type);
// Places text into line from column col, widening the line as needed, never past 119 characters.
void overlay_text(std::string& line, int col, const std::string& text);
std::string style_unit_text(int style, const std::string& unit_name);

// ---- destinations ----
// Runs the template for the record into the destination of the settings. False when the
// destination could not be opened (the user has been told).
bool print_report_file(const std::string& template_path, BRANCH* record);

// ---- the Windows printer ----
// Runs the template for the record on the printer the user confirms in the print dialog. False
// when the dialog was cancelled or the printer would not start (the user has been told).
bool print_report_on_printer(const plat::Window* owner, const std::string& template_path, BRANCH* record);
void select_printer_font(plat::DC& dc);
void reset_print_page_state();
void print_page_line(const std::string& text);
void print_page_title_line(const std::string& text);
void advance_print_line();
void end_printer_page();
void end_started_printer_page();

// ---- ports and stored printouts ----
void send_printer_setup(plat::File& port);
// Prints the stored printouts on a printer chosen in the print dialog; true when printed.
bool start_print_document(const plat::Window* parent);
// Copies a text file to a printer port ("LPT1" ...) or a file; true on success.
bool copy_report_to_device(const std::string& source, const std::string& destination);
// 1 print on the configured port or printer, 2 save to a file the user chooses, 3 save beside
// the batch list as ".OUT". The stored printouts are deleted only after a successful copy or
// print; otherwise they stay (and PrintoutsStored stays set). True on success. The ".OUT" is
// written to a temporary file beside it and replaces the old one only when whole; when it cannot
// be, the stored printouts are kept (keep_stored_reports) and the message names where.
bool flush_stored_reports(int kind);
// Writes the stored printouts to the file through an atomic save; on failure the file is as it
// was and *error says why.
bool save_stored_reports(const std::string& target, std::string* error);
// Moves the stored printouts to a name of their own beside them ("RPRTnnnn.001" and on), where
// no later run appends to them or removes them, and returns that name; when they cannot be moved
// they stay in the stored-printout file, which the end of the run then leaves, and its name is
// returned.
std::string keep_stored_reports();
// Moves a stored-printout file to the first free name "RPRTnnnn.001" ... "RPRTnnnn.999" beside
// it; the new name, or empty when it could not be moved.
std::string move_stored_reports_aside(const std::string& stored);
