// Print lines: the template lines of a block turned into measured, wrapped print pieces, and
// those pieces drawn in their fields on the 80-column grid, one line end after another.
#include "REPORTS/reports.h"

#include "REPORTS/rept_util.h"
#include "dbasedom.h"

#include "platform/fonts.h"
#include "platform/gdi.h"

#include <cmath>

namespace reports {

namespace {
bool to_file() { return !dbasedom::store().print_to_file.empty(); }

// Turns a count of grid columns into page units: with a linelen of 4800, 40 columns are 2400. An
// unset linelen gives 0.
int grid(double columns) {
    return static_cast<int>(std::trunc(columns / 80.0 * static_cast<double>(report_state().linelen.value_or(0))));
}

int width_of(const plat::DC& win, const std::string& text) { return win.text_extent(text).cx; }
}  // namespace

// Sizes are scaled from screen to page resolution, and a line is twice the font size high. Size 8
// at 600 dots against a 96 dpi screen gives a font of 50 and a line height of 100. Text is
// measured in the selected font, so this must run before lines are wrapped.
int set_font(plat::DC& win, const rept_defs::FontStuff& font) {
    auto& s = report_state();
    const double r = s.vpres.value_or(plat::screen_dpi());
    const double q = plat::screen_dpi();
    const int size = static_cast<int>(std::lround(font.size * r / q));
    win_setfont_sp(win, create_font(font.family, font.style, size));
    const int line_ht = static_cast<int>(std::trunc(2.0 * font.size * r / q));
    s.line_ht = line_ht;
    return line_ht;
}

// The end column is inclusive, so 0 to 79 is the full line. A negative start marks a floating
// field, which gets the room from the current x to its end column.
void calculate_field_length(int start, int end) {
    auto& s = report_state();
    if (start < 0) s.field_len = grid(end + 1) - get_curx();
    else s.field_len = grid(end - start + 1);
}

std::string make_leftover(const std::string& word, const std::vector<std::string>& words) {
    std::string out = word;
    for (const auto& w : words) out += " " + w;
    return out;
}

// Fills line with as many words as the field takes. The result is true when text remains in
// leftover for another round, and false when line holds everything; leftover is not set then.
bool find_longest_to_fit(const plat::DC& win, const std::string& pending, const std::string& addition,
                         std::string& line, std::string& leftover) {
    const int field = report_state().field_len.value_or(0);
    const auto words = rept_util::parse_words(addition);
    std::string l = pending;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        const std::vector<std::string> after(words.begin() + static_cast<long>(i) + 1, words.end());
        // A word is cut only when it stands first on the line; otherwise the break goes in front
        // of it.
        if (l.empty()) {
            if (width_of(win, w) <= field) {
                l = w;
                continue;
            }
            std::string front, rest;
            // The whole word has just proved too wide, so the search starts one character shorter.
            split_item(win, w, static_cast<int>(w.size()) - 1, field, front, rest);
            // A field narrower than one character still takes one, so that the text moves on.
            if (front.empty() && !w.empty()) {
                front = w.substr(0, 1);
                rest = w.substr(1);
            }
            line = front;
            size_t blanks = 0;
            while (blanks < w.size() && w[blanks] == ' ') ++blanks;
            // The word's leading blanks stand again before its rest on the next line; when the
            // line took only blanks, the rest keeps the others (so the text still shortens).
            const std::string lead = front.size() > blanks ? w.substr(0, blanks) : "";
            // For example, "  abcdef" cut after "  abc" leaves "  def", so the continuation keeps
            // the indent.
            leftover = make_leftover(lead + rest, after);
            return true;
        }
        if (width_of(win, l + " " + w) <= field) {
            l += " " + w;
            continue;
        }
        // The word that did not fit moves on whole, and is cut in the next round only if it is too
        // wide even alone.
        line = l;
        leftover = make_leftover(w, after);
        return true;
    }
    line = l;  // every word fits once joined again: the whole text is the line
    return false;
}

// Puts each full line, followed by its "<nl>", into pline and returns the unfinished last line, to
// which the caller may still add text. The candidate is pending and addition already joined; after
// the first cut only the leftover counts.
std::string test_for_length(plat::DC& win, const std::string& candidate, const std::string& pending,
                            const std::string& addition, int start, int end, int just) {
    auto& s = report_state();
    std::string cand = candidate, pend = pending, add = addition;
    while (true) {
        if (width_of(win, cand) <= s.field_len.value_or(0)) return cand;
        std::string line, leftover;
        if (!find_longest_to_fit(win, pend, add, line, leftover)) return line;
        s.pline.push_back({start, end, just, line});
        s.pline.push_back({start, end, just, "<nl>"});
        cand = leftover;
        pend.clear();
        add = leftover;
        // Nothing is left when the last word was a single character wider than the field: it has
        // just been put on a line of its own.
        if (leftover.empty()) return "";
    }
}

