// Report lines and where they go: framed lines and borders by report style, parameter lines with
// their units, wrapped label texts, the title line, the printer page, ports and stored printouts.
#include "shell/report_output.h"

#include "fluids/param_units.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "model/seams.h"
#include "model/settings.h"
#include "platform/msgbox.h"
#include "platform/printer.h"
#include "platform/winpath.h"
#include "shell/batch.h"
#include "shell/report_seams.h"
#include "shell/report_template.h"
#include "shell/report_text.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

ReportOutputState ReportOutput;

void reset_report_output() { ReportOutput = ReportOutputState{}; }

namespace {
int g_parts_missing = 0;
}
int report_parts_missing() { return g_parts_missing; }
void note_report_part_missing() { ++g_parts_missing; }
void reset_report_parts_missing() { g_parts_missing = 0; }

namespace {

constexpr const char* kRightsText =
    "You do not have sufficient rights for this operation.  See your LAN administrator for further details.";
constexpr const char* kPrinterText = "The printer will not respond.";

int report_style() { return ProgramSettings.printer_type; }
int report_port() { return ProgramSettings.printer_port; }
bool to_file() { return report_port() != 0 || ProgramSettings.print_mode == 1; }

void error_box(const std::string& text) {
    plat::message_box(nullptr, text, "Error", plat::MB_OK | plat::MB_ICONSTOP);
}

// A report file that could not be written: a full disk is said as such, anything else is the
// rights message.
void report_file_failed(const std::string& text_when_full, int error_code) {
    error_box(plat::disk_full(error_code) ? text_when_full : std::string(kRightsText));
}

char side_char() {
    const int s = report_style();
    return (s == 0 || s == 1) ? static_cast<char>(0xB3) : ' ';
}

std::string border_string(int code) {
    const int s = report_style();
    if (s == 0 || s == 1) {
        char left = static_cast<char>(0xDA), right = static_cast<char>(0xBF);
        if (code == kItemSeparator) left = static_cast<char>(0xC3), right = static_cast<char>(0xB4);
        if (code == kItemBottomBorder) left = static_cast<char>(0xC0), right = static_cast<char>(0xD9);
        return left + std::string(72, static_cast<char>(0xC4)) + right;
    }
    return std::string(kReportWidth, s == 2 ? '-' : ' ');
}

std::string frame_line() {
    return std::string(static_cast<size_t>(ReportOutput.left_margin), ' ') + side_char() + std::string(72, ' ') +
           side_char();
}

// Where every line goes: the open port or stored-printout file, or the printer page.
void put_line(const std::string& line, bool bold) {
    if (to_file()) {
        if (ReportOutput.file && !ReportOutput.file->write_text(line + "\n")) ReportOutput.write_failed = true;
        return;
    }
    if (!ReportOutput.dc) return;
    if (bold) print_page_title_line(line);
    else print_page_line(line);
}

void put_page_break() {
    if (to_file()) {
        if (ReportOutput.file && !ReportOutput.file->write_text("\f\n")) ReportOutput.write_failed = true;
        return;
    }
    end_printer_page();
}

ParamUnitEntry units_entry(int id) {
    if (id >= 0 && id < kParameterUnitCount) return ParameterUnits[id];
    return ParamUnitEntry{8, 2, kUnitCategoryUnitless, 0, 0};
}

// The name of a printer port setting: "LPT1" .. "LPT4", "COM1" .. "COM4".
std::string port_name(int port) {
    if (port >= 1 && port <= 4) return std::string("LPT") + static_cast<char>('0' + port);
    if (port >= 5 && port <= 8) return std::string("COM") + static_cast<char>('0' + port - 4);
    return std::string();
}

// A port name stands for its host file; any other name is a Windows path.
bool open_destination(plat::File& f, const std::string& name, const char* file_mode) {
    if (plat::is_port_name(name)) {
        auto host = plat::port_file_path(name);
        // A port file collects what is sent to the port, as a printer prints one job after another.
        return host && f.open(*host, "ab");
    }
    return f.open(name, file_mode);
}

bool run_and_close(plat::File& f, const std::string& template_path, BRANCH* record) {
    ReportOutput.file = &f;
    ReportOutput.write_failed = false;
    run_report_template(record, template_path);
    ReportOutput.file = nullptr;
    const bool closed = f.close();
    return closed && !ReportOutput.write_failed;
}

}  // namespace

std::string stored_printout_file() {
    if (!ReportOutput.stored_printout_file.empty()) return ReportOutput.stored_printout_file;
    return format_text("%s\\RPRT%04d.000", report_seams().working_folder().c_str(),
                       report_seams().instance_number());
}

