// The report driver: one print request of an editor, from the choice of the destination to the
// last page, section by section through the kind's template.
#include "REPORTS/reports.h"

#include "CORE/boxes.h"
#include "REPORTS/graphic_reports.h"
#include "datahandling.h"
#include "dbasedom.h"
#include "rules_db.h"

#include "platform/gdi.h"

#include <charconv>
#include <cmath>
#include "platform/msgbox.h"
#include "platform/printer.h"

namespace reports {

namespace {
// Carries one print request from change detection to the last page. print_the_report compares the
// gathered data with the loaded data, then takes either the text-file path or the printer path;
// both call print_report, which walks the template's sections and hands each row to a replaceable
// printer. The printer path runs the same layout twice, first to count the pages and then to print
// the chosen range, copy by copy. The passes share the layout and output stores, so a pass clears
// the layout state before it sets page limits and opens its first page.
constexpr const char* kJobTitle = "Printing...";


void info_box(const std::string& text) {
    plat::message_box(nullptr, text, "Print", plat::MB_OK | plat::MB_ICONINFORMATION);
}

// Shared opening of the text run and the counting pass: numbering restarts at 1 and page breaks
// planned earlier are dropped before the page is opened.
void start_first_page(plat::DC& win) {
    auto& s = report_state();
    s.page_num = 1;
    s.page_break_after.clear();
    win.start_page();
    s.no_need_to_end_pg = true;
}

// A text printout. The file is chosen before the job starts and opened only once the job
// runs, so that a refused job leaves an existing file as it was; whatever fails later ends the job
// and closes the file.
bool text_file_run(const std::string& type) {
    std::string file;
    if (!choose_printout_file(type, file)) return false;
    auto& o = report_output();
    // Emptied here so that the list of saved pictures covers this run alone.
    o.graphic_file_saved.clear();
    clear_report_state();
    auto& s = report_state();
    // Pages are numbered from 1, so a range of 0 to 0 contains none of them. The limits must
    // follow clear_report_state, which resets the layout store they live in.
    s.first_page = 0;
    s.last_page = 0;
    o.not_real_print = true;
    auto win = start_print_job(kJobTitle);
    if (!win) {
        o.not_real_print = false;
        return false;
    }
    // A kind that cannot be laid out leaves the chosen file as it was.
    const auto row = rept_defs::report(type);
    // These are the conditions on which print_report would fail, tested before open_printout_file
    // can touch the file.
    if (!row || row->page_numbering.size() != 5) {
        win->abort_doc();
        o.not_real_print = false;
        return false;
    }
    // Each failed opening reports the name and asks for another file; the loop ends with an open
    // file or, on cancel, with the job aborted.
    while (!open_printout_file(file)) {
        error_box("Cannot Open File (" + file + ") For Writing.");
        if (!choose_printout_file(type, file)) {
            win->abort_doc();
            o.not_real_print = false;
            return false;
        }
    }
    start_first_page(*win);
    // From here on the file is open as well, so a failure has to drop the job and close the file.
    if (!print_report(*win, type)) {
        win->abort_doc();
        close_printout_file();
        o.not_real_print = false;
        return false;
    }
    win->clear_page();
    end_last_page(*win);
    end_print_job(*win);
    // Called while the printout is still open, hence before the close.
    write_graphic_file_info();
    close_printout_file();
    o.not_real_print = false;
    return true;
}

// The printer, after a pass that counts the pages and prints nothing.
bool printer_run(const std::string& type) {
    auto& o = report_output();
    clear_report_state();
    report_state().first_page = 0;
    report_state().last_page = 0;
    // The flag sits in the output store, not in the layout store, so every exit of the counting
    // pass lowers it by hand; left raised, it would turn the next pass into layout only.
    o.not_real_print = true;
    int pages = 0;
    {
        // The enclosing block releases the counting job's context before the dialog and the real
        // job follow.
        auto win = start_print_job(kJobTitle);
        if (!win) {
            o.not_real_print = false;
            return false;
        }
        start_first_page(*win);
        if (!print_report(*win, type)) {
            win->abort_doc();
            o.not_real_print = false;
            return false;
        }
        win->clear_page();
        end_last_page(*win);
        end_print_job(*win);
        o.not_real_print = false;
        // The page number the layout reached is the page total. It is copied out now because the
        // state is cleared before the second pass.
        pages = report_state().page_num.value_or(1);
    }
    int range = 0, copies = 1, from = 1, to = 1;
    if (!dlg_printsetup_sp(pages, range, copies, from, to)) return false;
    clear_report_state();
    auto win = start_print_job(kJobTitle);
    if (!win) return false;
    // Set after the clear, or the limits would be lost; a range it refuses drops the job before a
    // page is started.
    if (!set_page_limits(range, pages, from, to)) {
        win->abort_doc();
        return false;
    }
    win->start_page();
    report_state().page_num = 1;
    report_state().no_need_to_end_pg = true;
    if (!print_report_n_times(copies, *win, type)) {
        win->abort_doc();
        return false;
    }
    end_print_job(*win);
    return true;
}
}  // namespace

LineRowPrinter print_line_row = print_line_detail;
TableRowPrinter print_table_row = print_table_detail;
GraphDrawer draw_graphic_row = draw_graphic_detail;
JobStarter start_print_job = start_printer_job;

void reset() {
    // The file is closed first, while the output store still describes the run it belongs to.
    close_printout_file();
    report_output() = ReportOutput{};
    clear_report_state();
    print_line_row = print_line_detail;
    print_table_row = print_table_detail;
    draw_graphic_row = draw_graphic_detail;
    start_print_job = start_printer_job;
}

std::unique_ptr<plat::DC> start_printer_job(const std::string& title) {
    // A local copy, so the copies and orientation forced below do not alter the user's stored
    // setup.
    plat::PrintSetup setup = plat::print_setup();
    // The engine lays every copy out itself, so the printer makes one; and every section of the
    // report templates is portrait.
    setup.copies = 1;
    setup.landscape = false;
    auto dc = plat::create_printer_dc(setup);
    // start_doc reports failure with zero or a negative number; callers see one signal, a null
    // pointer, for both a missing printer and a refused document.
    if (!dc || dc->start_doc(title) <= 0) return nullptr;
    return dc;
}

void end_print_job(plat::DC& win) {
    if (win.page_count() == 0) win.abort_doc();
    else win.end_doc();
}

bool print_the_report(const std::string& type) {
    auto& dh = datahandling::store();
    // The old change mark goes first, because the table comparison and test_for_mods only add
    // marks and never withdraw one when the data match.
    dh.mod_data_pr.remove_if([&](const datahandling::ModDataPr& m) { return m.file_type == type; });
    generate_table_data(type);
    // The basic record is compared only if no table has already marked the type as changed.
    if (!dh.mod_data_pr.first([&](const datahandling::ModDataPr& m) { return m.file_type == type; }))
        test_for_mods(type);
    // The presence of a print_to_file row alone decides the destination.
    const bool to_file = !dbasedom::store().print_to_file.empty();
    if (to_file ? text_file_run(type) : printer_run(type)) return true;
    info_box(report_state().print_aborted ? "Print Aborted At User Request" : "Cannot initialize a print job");
    return true;
}

bool print_report(plat::DC& win, const std::string& type) {
    auto row = rept_defs::report(type);
    // Fails before anything is laid out when the type has no template or its page numbering is not
    // five numbers; later row failures do not reach this result.
    if (!row || !assert_pg_num_info(row->page_numbering)) return false;
    print_sections(win, type);
    return true;
}

void print_sections(plat::DC& win, const std::string& type) {
    rept_defs::each_report_section(type, [&](const rept_defs::ReportSectionRow& row) {
        // Every section of the templates is portrait; the page keeps the orientation the job was
        // started with.
        set_printer_parms(win, row.hmargins, row.vmargins);
        // Line stores and header data belong to one section. The page number and vertical position
        // are not cleared here.
        auto& s = report_state();
        s.pline.clear();
        s.hline.clear();
        s.hdr_lists.clear();
        s.hdr_elements.clear();
        s.master_hdr.clear();
        s.header_line_ct.reset();
        s.cur_xpos.reset();
        print_section_details(win, type, row.section, row.section_kind);
        return true;
    });
}

void print_section_details(plat::DC& win, const std::string& type, int section, const std::string& kind) {
    if (kind == "line") {
        rept_defs::each_line_detail(type, section, [&](const rept_defs::LineDetailRow& row) {
            print_line_row(win, type, row);
            return true;
        });
    } else if (kind == "table") {
        rept_defs::each_table_detail(type, section, [&](const rept_defs::TableDetailRow& row) {
            // Withdrawn before each table row, so that a mark left by an earlier table cannot
            // affect this one.
            rules_db::remove_fact("no_table_data", "");
            print_table_row(win, type, row);
            return true;
        });
    } else if (kind == "graphic") {
        rept_defs::each_graphic_detail(type, section, [&](const rept_defs::GraphicDetailRow& row) {
            const auto graphs = graphic_reports::store().gr_data.all([&](const graphic_reports::GrData& g) {
                return g.type == type && g.n == row.graph_number;
            });
            for (const auto& g : graphs) {
                // A graph whose facts or page break fail is skipped, and the remaining graphs of
                // the row are still tried.
                if (!assert_other_facts(g.names, g.values)) continue;
                if (!force_new_page(win, row.break_before)) continue;
                // The pointer refers to an element of the local list, so it is valid only during
                // this loop and is reset to null right after the drawing.
                set_graph_being_printed(&g);
                draw_graphic_row(win, row, type);
                set_graph_being_printed(nullptr);
                auto& gr = graphic_reports::store();
                gr.graph_for_print.clear();
                gr.graph_rect.clear();
                // The flag is raised when a page has just been started; it is lowered before the
                // closing break, since the graph has now used the page. Only a break_after of 1
                // asks for a new page.
                report_state().no_need_to_end_pg = false;
                force_new_page(win, row.break_after == 1 ? 1 : 0);
            }
            return true;
        });
    }
}

// ---------------------------------------------------------------- the change mark

// Texts are equal when both read as the same number (1 and 1.0), else only when identical.
bool same_text(const std::string& a, const std::string& b) {
    if (a == b) return true;
    auto number = [](const std::string& t, double& v) {
        // Only blanks are trimmed, and a text of blanks alone is no number, so it equals nothing
        // but an identical text.
        const size_t first = t.find_first_not_of(' ');
        if (first == std::string::npos) return false;
        const size_t last = t.find_last_not_of(' ');
        const std::string core = t.substr(first, last - first + 1);
        const char* b = core.data();
        // from_chars accepts no leading plus sign, so it is stepped over.
        if (*b == '+') ++b;
        auto r = std::from_chars(b, core.data() + core.size(), v);
        // The whole trimmed text must be consumed: " 1.50" equals "1.5", but "1.5 in" stops early
        // and counts as text. Infinity and NaN are refused too.
        return r.ec == std::errc() && r.ptr == core.data() + core.size() && std::isfinite(v);
    };
    double x = 0, y = 0;
    return number(a, x) && number(b, y) && x == y;
}

bool same_texts(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same_text(a[i], b[i])) return false;
    return true;
}