// Works through the pieces from the front and gathers text in pending until a line end or the end
// of the list pushes it to pline. The list is taken by value because it is consumed and, after a
// line feed, rebuilt.
void make_print_lines_inner(plat::DC& win, std::vector<std::string> pieces, int start, int end, int just,
                            std::string pending) {
    auto& s = report_state();
    bool plain = false;  // the text after a line feed is plain text, not a value code
    while (true) {
        if (pieces.empty()) {
            // This may push an empty text, which print_lines skips.
            s.pline.push_back({start, end, just, pending});
            return;
        }
        std::string piece = pieces.front();
        pieces.erase(pieces.begin());
        // The plain mark holds for one piece only, the tail of a text cut at a line feed. Without
        // it a tail reading "$1|8|2" or "<nl>" would be taken for a code.
        const bool was_plain = plain;
        plain = false;
        if (piece == "<nl>" && !was_plain) {
            s.pline.push_back({start, end, just, pending});
            s.pline.push_back({start, end, just, "<nl>"});
            pending.clear();
            continue;
        }
        // A piece for which variable_str finds no value is printed as it stands.
        std::string t = piece;
        if (!was_plain)
            if (auto v = variable_str(piece)) t = *v;
        std::string before, after;
        int found = 0;
        look_for_nl(t, before, after, found);
        // Only the part before the line feed joins the current line: for "ab\ncd" that is "ab",
        // and "cd" goes back to the head of the list.
        pending = test_for_length(win, pending + before, pending, before, start, end, just);
        if (found == 1) {
            std::vector<std::string> out;
            add_to_tail(pieces, after, out, found);
            // out = "<nl>", after, the rest: the "<nl>" is a line end, "after" plain text.
            s.pline.push_back({start, end, just, pending});
            s.pline.push_back({start, end, just, "<nl>"});
            pending.clear();
            // The leading "<nl>" is dropped because its record was pushed just above. The tail may
            // hold more line feeds, and each is cut in a later round.
            pieces.assign(out.begin() + 1, out.end());
            plain = true;
        }
    }
}

bool make_print_lines(plat::DC& win, const std::vector<rept_defs::TLine>& lines, const rept_defs::Split&) {
    for (const auto& l : lines) {
        // The wrapping reads field_len from the shared state, so it has to be set for each line
        // first.
        calculate_field_length(l.start, l.end);
        make_print_lines_inner(win, l.pieces, l.start, l.end, l.just, "");
    }
    return true;
}

// True means the text is still to be drawn; false means it was a line end, dealt with here.
bool increment_y(int y, const std::string& text) {
    if (text != "<nl>") return true;
    auto& s = report_state();
    s.cur_vpos = y + s.line_ht.value_or(0);
    // Goes back to where x stood before the last drawn piece, so a wrapped floating field
    // continues under its own start. A text printout returns to the left margin instead.
    if (s.prev_xpos) s.cur_xpos = s.prev_xpos;
    if (to_file()) s.cur_xpos = s.left_margin_loc;
    if (s.lines_printed) s.lines_printed = *s.lines_printed + 1;
    if (to_file()) printout_write("\r\n");
    return false;
}

// The offset is counted from the left margin, which print_lines adds again. No value means the
// piece is not drawn: a floating field without a current x, or an unknown justification.
std::optional<int> get_offset_to_use(const plat::DC& win, int just, const std::string& text, int x1, int x2) {
    const auto& s = report_state();
    if (x1 < 0) {
        if (!s.cur_xpos) return std::nullopt;
        return *s.cur_xpos - s.left_margin_loc.value_or(0);
    }
    const int w = width_of(win, text);
    // With x1 600, x2 1200 and a text 200 wide, justification 0 gives 600, 1 gives 1000 and 2
    // gives 800. Kinds 6 and 7 are left and right with an inset of two columns.
    switch (just) {
    case 0: return x1;
    case 1: return x2 - w;
    case 2: return (x2 - x1 - w) / 2 + x1;
    case 6: return x1 + grid(2);
    case 7: return x2 - grid(2) - w;
    default: return std::nullopt;
    }
}

