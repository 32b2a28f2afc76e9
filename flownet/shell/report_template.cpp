// The template language: conditions on the template record, section blocks chosen by the print
// masks, a component loop with page breaks, page headers and footers, value and text lines, and
// calls of the built-in report pages.
#include "shell/report_template.h"

#include "fluids/param_units.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/settings.h"
#include "platform/msgbox.h"
#include "platform/winfile.h"
#include "shell/calc_texts.h"
#include "shell/hardware_pages.h"
#include "shell/report_output.h"
#include "shell/report_seams.h"
#include "shell/report_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

TemplatePageLimitsRecord TemplatePageLimits;
void reset_template_page_limits() { TemplatePageLimits = TemplatePageLimitsRecord{}; }

namespace {

constexpr size_t kStoredLinesMax = 20;
constexpr size_t kTemplateReadMax = 100;   // 99 characters and the terminator, as read

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Leading integers of an argument, as sscanf reads them; count says how many were read.
int read_ints(const std::string& arg, int* out, int max) {
    const char* p = arg.c_str();
    int count = 0;
    while (count < max) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p) break;
        out[count++] = static_cast<int>(std::clamp<long>(v, -100000, 100000));
        p = end;
    }
    return count;
}

int first_int(const std::string& arg) {
    int v = 0;
    return read_ints(arg, &v, 1) == 1 ? v : 0;
}

// The text after the argument's first blank; empty without one.
std::string after_first_blank(const std::string& arg) {
    const size_t b = arg.find(' ');
    return b == std::string::npos ? std::string() : arg.substr(b + 1);
}

int state_of(const BRANCH* rec, int p) {
    if (p >= 0 && p < kStatusCount) return rec->status[p];
    return is_set(get_param(rec, p)) ? kStatusGiven : kStatusNotSet;
}

std::string text_of(BRANCH* rec, int p) {
    const char* t = get_param_text(rec, p);
    return t ? std::string(t) : std::string();
}

int fluid_type_of(const BRANCH* rec) { return static_cast<int>(get_param(rec, 114)); }

bool is_condition(const std::string& k) {
    return k == "IS" || k == "ISNOT" || k == "ISEQ" || k == "ISLT" || k == "ISGT" || k == "ISNEQ" ||
           k == "ISFLUID" || k == "ISHARDWARE" || k == "ISFLOW";
}

class TemplateRun {
public:
    TemplateRun(plat::File& file, BRANCH* record) : file_(file), record_(record), current_(record) {}

    void run() {
        while (auto st = next_statement()) {
            if (!st->keyword.empty()) execute(*st);
        }
        if (!footer_.empty()) {
            emit_footer();
            emit_page_break();
        }
    }

private:
    std::optional<TemplateStatement> read_line() {
        auto line = file_.gets(kTemplateReadMax);
        if (!line) return std::nullopt;
        if (!line->empty() && line->back() == '\n') line->pop_back();
        return parse_template_line(*line);
    }

    bool condition_true(const TemplateStatement& st) const {
        const std::string& k = st.keyword;
        if (k == "ISFLUID") return get_ext_file_name_part(&current_branch_head, 1)[0] != '\0';
        if (k == "ISHARDWARE") return record_->next && record_->next->kind != 10;
        if (k == "ISFLOW") {
            for (int p : {13, 14, 15, 34, 38, 39, 40, 91, 92})
                if (state_of(record_, p) == kStatusGiven) return true;
            return is_set(get_param(record_, 13));
        }
        const int p = first_int(st.argument);
        const double x = get_param(record_, p);
        if (k == "IS") return is_set(x);
        if (k == "ISNOT") return !is_set(x);
        // The compared number is read in single precision, as templates have always been read.
        const std::string rest = after_first_blank(st.argument);
        const double v = static_cast<double>(std::strtof(rest.c_str(), nullptr));
        if (k == "ISEQ") return x == v;
        if (k == "ISLT") return x < v;
        if (k == "ISGT") return x > v;
        if (k == "ISNEQ") return x != v;
        return false;
    }

    std::optional<TemplateStatement> next_statement() {
        for (;;) {
            auto st = read_line();
            if (!st) return std::nullopt;
            if (is_condition(st->keyword)) {
                if (skip_ > 0 || !condition_true(*st)) ++skip_;
            } else if (st->keyword == "ISOFF") {
                if (skip_ > 0) --skip_;
                st->keyword.clear();
            } else if (skip_ > 0) {
                continue;
            }
            if (skip_ == 0) return st;
        }
    }

    // Drops raw statements up to and including the next one with the keyword (or the end).
    void skip_to(const std::string& keyword) {
        while (auto st = read_line())
            if (st->keyword == keyword) return;
    }