// ---- lines ----

void overlay_text(std::string& line, int col, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const long pos = static_cast<long>(col) + static_cast<long>(i);
        if (pos < 0) continue;
        if (pos >= kReportLineMax) break;
        if (static_cast<size_t>(pos) >= line.size()) line.resize(static_cast<size_t>(pos) + 1, ' ');
        line[static_cast<size_t>(pos)] = text[i];
    }
}

std::string style_unit_text(int style, const std::string& unit_name) {
    std::string out = unit_name;
    if (style == 2) blank_high_chars(out);
    return out;
}

int report_display_row(int id, int fluid_type) {
    const ParamUnitEntry u = units_entry(id);
    int row = u.display_row;
    if (UnitSystem == kUnitSystemMetric && row != kUnitCategoryAuto) return row;
    if (row == kUnitCategoryAuto) {
        const bool liquid = fluid_type == 3 || fluid_type == -127;
        if (u.category == 3) return liquid ? 1 : 0;
        if (u.category == 6) return liquid ? 4 : 1;
        // AUTO means nothing for other categories: show the value as it is stored.
        return u.base_row;
    }
    return row;
}

std::string parameter_line_text(int id, const std::string& label, double value, double id_value, int fluid_type) {
    const ParamUnitEntry u = units_entry(id);
    const int w = std::clamp<int>(u.width, 1, 30);
    const int d = std::clamp<int>(u.decimals, 0, 15);
    const int row = report_display_row(id, fluid_type);
    const double v = convert_units(u.category, u.base_row, row, value, 1);
    const double a = std::fabs(v);
    const int big_precision = w <= 6 ? 2 : w - 5;
    const int small_precision = w <= 6 ? 2 : w - 4;
    std::string number;
    if (a > std::pow(10.0, w - w / 3)) {
        number = format_text("%.*G", big_precision, v);
    } else {
        if (id >= 126 && id <= 129 && a > 1e-20 && std::log10(a) < -d)
            number = format_text("%.*G", small_precision, v);
        else if (a <= 1.5e-6 || std::log10(a) >= -d)
            number = format_text("%*.*f", w, d, v);
        else
            number = format_text("%.*G", small_precision, v);
        trim_left(number);
        group_thousands(number);
    }
    const int style = report_style();
    const int fill = std::max(1, 31 - static_cast<int>(label.size()) - static_cast<int>(number.size()));
    std::string line = label + std::string(static_cast<size_t>(fill), ' ') + number + " " +
                       style_unit_text(style, get_unit_name(u.category, row, 1));
    if (row != u.base_row && id != 16 && id != 17) {
        std::string base = format_text("%-.*f", d, value);
        group_thousands(base);
        line += " = " + base + " " + style_unit_text(style, get_unit_name(u.category, u.base_row, 1));
    }
    if (id_value != kNotSet) {
        const ParamUnitEntry di = units_entry(11);
        const int di_row = report_display_row(11, fluid_type);
        line += format_text("[base on ID=%-.3f %s", convert_units(di.category, di.base_row, di_row, id_value, 1),
                            style_unit_text(style, get_unit_name(di.category, di_row, 1)).c_str());
    }
    return line;
}

void emit_report_item(int code, const std::string& text, double value, double id_value, int fluid_type) {
    const int m = ReportOutput.left_margin;
    // Without a title line between them (batch runs leave it out) a separator would only
    // double the top border. A box opened right under a separator or another top border goes
    // on in the box above (a branch report's heading, then its first section). A bottom border
    // where no box is open (at the start, after a page break or after another bottom border: a
    // section's end, then the footer at a page break) is left out.
    const int last = ReportOutput.last_item;
    if (code == kItemSeparator && last == kItemTopBorder) return;
    if (code == kItemTopBorder && (last == kItemSeparator || last == kItemTopBorder)) return;
    if (code == kItemBottomBorder && (last == 0 || last == kItemPageBreak || last == kItemBottomBorder)) return;
    if (code != kItemBorder && code != kItemLine && code != kItemPageNumber) ReportOutput.last_item = code;
    switch (code) {
    case kItemTopBorder:
    case kItemBottomBorder:
    case kItemSeparator:
        // The border starts where the frame's side characters stand, so the box closes.
        put_line(std::string(static_cast<size_t>(m), ' ') + border_string(code), false);
        return;
    case kItemPageBreak:
        put_page_break();
        return;
    case kItemBorder:
    case kItemLine:
    case kItemPageNumber:
        return;
    case kItemComment: {
        std::string line = frame_line();
        overlay_text(line, m + 2, text);
        put_line(line, false);
        return;
    }
    case kItemEmptyLine:
        put_line(frame_line(), false);
        return;
    case kItemTitle: {
        if (text.empty()) {
            put_line(frame_line(), true);
            return;
        }
        const int s = report_style();
        std::string line(static_cast<size_t>(m), ' ');
        if (s == 0 || s == 1)
            line += static_cast<char>(0xB3) + std::string(72, static_cast<char>(0xB1)) + static_cast<char>(0xB3);
        else
            line += std::string(kReportWidth, ' ');
        const int len = static_cast<int>(std::min<size_t>(text.size(), kReportLineMax));
        const int p = std::max(0, (kReportWidth - len) / 2 + m);
        // The blanks around the text stay inside the band; the text itself may run past it.
        for (int col : {p - 2, p - 1, p + len, p + len + 1})
            if (col >= m && col < m + kReportWidth) line[static_cast<size_t>(col)] = ' ';
        overlay_text(line, p, text);
        put_line(line, true);
        return;
    }
    default: {
        std::string line = frame_line();
        overlay_text(line, m + 4, parameter_line_text(code, text, value, id_value, fluid_type));
        put_line(line, false);
        return;
    }
    }
}