void keep_prev_x() {
    auto& s = report_state();
    s.prev_xpos = s.cur_xpos ? *s.cur_xpos : s.left_margin_loc.value_or(0);
}

// Each marker takes the next font from the queue, so markers and fonts must be pushed in the same
// order. The result is true even with an empty queue, which keeps the marker text off the page.
bool change_font(plat::DC& win, const std::string& text) {
    if (text != "<font_chng>") return false;
    auto& s = report_state();
    if (!s.font_change.empty()) {
        const rept_defs::FontStuff f = s.font_change.front();
        s.font_change.erase(s.font_change.begin());
        // The line height stays the block's: only the font changes.
        const double r = s.vpres.value_or(plat::screen_dpi());
        win_setfont_sp(win, create_font(f.family, f.style, static_cast<int>(std::lround(f.size * r / plat::screen_dpi()))));
    }
    return true;
}

void need_hdrs(plat::DC& win) {
    const auto& s = report_state();
    // Headers are repeated only on a page that has nothing on it yet, and not in a text printout.
    if (to_file() || !s.no_need_to_end_pg) return;
    // Headers as tall as a page are not repeated (the plan counted none for them).
    const int per_page = (s.bottom_pos.value_or(0) - s.top_pos.value_or(0)) / std::max(s.line_ht.value_or(1), 1);
    // With 6000 units of page and lines of 100, headers of 60 lines or more are left out. A page
    // lower than one line counts as one line.
    if (s.header_line_ct.value_or(0) >= std::max(per_page, 1)) return;
    print_header_lines(win);
}

void print_lines(plat::DC& win) {
    auto& s = report_state();
    // By index: the records stay in place while they are drawn.
    for (size_t i = 0; i < s.pline.size(); ++i) {
        const PLine p = s.pline[i];
        // Empty pieces and font changes are handled before the page test, so neither can cause a
        // page break.
        if (p.text.empty()) continue;
        if (change_font(win, p.text)) continue;
        // The page number and y are read after this call, so that they are right for this piece if
        // a new page begins here.
        test_for_page_break(win);
        if (!not_past_last_page(s.page_num.value_or(1))) continue;
        need_hdrs(win);
        const int y = get_vpos();
        if (!increment_y(y, p.text)) continue;
        // A negative start stays as it is, since get_offset_to_use knows a floating field by its
        // sign.
        const int x1 = p.first < 0 ? p.first : grid(p.first);
        const int x2 = grid(p.last + 1);
        const auto offset = get_offset_to_use(win, p.just, p.text, x1, x2);
        if (!offset) continue;
        const int x = s.left_margin_loc.value_or(0) + *offset;
        draw_text_sp(win, x, get_y_to_use(y, p.just), p.text);
        const int w = width_of(win, p.text);
        // Must come before cur_xpos moves past the text, or the next line end would return to the
        // end of this piece.
        keep_prev_x();
        s.cur_xpos = x + w;
        // The page now has content, so print_endpage_sp will no longer pass over it.
        s.no_need_to_end_pg = false;
    }
}

bool make_rest_of_block(plat::DC& win, const std::string& type, int continuation, const rept_defs::FontStuff& font) {
    if (continuation < 10000) return true;
    auto& s = report_state();
    rept_defs::each_line_detail(type, continuation, [&](const rept_defs::LineDetailRow& row) {
        if (!(row.font == font)) {
            // The queued font and its marker go in ahead of the row's pieces, so drawing switches
            // at the same place. The font is also selected now, because the row must be wrapped by
            // its own widths.
            s.font_change.push_back(row.font);
            s.pline.push_back({0, 0, 0, "<font_chng>"});
            set_font(win, row.font);
        }
        make_print_lines(win, row.lines, row.split);
        return true;
    });
    return true;
}

bool print_line_detail(plat::DC& win, const std::string& type, const rept_defs::LineDetailRow& row) {
    retractall_stuff();
    set_font(win, row.font);
    make_print_lines(win, row.lines, row.split);
    make_rest_of_block(win, type, row.continuation, row.font);
    // Continuation rows may have left another font and line height selected; drawing has to begin
    // with those of the block's first row.
    set_font(win, row.font);
    auto& s = report_state();
    const int page = s.page_num.value_or(1);
    std::erase_if(s.page_break_after, [&](const std::pair<int, int>& b) { return b.first == page; });
    decide_how_to_split(row.split);
    // increment_y counts lines only while this holds a value.
    s.lines_printed = 0;
    print_lines(win);
    return true;
}

}  // namespace reports