namespace {
void set_modified(const std::string& type) {
    auto& m = datahandling::store().mod_data_pr;
    // Removing before adding keeps at most one mark for the type, however many tables differ.
    m.remove_if([&](const datahandling::ModDataPr& r) { return r.file_type == type; });
    m.add({type});
}
}  // namespace

bool compare_to_base_data(const std::string& type, int control, const std::vector<std::vector<std::string>>& rows) {
    auto base = datahandling::store().table_data_base.first(
        [&](const datahandling::TableDataBase& b) { return b.control == control; });
    // Without rows as loaded there is nothing to compare with, and the type stays unmarked. The
    // result is true either way; a difference shows only in the mark.
    if (!base) return true;
    const auto stored = delete_all_blank_rows(base->rows);
    bool same = stored.size() == rows.size();
    // The size test comes first and stops the loop from indexing past the shorter list.
    for (size_t i = 0; same && i < rows.size(); ++i) same = same_texts(stored[i], rows[i]);
    if (!same) set_modified(type);
    return true;
}

std::vector<std::string> replace_outlet(const std::vector<std::string>& texts) {
    std::vector<std::string> out = texts;
    // The eighth text takes the seventh when empty: a seventh of "2" with an empty eighth gives
    // "2" for both. Lists shorter than eight pass unchanged.
    if (out.size() >= 8 && out[7].empty()) out[7] = out[6];
    return out;
}