void emit_label_line(const std::string& label, const std::string& text, int align) {
    const int m = ReportOutput.left_margin;
    std::string line = frame_line();
    const int label_col = m + 4;
    overlay_text(line, label_col, label);
    if (!text.empty()) {
        const int ll = static_cast<int>(label.size()), tl = static_cast<int>(text.size());
        int col;
        if (align == 1)
            col = ll + tl < 29 ? label_col + 31 - tl : label_col + ll + 2;
        else
            col = label_col + ll;   // right after the label (at the label column when there is none)
        overlay_text(line, col, text);
    }
    put_line(line, false);
    // A framed line of the box, as a comment is: a separator after it is not left out.
    ReportOutput.last_item = kItemComment;
}

void emit_report_text(const std::string& label, const std::string& text, int align) {
    if (label.size() + text.size() <= static_cast<size_t>(kWrapWidth)) {
        emit_label_line(label, text, align);
        return;
    }
    // Cuts the front of rest to at most n characters, before its last blank when it has one.
    auto cut = [](std::string& rest, size_t n) {
        std::string piece = rest.substr(0, n);
        const size_t blank = piece.rfind(' ');
        if (blank != std::string::npos && rest.size() > n) {
            piece = rest.substr(0, blank);
            rest.erase(0, blank + 1);
        } else {
            rest.erase(0, piece.size());
        }
        return piece;
    };
    std::string rest = text;
    const size_t first = label.size() < static_cast<size_t>(kWrapWidth) ? kWrapWidth - label.size() : 0;
    emit_label_line(label, cut(rest, first), align);
    while (rest.size() > static_cast<size_t>(kWrapWidth)) emit_label_line("", cut(rest, kWrapWidth), 0);
    if (!rest.empty()) emit_label_line("", rest, 0);
}

std::string page_label(int page) {
    if (page <= 9) return format_text(" -%d- ", page);
    if (page <= 99) return format_text(" -%d-", page);
    return format_text("-%d-", page);
}

std::string report_time_text(const plat::LocalTime& t) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = kDays[((t.weekday % 7) + 7) % 7];
    const char* month = kMonths[std::clamp(t.month, 1, 12) - 1];
    return format_text("%.3s %.3s%3d %.2d:%.2d:%.2d %d", day, month, t.day, t.hour, t.minute, t.second, t.year);
}

void emit_report_title_line(int flag) {
    if (flag != 1 || batch_run_active()) return;
    ++ReportOutput.page_counter;
    const std::string line = format_text("PV Gridvane, Version 4%11s%s%9s%s", "",
                                         page_label(ReportOutput.page_counter).c_str(), "",
                                         report_time_text(ReportOutput.report_time).c_str());
    emit_report_item(kItemComment, line, 0.0, kNotSet, -127);
}

void emit_page_break() { emit_report_item(kItemPageBreak, "", 0.0, kNotSet, -127); }

// ---- destinations ----