    void emit_stored(const std::vector<TemplateStatement>& stored) {
        const bool was = running_stored_;
        running_stored_ = true;
        // A stored statement may start a new header or footer, which adds to the stored lines:
        // the lines printed are the ones stored when printing began.
        const std::vector<TemplateStatement> lines = stored;
        for (const auto& st : lines) execute(st);
        running_stored_ = was;
    }
    void emit_header() { emit_stored(header_); }
    void emit_footer() { emit_stored(footer_); }

    void footer_break_header() {
        emit_footer();
        emit_page_break();
        emit_header();
    }

    void append(const std::string& text) {
        out_line_ += text;
        if (out_line_.size() > static_cast<size_t>(kReportLineMax)) out_line_.resize(kReportLineMax);
    }

    void section_block(int index, const std::string& keyword, const std::string& arg) {
        int& flag = blocks_[index];
        if (flag != 0) {
            flag = 0;
            return;
        }
        const int n = first_int(arg);
        flag = n;
        const ReportSectionMasks& masks = ReportOutput.masks;
        const int32_t m = index == 0 ? masks.fluids : index == 1 ? masks.hardware : index == 2 ? masks.flow : masks.misc;
        bool shown;
        if (index == 3) {
            shown = (n == 0 && m != 0) || (n > 0 && (n & m) != 0);
        } else {
            const bool shared = n > 0 && (n & m) != 0;
            shown = (n < 0 && m == 0) || (n == 0 && m != 0) || (shared && (index != 1 || record_->kind == 10));
        }
        if (!shown) {
            skip_to(keyword);
            flag = 0;
        }
    }

    void component_loop_start() {
        if (record_->kind != 10 || !record_->next || record_->next->kind == 10) {
            skip_to("NODEOFF");
            return;
        }
        in_loop_ = true;
        loop_position_ = file_.tell();
        loop_count_ = 1;
        current_ = record_->next;
    }

    void component_loop_next() {
        if (!in_loop_) return;
        if (!current_->next || current_->next->kind == 10) {
            in_loop_ = false;
            loop_page_ = 1;
            current_ = record_;
            return;
        }
        current_ = current_->next;
        ++loop_count_;
        file_.seek(loop_position_);
        const int limit = loop_page_ == 1 ? TemplatePageLimits.first_page : TemplatePageLimits.later_pages;
        if (loop_count_ >= limit) {
            if (footer_.empty()) emit_report_item(kItemBottomBorder, "", 0.0, kNotSet, -127);
            footer_break_header();
            loop_count_ = 1;
            ++loop_page_;
            if (header_.empty()) {
                emit_report_item(kItemTopBorder, "", 0.0, kNotSet, -127);
                emit_report_title_line(1);
                emit_report_item(kItemSeparator, "", 0.0, kNotSet, -127);
            }
        }
    }

    void calcs() {
        bool pipe = false, other = false, orifice = false, elevation = false, diameter_change = false;
        for (const BRANCH* r = record_->next; r && r->kind != 10; r = r->next) {
            const int k = r->kind;
            const double dz = get_param(r, 46);
            if (k == 100) pipe = true;
            else if (k == 300 || k == 400) orifice = true;
            else if (k != 500 && k != 600 && k != 9998) other = true;
            if ((k == 100 || k == 9998) && is_set(dz) && dz != 0.0) elevation = true;
            if (k == 500 || k == 600) diameter_change = true;
            if (k == 9998 && outlet_diameter_differs(r)) diameter_change = true;
        }
        supporting_calculations_report(record_, pipe, other, orifice, elevation, diameter_change);
        footer_break_header();
    }

    void routine(int n) {
        BRANCH* c = current_;
        switch (n) {
        case 1: hardware_report(c, 0, 1); break;
        case 2: hardware_report(c, 1, 1); break;
        case 3: pipe_rating_report(c); break;
        case 4: component_hardware_report(c, 1); break;
        case 5: pump_hardware_report(c, 1); break;
        case 6: valve_hardware_report(c, 1); break;
        case 7: head_loss_report(c, 1); break;
        case 8: head_loss_report(c, 0); break;
        case 9: head_loss_summary_report(c); break;
        case 10: report_assumptions(c, 1); break;
        case 11: report_assumptions(&current_branch_head, 2); break;
        case 12: hardware_report_by_kind(c); break;
        case 13: report_seams().print_bill_of_materials(0); break;
        case 14: report_seams().print_bill_of_materials(1); break;
        default: break;
        }
    }

    void parameter_line(int p, const std::string& label) {
        emit_report_item(p, label, get_param(current_, p), kNotSet, fluid_type_of(current_));
    }

