// The diagnostic log and the benchmark dump. Each log line is one open-append-close, so the log
// survives a crash and several running instances can share it.
#include "model/diag_log.h"

#include "model/branch.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/seams.h"

#include <cctype>
#include <cstdio>
#include <string>

// Filters trace lines by level into a rotating log, and dumps a branch's values as text compared
// line by line with a baseline. A trace line that passes the mask gets a prefix from the current
// element and goes to the file chosen by a shared counter. The dump writes a run log and a status
// log while reading the baseline in step, so each run log line must use up one baseline line. The
// log names and the active flag must be set before dump_branch is called.
DiagnosticLogRecord DiagnosticLog;
BenchmarkRunRecord BenchmarkRun;

namespace {

constexpr const char* kMainLog = "C:\\PVN4.LOG";

std::string g_summary;

std::string format_double(const char* fmt, double v) {
    char buf[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buf, sizeof buf, fmt, v);
#pragma GCC diagnostic pop
    return buf;
}

// Gives an empty string when no baseline is open or it has run out, so nonempty values then count
// as changed. The line end is cut off because the compared texts carry none.
std::string read_baseline_line() {
    if (!BenchmarkRun.baseline.is_open()) return "";
    auto line = BenchmarkRun.baseline.gets(801);
    if (!line) return "";
    std::string s = *line;
    size_t end = s.find_first_of("\r\n");
    if (end != std::string::npos) s.resize(end);
    return s;
}

void skip_baseline_lines(int n) {
    for (int i = 0; i < n; ++i) read_baseline_line();
}

}  // namespace

void reset_diagnostic_log_state() { DiagnosticLog = DiagnosticLogRecord{}; }

std::string diagnostic_log_file_name() {
    int n = DiagnosticLog.log_file_counter;
    if (n <= 0) return kMainLog;
    char name[32];
    // Counter 7 gives the suffix 007. From 1000 on the suffix is 000, which keeps it at three
    // digits.
    std::snprintf(name, sizeof name, "C:\\PVN4LOG.%03d", n < 1000 ? n : 0);
    return name;
}

void delete_diagnostic_log() { plat::delete_file(kMainLog); }

// Under the exclusive mask the level must equal 0x8002, so even kLogAlways is dropped. Otherwise
// one shared bit is enough: mask 0x18 keeps level 0x8 and drops 0x20. Level 0 is dropped under any
// mask.
bool diagnostic_log_keeps(uint32_t level) {
    if (level == 0) return false;
    if (DiagnosticLog.log_mask == kLogExclusiveMask) return level == kLogExclusiveMask;
    return (level & DiagnosticLog.log_mask) || level == kLogAlways;
}

void write_diagnostic_log(const char* text, uint32_t level) {
    if (!diagnostic_log_keeps(level)) return;
    if (!text) text = "";
    // The name is fixed before the counter can move, so the size test and the write concern the
    // same file.
    const std::string name = diagnostic_log_file_name();
    std::string line;
    if (DiagnosticLog.log_mask == kLogExclusiveMask) {
        line = "W" + std::to_string(Network.CurrentElement) + ",A" + std::to_string(Network.ActiveElement) + "," +
               text + "\n";
    } else {
        line = std::to_string(Network.CurrentElement) + "[" + std::to_string(current_branch_head.limited_flow) +
               "]," + text + "\n";
    }
    plat::File f;
    if (!f.open(name, "at+")) return;  // a log that cannot be opened loses the line
    // This line still goes to the full file; the next one starts the next file.
    if (f.size() > kLogRotateBytes) ++DiagnosticLog.log_file_counter;
    f.write_text(line);
    f.flush();
    f.close();
}

// ---- benchmark dump ----

void reset_benchmark_run() {
    BenchmarkRun.baseline.close();
    BenchmarkRun.active = false;
    BenchmarkRun.run_log_name.clear();
    BenchmarkRun.status_log_name.clear();
    BenchmarkRun.branches_dumped = 0;
    BenchmarkRun.total_changes = 0;
}

bool open_benchmark_baseline(const std::string& win_path) {
    BenchmarkRun.baseline.close();
    return BenchmarkRun.baseline.open(win_path, "rt");
}

// Uses up one baseline line per call, equal or not, which keeps the two files aligned. The
// comparison is of text, so "Inlet P=100.000000" against "Inlet P=100.000001" counts as one
// change.
int dump_changed_value(plat::File& run_log, plat::File& status_log, const char* text) {
    if (!text) text = "";
    std::string was = read_baseline_line();
    int changed = 0;
    if (was != text) {
        status_log.write_text(std::string("  IS ") + text + "  WAS " + was + "\n");
        changed = 1;
    }
    run_log.write_text(std::string(text) + "\n");
    return changed;
}