bool print_report_file(const std::string& template_path, BRANCH* record) {
    ReportOutput.left_margin = report_port() != 0 ? 3 : 0;
    if (ProgramSettings.print_mode == 1) {
        const std::string stored = stored_printout_file();
        const int64_t before = std::max<int64_t>(plat::file_size(stored), 0);
        const std::string when_full =
            "The report cannot be stored in '" + stored + "': the disk or folder is full.";
        plat::File f;
        if (!f.open(stored, "ab+")) {
            report_file_failed(when_full, f.error_code());
            return false;
        }
        const bool ok = run_and_close(f, template_path, record);
        if (!ok) {
            // The stored printouts hold whole reports only: a report cut off (the disk full) goes.
            std::error_code ec;
            std::filesystem::resize_file(plat::to_host_path(stored), static_cast<std::uintmax_t>(before), ec);
            report_file_failed(when_full, f.error_code());
            return false;
        }
        if (plat::file_size(stored) > before) ReportOutput.printouts_stored = true;
        return true;
    }
    if (report_port() != 0) {
        plat::File f;
        if (!open_destination(f, port_name(report_port()), "wt")) {
            error_box(kPrinterText);
            return false;
        }
        const bool ok = run_and_close(f, template_path, record);
        if (!ok) error_box(kPrinterText);
        return ok;
    }
    run_report_template(record, template_path);
    end_started_printer_page();
    return true;
}

// ---- the Windows printer ----

bool print_report_on_printer(const plat::Window* owner, const std::string& template_path, BRANCH* record) {
    plat::PrintDialogRequest request;
    request.allow_selection = false;
    request.allow_page_range = false;
    request.allow_print_to_file = false;
    const auto choice = plat::print_dialog(owner, request);
    if (!choice) return false;
    BusyScope busy(1);
    auto dc = plat::create_printer_dc(choice->setup);
    if (!dc || dc->start_doc("Pellavin") <= 0) {
        plat::message_box(owner, "The printer will not respond.", "Error", plat::MB_OK | plat::MB_ICONSTOP);
        return false;
    }
    select_printer_font(*dc);
    const bool printed = print_report_file(template_path, record);
    dc->end_doc();
    reset_print_page_state();
    return printed;
}

void select_printer_font(plat::DC& dc) {
    ReportOutput.dc = &dc;
    ReportOutput.y = 0;
    const int three_quarters_x = dc.device_caps(plat::LOGPIXELSX) * 3 / 4;
    const int three_quarters_y = dc.device_caps(plat::LOGPIXELSY) * 3 / 4;
    ReportOutput.left_offset = std::max(dc.device_caps(plat::PHYSICALOFFSETX), three_quarters_x);
    ReportOutput.top_offset = std::max(dc.device_caps(plat::PHYSICALOFFSETY), three_quarters_y);
    // Sixty lines between the top offset and a bottom margin as wide as the side margins, so
    // that the last lines of a page stay on the sheet.
    ReportOutput.line_height = std::max(
        1, (dc.device_caps(plat::VERTRES) - ReportOutput.top_offset - three_quarters_y) / kPrinterPageLines);
    const int char_width =
        std::max(1, (dc.device_caps(plat::HORZRES) - ReportOutput.left_offset - three_quarters_x) / kReportWidth);
    plat::Font f;
    f.face = "Courier New";
    f.height = 0;
    f.width = char_width;
    f.weight = plat::FW_NORMAL;
    f.pitch_and_family = plat::FIXED_PITCH | plat::FF_MODERN;
    ReportOutput.normal_font = f;
    f.weight = plat::FW_BOLD;
    ReportOutput.bold_font = f;
}

void reset_print_page_state() {
    ReportOutput.left_offset = 0;
    ReportOutput.top_offset = 0;
    ReportOutput.y = 0;
    ReportOutput.dc = nullptr;
}

namespace {

void print_with_font(const std::string& text, const plat::Font& font) {
    plat::DC* dc = ReportOutput.dc;
    if (!dc) return;
    // A page holds 60 lines; a longer report goes on over the next page instead of off the sheet.
    if (ReportOutput.y != 0 && ReportOutput.y >= kPrinterPageLines * ReportOutput.line_height) end_printer_page();
    if (ReportOutput.y == 0) dc->start_page();
    dc->select_font(font);
    dc->set_text_align(plat::TA_LEFT | plat::TA_TOP);
    dc->set_bk_mode(plat::TRANSPARENT);
    dc->text_out(ReportOutput.left_offset, ReportOutput.top_offset + ReportOutput.y, text);
    advance_print_line();
}

}  // namespace

void print_page_line(const std::string& text) { print_with_font(text, ReportOutput.normal_font); }
void print_page_title_line(const std::string& text) { print_with_font(text, ReportOutput.bold_font); }
void advance_print_line() { ReportOutput.y += ReportOutput.line_height; }

void end_printer_page() {
    if (ReportOutput.y != 0 && ReportOutput.dc) ReportOutput.dc->end_page();
    ReportOutput.y = 0;
}

void end_started_printer_page() {
    if (ReportOutput.y != 0) end_printer_page();
}