bool test_for_mods(const std::string& type) {
    auto& dh = datahandling::store();
    auto base = dh.basic_data_base.first([&](const datahandling::BasicDataBase& b) { return b.file_type == type; });
    std::vector<std::string> current;
    if (!base || !datahandling::basic_data(type, current)) return true;
    std::vector<std::string> stored = base->texts;
    if (type == "U") {
        // For this type only the first two current texts count, and the stored list must hold
        // exactly two to be equal. With fewer than two current texts no mark is set.
        if (current.size() < 2) return true;
        current.resize(2);
    } else if (type == "T") {
        // An empty outlet diameter is the inlet's, on either side: a Cv component is saved without
        // one, and the loaded file must not read as changed against the editor's fields.
        current = replace_outlet(current);
        stored = replace_outlet(stored);
    }
    if (!same_texts(stored, current)) set_modified(type);
    return true;
}

bool assert_pg_num_info(const std::vector<int>& layout) {
    if (layout.size() != 5) return false;
    report_state().page_num_info = std::array<int, 5>{layout[0], layout[1], layout[2], layout[3], layout[4]};
    return true;
}

bool dlg_printsetup_sp(int pages, int& range, int& copies, int& from, int& to) {
    while (true) {
        plat::PrintDialogRequest request;
        request.min_page = 1;
        // A page count that is not positive gives an upper limit of 1000. With 7 pages, choosing
        // all pages returns from 1 and to 7.
        request.max_page = pages > 0 ? pages : 1000;
        request.allow_selection = true;
        request.allow_page_range = true;
        auto r = plat::print_dialog(nullptr, request);
        if (!r) {
            // Lets print_the_report tell a cancelled dialog from a job that could not start.
            report_state().print_aborted = true;
            return false;
        }
        if (r->range == plat::PD_SELECTION) {
            plat::message_box(nullptr, "The choice of 'Selection' under Print Range is not valid", "Not Valid Seletction",
                              plat::MB_OK | plat::MB_ICONSTOP);
            continue;
        }
        range = r->range;
        copies = r->copies;
        from = r->range == plat::PD_ALLPAGES ? 1 : r->from_page;
        to = r->range == plat::PD_ALLPAGES ? request.max_page : r->to_page;
        return true;
    }
}

