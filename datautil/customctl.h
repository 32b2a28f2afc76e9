// The utility's drawn control classes: coloured panels and separator lines ("hline", "vline"),
// labels ("custtext"), pictures ("bitm") and upright tabs ("tabs"); what each control looks like
// by its id and the dialog's state; the tab groups with their panels; and the helpers the editor
// dialogs run when they open (table column widths, the order of their label controls).
#pragma once
#include "factstore.h"

#include "platform/gdi.h"
#include "platform/winui_types.h"
#include "platform/winui_window.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Customctl {

struct BrushSpec {
    int patstyle = 2;   // 2: solid
    unsigned color = 0;
};
struct PenSpec {
    int width = 1;
    int style = 0;      // 0: solid
    unsigned color = 0;
};
// A panel or a band: kind "Line" (band with a centre line) or "Fill" (plain panel).
struct Line {
    std::string kind;
    BrushSpec fill_brush;
    PenSpec line_pen, outline_pen;
};
// A label: colours, font and text layout codes (2 centre, 5 left, 9 single line, 12 vertical
// centre, 13 word break), the fill and the outline.
struct CText {
    unsigned text_color = 0, back_color = 0;
    int size = 8;
    std::vector<int> style;   // 1 bold, 2 italic, 4 underline
    int family = 4;
    std::vector<int> layout;
    BrushSpec brush;
    PenSpec pen;
};
// A picture: drawn only in mode 0, with the raster operation rop (12: plain copy).
struct Bitm {
    int mode = 0;
    PenSpec pen;
    int rop = 12;
};
using Characteristics = std::variant<Line, CText, Bitm>;

// ---- painting (into any drawing context; the class handlers paint into the control) ----
// Each answers whether it drew anything.
bool paint_line(plat::DC& dc, const std::string& cls, int id, const plat::Rect& r, bool* raise = nullptr);
bool paint_custtext(plat::DC& dc, int id, const plat::Rect& r, const std::string& text);
bool paint_bitm(plat::DC& dc, int id, const plat::Rect& r);
bool paint_tab(plat::DC& dc, int id, const plat::Rect& r);
// shown: the part of the tab no page covers, where its caption must fit.
bool paint_tab(plat::DC& dc, int id, const plat::Rect& r, const plat::Rect& shown);

// ---- the class handlers (true: handled) ----
bool hline_eh(plat::Window& win, const plat::Event& e);
bool vline_eh(plat::Window& win, const plat::Event& e);
bool custtext_eh(plat::Window& win, const plat::Event& e);
bool bitm_eh(plat::Window& win, const plat::Event& e);
bool tabs_eh(plat::Window& win, const plat::Event& e);

// The class table: the handler of a class name (exact, case-sensitive), and all five in order.
std::optional<plat::EventHandler> cust_class(const std::string& name);
const std::vector<std::pair<std::string, plat::EventHandler>>& cust_classes();

// ---- pictures ----
std::string get_current_criteria(int ctl);

// ---- tabs ----
struct TabLine {
    int angle, family, size, x_offset;
    std::string text;
};
std::optional<int> tab_group(int tab);
std::vector<int> tab_group_tabs(int group);
std::optional<unsigned> alt_color(int group);
std::vector<int> visible_cntls(int tab);
std::pair<std::vector<int>, std::vector<std::string>> chng_text(int tab);
bool set_vis(int flag, plat::Window& dialog, const std::vector<int>& ids);
bool change_labels(plat::Window& dialog, const std::vector<int>& ids, const std::vector<std::string>& texts);
std::optional<int> pick_default_tab(int group);
std::optional<unsigned> pick_color(int group, int tab, unsigned selected);
int calc_y(int angle, int top, int bottom, int offset);
void draw_tab_text(plat::DC& dc, int tab, const plat::Rect& r);
void draw_tab_text(plat::DC& dc, int tab, const plat::Rect& r, const plat::Rect& shown);

// ---- the table on show ----
std::optional<int> pick_group_to_update(int group);
std::optional<int> table_to_update(int tab);
bool update_eq_and_text_choice(plat::Window& table_win, int table_id);
bool set_invisible(plat::Window& dialog, int group, int keep_tab);
// The new width of a column of design width w, given the available width a and the design total t.
int new_width(int w, double a, double t);
void size_the_table_detail(plat::Window& table_win, int table_id);

}  // namespace Customctl

// The characteristics of a drawn control of a class; nothing for a class without rows.
std::optional<Customctl::Characteristics> custom_ctrl_char(const std::string& cls, int id);
// The picture resource of a picture control for its criterion; nothing for another control.
std::optional<int> custom_bitm_resource(int ctl, const std::string& criterion);
// The caption lines of a tab control, line 1 first.
std::vector<Customctl::TabLine> tab_text(int tab);
// The control ids of a data kind's editor dialog to be raised when it opens, in order.
std::vector<int> static_fields(const std::string& type);

bool size_the_table(const std::string& type, plat::Window& dialog);
bool move_to_front(plat::Window& dialog, const std::string& type);
std::optional<int> get_table_to_update(int group);
// Registers one class of the class table (mode 0 or 1).
bool create_custom(const std::string& name, int mode);

// The selected tab of each tab group: cur_tab(Group, Tab).
namespace tabs {
struct CurTab {
    int group, tab;
};
FactList<CurTab>& cur_tab();
void reset();
}  // namespace tabs