// ---- ports and stored printouts ----

void send_printer_setup(plat::File& port) {
    if (report_port() == 0) return;
    const int n = ReportOutput.printer_setup[0];
    if (n > 1) port.write(ReportOutput.printer_setup.data() + 1, static_cast<size_t>(std::min(n, 70) - 1));
}

bool start_print_document(const plat::Window* parent) {
    plat::File in;
    if (!in.open(stored_printout_file(), "rt")) return false;
    plat::PrintDialogRequest request;
    request.allow_selection = false;
    request.allow_page_range = false;
    request.allow_print_to_file = false;
    auto choice = plat::print_dialog(parent, request);
    if (!choice) return false;
    auto dc = plat::create_printer_dc(choice->setup);
    if (!dc) {
        error_box(kPrinterText);
        return false;
    }
    if (dc->start_doc("Pellavin") <= 0) {
        error_box(kPrinterText);
        return false;
    }
    select_printer_font(*dc);
    while (auto line = in.gets(kReportLineMax + 1)) {
        if (line->find('\f') != std::string::npos) {
            end_printer_page();
            continue;
        }
        if (!line->empty() && line->back() == '\n') line->pop_back();
        print_page_line(*line);
    }
    end_started_printer_page();
    const bool ok = dc->end_doc() > 0;
    reset_print_page_state();
    if (!ok) error_box(kPrinterText);
    return ok;
}

bool copy_report_to_device(const std::string& source, const std::string& destination) {
    const bool port = plat::is_port_name(destination);
    plat::File in, out;
    const bool in_ok = in.open(source, "rt");
    const bool out_ok = in_ok && open_destination(out, destination, "wt");
    bool ok = in_ok && out_ok;
    if (ok) {
        if (port) send_printer_setup(out);
        char buf[512];
        size_t n;
        while (ok && (n = in.read(buf, sizeof buf)) > 0) ok = out.write(buf, n);
        if (in.error()) ok = false;
        if (ok) ok = out.flush();
        if (ok && port) send_printer_setup(out);
    }
    in.close();
    if (out.is_open() && !out.close()) ok = false;
    if (!ok && !batch_run_active()) {
        if (port) error_box(kPrinterText);
        else report_file_failed("The reports cannot be written to '" + destination + "': the disk or folder is full.",
                                out.error_code());
    }
    return ok;
}

bool flush_stored_reports(int kind) {
    const std::string stored = stored_printout_file();
    bool ok = false;
    if (kind == 1) {
        if (report_port() != 0) ok = copy_report_to_device(stored, port_name(report_port()));
        else ok = start_print_document(nullptr);
    } else if (kind == 2) {
        if (auto target = report_seams().choose_report_file()) ok = copy_report_to_device(stored, *target);
    } else if (kind == 3) {
        const std::string target = batch_output_name(ProgramSettings.BatchListName);
        std::string why;
        ok = save_stored_reports(target, &why);
        // A batch run has no box for the user to read: it says why, and where its reports stay
        // (a place the end of the run leaves alone).
        if (!ok) {
            const std::string kept = keep_stored_reports();
            plat::message_box(nullptr,
                              "The reports could not be saved to " + target + " (" + why + ").  They remain in " +
                                  kept + ".",
                              "Error", plat::MB_OK | plat::MB_ICONERROR);
        }
    }
    if (ok) {
        ReportOutput.printouts_stored = false;
        plat::delete_file(stored);
    }
    return ok;
}

bool save_stored_reports(const std::string& target, std::string* error) {
    auto bytes = plat::read_whole_file(stored_printout_file());
    if (!bytes) {
        if (error) *error = "the stored printouts " + stored_printout_file() + " could not be read";
        return false;
    }
    std::string why;
    const bool ok = plat::save_file_atomically(target, *bytes, &why);
    if (!ok && error) *error = why;
    return ok;
}

std::string move_stored_reports_aside(const std::string& stored) {
    const size_t point = stored.rfind('.');
    for (int k = 1; point != std::string::npos && k <= 999; ++k) {
        const std::string name = stored.substr(0, point) + format_text(".%03d", k);
        if (plat::file_exists(name) || plat::folder_exists(name)) continue;
        return plat::rename_file(stored, name) ? name : std::string();
    }
    return std::string();
}

std::string keep_stored_reports() {
    const std::string stored = stored_printout_file();
    const std::string kept = move_stored_reports_aside(stored);
    if (!kept.empty()) {
        ReportOutput.printouts_stored = false;
        return kept;
    }
    ReportOutput.stored_printouts_kept = true;
    return stored;
}