// The pointer leads into a shared string that the next call overwrites, so a caller that keeps the
// text must copy it. A null record gives an empty text.
const char* branch_summary_line(BRANCH* rec) {
    g_summary.clear();
    if (!rec) return g_summary.c_str();
    std::string method = get_setting_text(rec, 203);
    switch (rec->fluid_type) {
    case 0: g_summary = method + " Gas"; break;
    case 1: g_summary = method + " Gas Inlet"; break;
    case 2: g_summary = method + " Gas Outlet"; break;
    case 3: g_summary = "Liquid"; break;
    case -127: g_summary = "No Fluid,"; break;
    default: break;
    }
    std::string fluid = get_ext_file_name_part(rec, 1);
    std::string name = model_seams().fluid_display_name(fluid);
    std::string line = g_summary + " Fluid File [" + fluid + "] Name [" + name + "]";
    static const struct { int id; const char* marker; } kGiven[] = {
        {1, " Pin"}, {13, " Win"}, {14, " Qin"}, {34, " Qsin"}, {15, " Vin"}, {26, " Pout"},
        {38, " Wout"}, {39, " Qout"}, {17, " Qsout"}, {40, " Vout"}, {91, " DP"},
    };
    for (const auto& g : kGiven)
        if (rec->status[g.id] == kStatusGiven) line += g.marker;
    g_summary = line;
    return g_summary.c_str();
}

void dump_branch(const char* /*branch_file_name*/, int32_t branch_number) {
    if (!BenchmarkRun.active || branch_number > 9000) return;
    plat::File status_log, run_log;
    if (!status_log.open(BenchmarkRun.status_log_name, "at")) return;
    if (!run_log.open(BenchmarkRun.run_log_name, "at")) return;
    ++BenchmarkRun.branches_dumped;

    BRANCH* head = &current_branch_head;
    make_stale_descriptions(head);
    int changes = 0;
    const std::string heading = "Branch " + std::to_string(branch_number) + " Type " + branch_summary_line(head);
    run_log.write_text(heading + "\n\n");
    status_log.write_text(heading + "\n");
    // Two lines, for the heading and the blank line after it; neither is compared.
    skip_baseline_lines(2);

    int n = 1;
    // The records form a ring through the head. The walk ends at the head, at a null link or at a
    // record of kind 10, and the limit on n stops it after 99,999 records.
    for (BRANCH* rec = head->next; rec && rec != head && rec->kind != 10 && n < 100000; rec = rec->next, ++n) {
        terminate_branch_texts(rec);
        std::string text = "Comp #" + std::to_string(n) + " - [" + rec->component_name + "]";
        changes += dump_changed_value(run_log, status_log, text.c_str());
    }

    const std::string fluid = get_ext_file_name_part(head, 1);
    const bool liquid = head->fluid_type == 3;
    struct Side { const char* word; int t, p, w, q, qs, v, m; };
    static const Side kSides[] = {
        {"Inlet", 0, 1, 13, 14, 34, 15, 42},
        {"Outlet", 25, 26, 38, 39, 17, 40, 43},
    };
    for (const Side& s : kSides) {
        run_log.write_text("\n");
        skip_baseline_lines(1);
        auto value = [&](const char* name, int id) {
            std::string text = format_double((std::string(s.word) + " " + name + "=%f").c_str(), get_param(head, id));
            changes += dump_changed_value(run_log, status_log, text.c_str());
        };
        // A value left out writes no line and reads none, so the baseline must come from a branch
        // with the same fluid conditions to stay in step. The tests for Qs and M work likewise.
        if (fluid != "CLIQUID") value("T", s.t);
        value("P", s.p);
        value("W", s.w);
        value("Q", s.q);
        if (!liquid && fluid != "WATER") value("Qs", s.qs);
        value("V", s.v);
        if (!liquid) value("M", s.m);
    }

    run_log.write_text("\n");
    skip_baseline_lines(1);
    static const struct { const char* fmt; int id; } kBranch[] = {
        {"Branch K=%f", 81}, {"Branch L=%f", 80}, {"Branch L/D=%f", 95}, {"Branch Cv=%f", 83},
    };
    for (const auto& b : kBranch) {
        std::string text = format_double(b.fmt, get_param(head, b.id));
        changes += dump_changed_value(run_log, status_log, text.c_str());
    }

    run_log.write_text("\n");
    skip_baseline_lines(1);
    // The status log shows the count of this branch alone; the total runs on until
    // reset_benchmark_run.
    BenchmarkRun.total_changes += changes;
    if (changes) status_log.printf("  %d Changes\n\n", changes);
    else status_log.write_text("  OK\n\n");
    status_log.close();
    run_log.close();
}