    void text_line(int p, const std::string& label, int state_rule) {
        const std::string text = text_of(current_, p);
        if (text.empty()) return;
        if ((p == 88 || p == 89) && text == "NONE") return;
        if (state_rule == 1 && p < kStatusCount && state_of(current_, p) != kStatusGiven) return;
        if (state_rule == 2 && p < kStatusCount && state_of(current_, p) == kStatusGiven) return;
        emit_report_text(label, text, 1);
    }

    void execute(const TemplateStatement& st) {
        const std::string& k = st.keyword;
        const std::string& arg = st.argument;
        if (defining_header_ || defining_footer_) {
            if (defining_header_ && k == "ENDHEADER") {
                defining_header_ = false;
                emit_header();
            } else if (defining_footer_ && k == "ENDFOOTER") {
                defining_footer_ = false;
                emit_footer();
            } else if (!is_condition(k) && k != "ISOFF") {
                auto& lines = defining_header_ ? header_ : footer_;
                if (lines.size() < kStoredLinesMax) lines.push_back(st);
            }
            return;
        }
        // A header or footer is printed from inside a page break: statements that would start
        // another page, define a header or footer, move through the file or read it are not
        // obeyed there.
        if (running_stored_ &&
            (k == "STARTHEADER" || k == "ENDHEADER" || k == "STARTFOOTER" || k == "ENDFOOTER" || k == "PAGE" ||
             k == "CALCS" || k == "NODEON" || k == "NODEOFF" || k == "FLUIDS" || k == "HARDWARE" || k == "FLOW" ||
             k == "MISC"))
            return;

        const int p = first_int(arg);
        const std::string label = after_first_blank(arg);
        if (k == "STARTHEADER") {
            defining_header_ = true;
        } else if (k == "STARTFOOTER") {
            defining_footer_ = true;
        } else if (k == "NODEON") {
            component_loop_start();
        } else if (k == "NODEOFF") {
            component_loop_next();
        } else if (k == "FLUIDS") {
            section_block(0, k, arg);
        } else if (k == "HARDWARE") {
            section_block(1, k, arg);
        } else if (k == "FLOW") {
            section_block(2, k, arg);
        } else if (k == "MISC") {
            section_block(3, k, arg);
        } else if (k == "ROUTINE") {
            routine(p);
        } else if (k == "DATE") {
            emit_report_title_line(1);
        } else if (k == "PAGENUM") {
            emit_report_item(kItemPageNumber, "", 0.0, kNotSet, -127);
        } else if (k == "BORDER") {
            emit_report_item(kItemBorder, "", 0.0, kNotSet, -127);
        } else if (k == "LINE") {
            emit_report_item(kItemLine, "", 0.0, kNotSet, -127);
        } else if (k == "TOP") {
            emit_report_item(kItemTopBorder, "", 0.0, kNotSet, -127);
        } else if (k == "BOTTOM") {
            emit_report_item(kItemBottomBorder, "", 0.0, kNotSet, -127);
        } else if (k == "MIDDLE") {
            emit_report_item(kItemSeparator, "", 0.0, kNotSet, -127);
        } else if (k == "SPACE") {
            emit_report_item(kItemEmptyLine, "", 0.0, kNotSet, -127);
        } else if (k == "MAXPAGE" || k == "MAX1PAGE") {
            int n = 0;
            if (read_ints(arg, &n, 1) == 1) {
                if (k == "MAXPAGE" && n > 0 && n < 80) TemplatePageLimits.later_pages = n;
                if (k == "MAX1PAGE" && n > 1 && n < 80) TemplatePageLimits.first_page = n;
            }
        } else if (k == "TITLE") {
            emit_report_item(kItemTitle, arg, 0.0, kNotSet, -127);
        } else if (k == "COMMENT") {
            emit_report_item(kItemComment, arg, 0.0, kNotSet, -127);
        } else if (k == "TEXT") {
            const std::string text = text_of(current_, p);
            if ((p == 88 || p == 89) && text == "NONE") return;
            append(apply_text_format(label, text));
        } else if (k == "INPUT") {
            if (state_of(current_, p) == kStatusGiven) parameter_line(p, label);
        } else if (k == "KNOWN") {
            if (is_set(get_param(current_, p))) parameter_line(p, label);
        } else if (k == "CALCED") {
            if (is_set(get_param(current_, p)) && state_of(current_, p) != kStatusGiven) parameter_line(p, label);
        } else if (k == "INPUTS") {
            text_line(p, label, 1);
        } else if (k == "KNOWNS") {
            text_line(p, label, 0);
        } else if (k == "CALCEDS") {
            text_line(p, label, 2);
        } else if (k == "VAL") {
            int nums[3] = {0, 0, 0};
            const int count = read_ints(arg, nums, 3);
            if (count == 0) return;
            if (nums[0] < 0) {
                append(literal_percent_text(label));
                return;
            }
            // Without a width and decimals the parameter's own digits are used.
            const ParamUnitEntry u = nums[0] < kParameterUnitCount ? ParameterUnits[nums[0]] : ParamUnitEntry{8, 2, 999, 0, 0};
            const int w = count >= 2 ? nums[1] : u.width;
            const int d = count >= 3 ? nums[2] : u.decimals;
            append(format_template_value(current_, nums[0], w, d));
        } else if (k == "UNITS") {
            if (p < 0 || p >= kParameterUnitCount) return;
            const int row = report_display_row(p, fluid_type_of(current_));
            append(style_unit_text(ProgramSettings.printer_type, parameter_unit_name(p, row)));
        } else if (k == "NL") {
            if (!out_line_.empty()) emit_report_item(kItemComment, out_line_, 0.0, kNotSet, -127);
            out_line_.clear();
        } else if (k == "CALCS") {
            calcs();
        } else if (k == "PAGE") {
            footer_break_header();
        }
    }