bool set_page_limits(int range, int pages, int from, int to) {
    auto& s = report_state();
    // The arguments are kept so that print_report_n_times can set the same limits again for each
    // further copy.
    s.page_limit_stuff = std::array<int, 4>{range, pages, from, to};
    if (range == plat::PD_ALLPAGES) {
        s.first_page = 1;
        // No upper limit is needed when all pages are printed.
        s.last_page.reset();
        return true;
    }
    if (range == plat::PD_PAGENUMS) {
        s.first_page = from;
        s.last_page = to;
        return true;
    }
    return false;
}

bool print_report_n_times(int copies, plat::DC& win, const std::string& type) {
    for (; copies > 0; --copies) {
        // With 2 copies, the first round prints, saves the limits, clears the state and opens the
        // next page; the second prints and returns. Zero copies print nothing and still succeed.
        if (!print_report(win, type)) return false;
        const int ended = print_endpage_sp(report_state().page_num.value_or(1), win);
        if (copies == 1) return true;
        // Read before the clear, which would wipe the limits and let the next copy ignore the
        // chosen range.
        const auto limits = report_state().page_limit_stuff;
        clear_report_state();
        if (limits) set_page_limits((*limits)[0], (*limits)[1], (*limits)[2], (*limits)[3]);
        report_state().page_num = 1;
        // The count still includes the copy just finished, so one less is what remains.
        start_page_if_printing_again(copies - 1, win, ended);
    }
    return true;
}

bool start_page_if_printing_again(int copies_left, plat::DC& win, int ended) {
    if (copies_left <= 0) return true;
    // A copy whose range ended before its last page left no printer page open; the next copy
    // needs one as much as after a sent page.
    if (ended == 1 || !win.in_page()) {
        win.start_page();
        report_state().no_need_to_end_pg = true;
    }
    return true;
}

}  // namespace reports