    plat::File& file_;
    BRANCH* record_;
    BRANCH* current_;
    int skip_ = 0;
    std::vector<TemplateStatement> header_, footer_;
    bool defining_header_ = false, defining_footer_ = false, running_stored_ = false;
    bool in_loop_ = false;
    int64_t loop_position_ = 0;
    int loop_count_ = 0;
    int loop_page_ = 1;
    int blocks_[4] = {0, 0, 0, 0};
    std::string out_line_;
};

}  // namespace

TemplateStatement parse_template_line(const std::string& raw) {
    std::string line = raw;
    const size_t lf = line.find('\n');
    if (lf != std::string::npos) line.resize(lf);
    size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    TemplateStatement st;
    if (i >= line.size() || line[i] == '=') return st;
    size_t j = i;
    while (j < line.size() && !is_blank(line[j])) ++j;
    st.keyword = line.substr(i, j - i);
    for (char& c : st.keyword) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (j + 1 < line.size()) st.argument = line.substr(j + 1);
    return st;
}

std::string apply_text_format(const std::string& format, const std::string& text) {
    std::string before, after;
    bool left = false, found = false;
    int width = 0;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        std::string& part = found ? after : before;
        if (c != '%') {
            part += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            part += '%';
            i += 2;
            continue;
        }
        if (found) return format;   // a second placeholder
        size_t j = i + 1;
        while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos) {
            if (format[j] == '-') left = true;
            ++j;
        }
        size_t digits = 0;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) {
            if (++digits > 3) return format;
            width = width * 10 + (format[j] - '0');
            ++j;
        }
        if (j >= format.size() || format[j] != 's') return format;
        found = true;
        i = j + 1;
    }
    if (!found) return format;
    std::string field = text;
    if (static_cast<int>(field.size()) < width) {
        const std::string pad(static_cast<size_t>(width) - field.size(), ' ');
        field = left ? field + pad : pad + field;
    }
    return before + field + after;
}

std::string literal_percent_text(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
    }
    return out;
}

std::string format_template_value(const BRANCH* c, int p, int w, int d) {
    w = std::clamp(w, -kReportLineMax, kReportLineMax);
    d = std::clamp(d, 0, 60);
    double x = get_param(c, p);
    const int kind = c ? c->kind : 0;
    if ((kind == 1200 || kind == 9996) && (p == 80 || p == 81 || p == 83 || p == 95)) x = kNotSet;
    if (!is_set(x)) {
        if (p == 78) return format_text("%*.*s", w, w, "NA");
        return std::string(static_cast<size_t>(std::abs(w)), ' ');
    }
    const ParamUnitEntry u = (p >= 0 && p < kParameterUnitCount) ? ParameterUnits[p] : ParamUnitEntry{8, 2, 999, 0, 0};
    const int row = report_display_row(p, c ? static_cast<int>(get_param(c, 114)) : -127);
    const double v = convert_units(u.category, u.base_row, row, x, 1);
    if (w < 0) return format_text("%*.*E", -w, d, v);
    if (x <= 0.0 || std::log10(x) <= w - d - 1) return format_text("%*.*f", w, d, v);
    int width = w, precision = d;
    if (d + 6 >= w) {
        if (w - 7 > 0) {
            precision = w - 7;
        } else {
            precision = 0;
            width = 7;
        }
    }
    return format_text("%*.*E", width, precision, v);
}

bool run_report_template(BRANCH* record, const std::string& path) {
    if (!record) return false;
    plat::File file;
    if (!file.open(path, "rt")) {
        if (!batch_run_active())
            plat::message_box(nullptr, format_text("The report template (%s) could not be opened.", path.c_str()),
                              "Error", plat::MB_OK | plat::MB_ICONSTOP);
        return false;
    }
    TemplateRun(file, record).run();
    return true;
}
