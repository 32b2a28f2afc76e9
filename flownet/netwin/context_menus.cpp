// The right button of the network window, text items with their colours, link texts and the label
// menu of a connecting line.
#include "netwin/context_menus.h"

#include "calc/branch_change.h"
#include "dialogs/input_dialog.h"
#include "dialogs/item_dialogs.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/network_file.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/settings.h"
#include "netwin/branch_list.h"
#include "netwin/connecting_lines.h"
#include "netwin/edit_commands.h"
#include "netwin/hit_tests.h"
#include "netwin/mouse_editor.h"
#include "netwin/placement.h"
#include "netwin/schematic.h"
#include "netwin/view.h"
#include "netwin/view_commands.h"
#include "netwin/window_state.h"
#include "platform/msgbox.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/winui_window.h"
#include "solver/solution_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

ContextMenuRecord ContextMenus;
void reset_context_menus() { ContextMenus = ContextMenuRecord{}; }

namespace {

constexpr size_t kItemTextChars = 800;
// A link scrolls the view by whole window pages; beyond this many the view has left the
// drawing's coordinates long before, and a damaged count must not keep the window busy for ever.
constexpr long kMaxLinkPages = 1000;

// The letter is what a coloured text item stores as its third character, after "~|".
struct Colour {
    char letter;
    const char* name;
};
// "Cyan" is a name only: its letter is never given by name.
constexpr Colour kColours[] = {{'z', "Black"},    {'4', "Blue"},     {'2', "Green"},    {'=', "Red"},
                               {'A', "Magenta"},  {'1', "Brown"},    {'7', "Lt Gray"},  {'<', "Dark Gray"},
                               {'@', "Lt Blue"},  {'>', "Lt Green"}, {'9', "Lt Cyan"},  {'?', "Yellow"},
                               {'B', "Cyan"}};

// True means the network may be given up: nothing was changed, the user answered No, or answered
// Yes and the save went through. Cancel, a failed save or an unnamed document gives false and
// keeps it open.
bool ask_save(const std::string& word) {
    if (!BranchFiles.NetworkModified) return true;
    const std::string text = "Save this " + word + " before closing it? (Cancel to keep it open)";
    const int answer = plat::message_box(NetworkPaintWindow, text, "Question",
                                         plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
    if (answer == plat::IDCANCEL) return false;
    if (answer != plat::IDYES) return true;
    // Until the shell's Save command is there: a network without a file name cannot be saved here.
    const std::string name = netwin_seams().document_name();
    return !name.empty() && save_network_file(0, 1, name);
}

// In these defaults the paging, printing, reset and recalculation commands do nothing, and the
// popup answers 0 without a window.
ContextMenuSeams defaults() {
    ContextMenuSeams s;
    s.track_popup = [](const plat::Menu& menu, int32_t p) {
        if (!NetworkPaintWindow) return 0;
        return plat::track_popup_menu(menu, *NetworkPaintWindow, plat::Point{point_x(p), point_y(p)});
    };
    s.page_right = s.page_left = s.page_up = s.page_down = [] {};
    s.print_workspace = [](int) {};
    s.reset_branch = [] {};
    // No picture command yet: as if it was cancelled.
    s.insert_picture = [] { NetWindow.PendingText.clear(); };
    s.recalc_command = [](int) {};
    s.save_before_discard = [] { return ask_save(view_command_seams().document_word()); };
    s.run_text_dialog = [](TextItemBuffer& b) { return TEXTInputDialog(NetworkPaintWindow, b).Execute(); };
    s.run_colour_text_dialog = [](TCTransferBuffer& b) { return TCInputDialog(NetworkPaintWindow, b).Execute(); };
    s.run_node_dialog = [](int a, int b) { return run_input_dialog(NetworkPaintWindow, 939, 9109, {a, b}); };
    return s;
}

// Holds the busy state for a scope: what begin_busy returned goes back to end_busy, however the
// scope is left.
struct Busy {
    int old;
    explicit Busy(int level) : old(editor_seams().begin_busy(level)) {}
    ~Busy() { editor_seams().end_busy(old); }
};

void repaint(bool erase = true) { editor_seams().invalidate(erase); }

std::vector<NetworkElement*> elements() {
    std::vector<NetworkElement*> out;
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next) out.push_back(e);
    return out;
}

// Null for an unknown number, another kind or an item without text. The element keeps ownership:
// the pointer is dead once set_item_text has freed the text.
const char* item_text(int32_t n) {
    const NetworkElement* e = find_element_by_number(n);
    return e && e->kind == 15 ? e->texts[0] : nullptr;
}

void set_item_text(NetworkElement* e, const std::string& text) {
    std::free(e->texts[0]);
    e->texts[0] = duplicate_text(text.substr(0, kItemTextChars).c_str());
    // Measured again at the next paint.
    element_view(e).extent_w = element_view(e).extent_h = 0;
}

void popup(std::initializer_list<std::pair<int, const char*>> items, int32_t p) {
    plat::Menu menu;
    for (const auto& [command, text] : items) {
        if (command == 0) menu.append_separator();
        else menu.append(command, text);
    }
    context_menu_seams().track_popup(menu, p);
}

// The item being edited, as the text dialogs read it.
SelectedTextItem pending_text_item() {
    SelectedTextItem item;
    item.text = NetWindow.PendingText;
    item.size_percent = NetWindow.PendingTextSize;
    item.colour = ContextMenus.PendingColourName;
    return item;
}

void mark_changed() {
    editor_seams().mark_modified();
    editor_seams().refresh_title();
}

int tab_row_click(int32_t p) {
    const SchematicStateRecord& st = SchematicState;
    const int tw = st.tab_width;
    // Answers 0 to let the click go on to the other tests, and 1 when the tab row took it, even
    // where no tab lies.
    if (!NetWindow.TabStripShown || tw <= 0) return 0;
    if (!(NetWindow.SelectedElement != 0 || Network.ElementCount == 0) || !can_edit_selection() || rotated_page())
        return 0;
    const int x = point_x(p), y = point_y(p);
    if (y <= st.strip_bottom - 3 * st.tab_height / 2 - 2) return 0;
    if (x > tw && x < st.strip_width - tw) {
        // The first and last tab widths of the strip are left out. With tab_width 50, x 130 gives
        // i = 1, and with offset 3 that is component 5.
        const int i = (x - tw) / tw;
        const int n = i + st.offset + 1;
        editor_seams().select_component(n);
        // Stays -127 when the list ends, or reaches kind 10, before component n; the click then
        // runs command 1090 without a menu, like the kinds not named below.
        int kind = -127;
        int k = 0;
        for (const BRANCH* r = current_branch_head.next; r && r != &current_branch_head && r->kind != 10; r = r->next)
            if (++k == n) {
                kind = r->kind;
                break;
            }
        if (kind == 200 || kind == 1200 || kind == 1300 || (kind >= 9994 && kind <= 9999))
            popup({{1089, "&Status"}, {1090, "&Details"}}, p);
        else
            context_menu_seams().recalc_command(1090);
    }
    return 1;
}

void body_menu(int32_t n, int32_t p) {
    // The branch becomes current and selected before the menu opens, so it stays so when the menu
    // is dismissed. Kinds from 8 up get no menu.
    editor_seams().switch_current_branch(n, 1);
    SchematicState.offset = 0;
    NetWindow.PreviousSelection = NetWindow.SelectedElement;
    NetWindow.SelectedElement = n;
    const NetworkElement* e = find_element_by_number(n);
    if (!e) return;
    if (e->kind <= 2) {
        popup({{13123, "&Show Error/Warning Messages"}, {13124, "&Change Branch Number"}}, p);
    } else if (e->kind <= 7) {
        const BRANCH* first = current_branch_head.next;
        bool friction = false;
        if (first && first != &current_branch_head) {
            // Parameter 95 above 1 in either of the first two components counts as friction and
            // decides whether the menu offers to ignore or to include it.
            friction = get_param(first, 95) > 1.0;
            const BRANCH* second = first->next;
            if (second && second != &current_branch_head && get_param(second, 95) > 1.0) friction = true;
        }
        if (friction)
            popup({{1090, "&Ignore Friction for This Tee/Cross"}, {1362, "Ignore Friction for &All Tees/Crosses"},
                   {0, ""}, {13124, "&Change Tee Letter"}},
                  p);
        else
            popup({{1089, "Include &Friction for This Tee/Cross"}, {1361, "Include Friction for &All Tees/Crosses"},
                   {0, ""}, {13124, "&Change Tee Letter"}},
                  p);
    }
}

void pick_up_item(int32_t item, int32_t p) {
    NetworkElement* e = find_element_by_number(item);
    if (!e) return;
    // Text, size and grip offset are taken before delete_branch removes the element; e must not be
    // used after that. A click at x 120 on an item drawn from x 100 gives an offset of 20, which
    // lets the item keep its place under the cursor.
    NetWindow.PendingText = e->texts[0] ? e->texts[0] : "";
    NetWindow.PendingTextSize = NetWindow.PendingPictureSize = item_size(e);
    NetWindow.CursorPoint = p;
    NetWindow.PickUpOffsetX = static_cast<int16_t>(point_x(p) - world_to_screen_x(e->x));
    NetWindow.PickUpOffsetY = static_cast<int16_t>(point_y(p) - world_to_screen_y(e->y));
    delete_branch(item);
    NetMode = 15;
    NetWindow.PreviousCursorPoint = 0;
    NetWindow.LineStarted = 0;
    ViewState.BlockMode = 0;
    repaint();
}

void node_dialog(int32_t n) {
    editor_seams().switch_current_branch(n, 1);
    SchematicState.offset = 0;
    NetWindow.PreviousSelection = NetWindow.SelectedElement;
    NetWindow.SelectedElement = n;
    const NetworkElement* e = find_element_by_number(n);
    if (!e) return;
    // The dialog reads the end from HitSide: on a reversed branch the first end is the outlet.
    if (e->reversed == 1) HitSide ^= 3;
    // The exclusive or with 3 has swapped 1 and 2 on a reversed branch, so 1 means the inlet in
    // either case.
    const bool inlet = HitSide == 1;
    Network.CurrentElement = 0;
    load_branch(n, 0);
    // Each outlet parameter is the inlet one plus 25: pressure 1 and 26, flow 13 and 38, diameter
    // 11 and 36.
    const int pressure = inlet ? 1 : 26, flow = inlet ? 13 : 38, diameter = inlet ? 11 : 36;
    const int result = context_menu_seams().run_node_dialog(pressure, flow);
    Network.CurrentElement = 0;
    load_branch(n, 0);
    Network.CurrentElement = n;
    BRANCH* head = &current_branch_head;
    // A pressure of status 2 becomes a specified value of this element; the old entry goes first
    // so that the new one does not stand beside it.
    if (head->status[pressure] == 2) {
        remove_specified_value(n);
        add_specified_value(n, inlet ? 0 : 1, static_cast<float>(get_param(head, diameter)),
                            static_cast<float>(get_param(head, pressure)), static_cast<float>(get_param(head, flow)));
        // The flow was read for the entry just above and is only now cleared to -127 with status
        // 129; clearing it earlier would enter -127 as the specified flow.
        if (head->status[flow] == 2) {
            set_param(head, flow, -127.0);
            head->status[flow] = 129;
            propagate_branch_change(head, flow);
            store_branch(n, 0);
        }
        editor_seams().calculate_branch();
    } else if (result != 1) {
        editor_seams().calculate_branch();
    }
    repaint();
}

// The network file a link names: in the training folder, else in the installation folder. Only a
// bare name is taken: a link text comes from a file and must not reach outside these folders.
std::string link_file(const std::string& name) {
    if (name.empty() || !plat::is_bare_file_name(name)) return {};
    // The link names a file without its extension, and the training folder comes before the
    // installation folder: "TOC" tries TOC.NET in TRAINING first. The folder text must end in a
    // separator, since "TRAINING" is appended to it directly.
    const std::string folder = plat::install_folder();
    if (auto p = plat::checked_join(folder + "TRAINING", name + ".NET"); p && plat::file_exists(*p)) return *p;
    if (auto p = plat::checked_join(folder, name + ".NET"); p && plat::file_exists(*p)) return *p;
    return {};
}

// A file that does not open as a network file is passed over like a missing one, before anything
// of the open network is given up.
bool readable_network_file(const std::string& file) {
    auto bytes = plat::read_whole_file(file);
    if (!bytes) return false;
    NetworkFileLayout layout;
    return parse_network_file(*bytes, layout);
}

// The network of a link replaces the open one. False when the user kept the open network.
bool open_linked_network(const std::string& file, const std::string& target) {
    // The question comes before anything is deleted, so Cancel leaves the open network as it was.
    if (!context_menu_seams().save_before_discard()) return false;
    // The working files of the open network go first: the linked network's files take the same
    // names.
    for (NetworkElement* e : elements())
        if (e->kind < 8 && working_file_exists(e->number, 0)) {
            const std::string name = working_file_name(e->number);
            if (BranchFiles.BranchCacheOn) remove_branch_file(name, 0);
            else plat::delete_file(name);
        }
    edit_command_seams().reset_view(1);
    if (Network.ElementCount > 0) reset_network();
    SpecifiedNodeValues.clear();
    Network.CurrentElement = 0;
    edit_command_seams().set_document_name(file);
    if (ViewCommands.HideItemsOption) ViewState.result_code = 0;
    // The old network is gone by now, so a failed open still answers true; false is kept for the
    // user who kept the old one, and it ends the list of links.
    if (open_network_file(0, 0, file, 0, nullptr, nullptr, nullptr, nullptr, 0, 0) != 1) return true;
    BranchFiles.NetworkModified = 0;
    editor_seams().refresh_title();
    NetWindow.SelectedElement = NetWindow.PreviousSelection = 0;
    ViewState.result_code = 0;
    NetworkElement& first = Network.first;
    const int32_t zx = element_word(first, 2), zy = element_word(first, 3);
    const int32_t height = element_word(first, 10), width = element_word(first, 11);
    // The first element carries the saved zoom and window size, rescaled here to the present
    // window: zoom 500 saved at width 1000 gives 400 in a client area 800 wide. The test for zero
    // also guards the divisions, and the four words are cleared after use.
    if (zx != 0 && zy != 0 && width != 0 && height != 0) {
        int32_t fx = ViewState.client_width * zx / width, fy = ViewState.client_height * zy / height;
        if (fx <= 0) fx = 500;
        if (fy <= 0) fy = 500;
        ViewCommands.FileZoomX = fx = bounded_zoom(fx);
        ViewCommands.FileZoomY = fy = bounded_zoom(fy);
        for (int w : {2, 3, 10, 11}) element_word(first, w) = 0;
        ViewState.zoom_x = fx;
        ViewState.zoom_y = fy;
        update_view_sizes();
    }
    // The lowest number with a working file becomes the current branch, and the search ends there.
    for (int32_t k = 0; k < Network.ElementCount; ++k)
        if (working_file_exists(k, 0)) {
            if (Network.CurrentElement != k) {
                Network.CurrentElement = 0;
                load_branch(k, 0);
                Network.CurrentElement = k;
            }
            break;
        }
    // Followed last, so that the paging starts from the view set above.
    if (!target.empty()) follow_item_link(target);
    return true;
}

}  // namespace

ContextMenuSeams& context_menu_seams() {
    static ContextMenuSeams s = defaults();
    return s;
}
void reset_context_menu_seams() { context_menu_seams() = defaults(); }

std::string colour_name(char letter) {
    for (const Colour& c : kColours)
        if (c.letter == letter) return c.name;
    return "Black";
}

char colour_index_by_name(const std::string& name) {
    // 'B' is passed over, so "Cyan" ends at '4' like an unknown name, although colour_name('B')
    // gives "Cyan".
    for (const Colour& c : kColours)
        if (c.letter != 'B' && name == c.name) return c.letter;
    return '4';
}

// Hides items whose text starts with '~' while HideItemsOption is set. Elements of other kinds
// have no item text here and count as shown.
int element_is_shown(int32_t element) {
    const char* text = item_text(element);
    return ViewCommands.HideItemsOption && text && text[0] == '~' ? 0 : 1;
}

// Takes "Exit", "n~Print" or "n~m". "2~-1" pages right twice and then up once; other text without
// a tilde is ignored, and an n without digits counts as 0.
void follow_item_link(const std::string& text) {
    ContextMenuSeams& s = context_menu_seams();
    if (text == "Exit") {
        s.reset_branch();
        repaint();
        return;
    }
    const size_t tilde = text.find('~');
    if (tilde == std::string::npos) return;
    const long n = std::clamp(std::strtol(text.c_str(), nullptr, 10), -kMaxLinkPages, kMaxLinkPages);
    const std::string rest = text.substr(tilde + 1);
    if (rest == "Print") {
        s.print_workspace(static_cast<int>(n));
        // Goes up one page less than the count given to the printing: 3 gives two steps.
        for (long i = 1; i < n; ++i) s.page_up();
        repaint();
        return;
    }
    char* end = nullptr;
    const long m = std::clamp(std::strtol(rest.c_str(), &end, 10), -kMaxLinkPages, kMaxLinkPages);
    // Without digits after the tilde nothing moves, not even the sideways part.
    if (end == rest.c_str()) return;
    for (long i = 0; i < std::labs(n); ++i) (n > 0 ? s.page_right : s.page_left)();
    for (long i = 0; i < std::labs(m); ++i) (m > 0 ? s.page_down : s.page_up)();
}

// A link text is '~' and then parts split by '|'. "~TOC~Contents~1~0|~0~2" opens TOC and pages
// right once, then pages down twice: a part that starts with its own '~' moves only the view,
// another names a network.
void follow_link_text(const std::string& text) {
    if (text.empty() || text[0] != '~') return;
    {
        Busy busy(1);
        const std::string links = text.substr(1);
        size_t start = 0;
        // start may equal the size, which gives an empty last part; size + 1 is what ends the
        // loop.
        while (start <= links.size()) {
            const size_t bar = links.find('|', start);
            const std::string part = links.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            start = bar == std::string::npos ? links.size() + 1 : bar + 1;
            if (part.empty()) continue;
            if (part[0] == '~') {
                follow_item_link(part.substr(1));
                continue;
            }
            // name~shown text~target
            const size_t t1 = part.find('~');
            const std::string name = part.substr(0, t1);
            std::string target;
            if (t1 != std::string::npos) {
                const size_t t2 = part.find('~', t1 + 1);
                if (t2 != std::string::npos) target = part.substr(t2 + 1);
            }
            const std::string file = link_file(name);
            if (file.empty() || !readable_network_file(file)) continue;
            // Cancel drops the remaining links too, while an unusable file only skips its own
            // part.
            if (!open_linked_network(file, target)) break;
        }
    }
    repaint();
}

// The first test that takes the click ends it: block, link, tab row and then, in NetMode 8 only,
// branch, item, element end and bare page. While a solution is running the click is ignored.
void EvRButtonDown(unsigned, int32_t p) {
    if (SolverControl.SolveActive > 0) return;
    // In block mode 2 the click also sets the second corner, and mode 7 then opens the block menu
    // at once.
    if (ViewState.BlockMode == 2) {
        int32_t q = offset_point(p, cell_width() - 1, cell_height() - 1);
        snap_to_grid(q, 1);
        // The left button's second corner snaps its point again, and a grid point snaps to itself.
        net_block_second_corner(q);
        ViewState.BlockMode = 7;
    }
    if (ViewState.BlockMode == 7) {
        popup({{13112, "&Zoom In"}, {13110, "Cu&t"}, {13121, "&Copy"}, {13118, "C&rop"}}, p);
        return;
    }
    if (const int32_t item = find_text_item_at(p)) {
        const char* text = item_text(item);
        bool follow = true;
        // With option bit 0x40 the question comes for plain items too; No lets the click go on to
        // the tests below.
        if (ProgramSettings.ProgramOptions & 0x40)
            follow = plat::message_box(NetworkPaintWindow, "Link to Item?", "Question",
                                       plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES;
        // "~|" marks a coloured text and "~^" a picture, so neither is a link. The call copies the
        // text into a string of its own, which is needed because following it can replace the
        // network the text belongs to.
        if (follow && text && text[0] == '~' && text[1] != '|' && text[1] != '^') {
            follow_link_text(text);
            repaint();
            return;
        }
    }
    if (tab_row_click(p)) return;
    if (NetMode != 8) return;
    if (const int32_t n = find_branch_at(p)) {
        body_menu(n, p);
        return;
    }
    if (const int32_t item = find_text_item_at(p)) {
        pick_up_item(item, p);
        return;
    }
    if (const int32_t n = find_element_end_at(p)) {
        if (netwin_seams().log_mask() != 0) node_dialog(n);
        return;
    }
    // A click on an element or a line gets no menu. The line test also refreshes the screen ends
    // of the lines.
    if (branch_at_point(p) || update_line_geometry(p)) return;
    ViewCommands.LastRightClickPoint = p;
    popup({{13125, "&Center screen on cursor"},
           {1044, "&Select Block"},
           {0, ""},
           {1112, "&Undo"},
           {13120, "&Paste"},
           {0, ""},
           {13119, "Cu&t"},
           {13121, "&Copy"},
           {13118, "C&rop"},
           {1115, "&Delete"}},
          p);
}

void edit_text_item(int32_t item) {
    NetworkElement* e = find_element_by_number(item);
    if (!e || e->kind != 15) return;
    const std::string text = e->texts[0] ? e->texts[0] : "";
    ContextMenuSeams& s = context_menu_seams();
    // An empty PendingText after insert_picture means cancelled, and the item then keeps its text
    // and size.
    if (text.size() > 3 && text[0] == '~' && text[1] == '^') {
        NetWindow.PendingText = text;
        NetWindow.PendingPictureSize = item_size(e);
        s.insert_picture();
        if (!NetWindow.PendingText.empty()) {
            set_item_text(e, NetWindow.PendingText);
            item_size(e) = NetWindow.PendingPictureSize;
            mark_changed();
        }
    } else {
        // letter picks the dialog: 0 the plain one, another value the one with a colour. "~|=Stop"
        // gives '=', "Stop" gives 'Z' for uncoloured, and a link such as "~TOC~Go" keeps 0, as do
        // the items that reach here while HideItemsOption is set.
        char letter = 0;
        if (!ViewCommands.HideItemsOption) {
            if (text.size() > 3 && text[0] == '~' && text[1] == '|') letter = text[2];
            else if (text.size() < 4 || text[0] != '~') letter = 'Z';
        }
        NetWindow.PendingText = text;
        NetWindow.PendingTextSize = 100;
        ContextMenus.PendingColourName = "Black";
        selected_text_item = pending_text_item;
        if (letter == 0) {
            NetWindow.PendingTextSize = item_size(e);
            TextItemBuffer buffer{};
            get_text_item_data(buffer);
            if (s.run_text_dialog(buffer) == 1) {
                set_item_text(e, buffer.text);
                // atoi gives 0 for an empty or unreadable size, so the floor of 10 applies.
                item_size(e) = std::max(10, std::atoi(buffer.size));
                NetWindow.PendingTextSize = item_size(e);
                mark_changed();
            }
        } else {
            // Strips the three characters of the colour mark before the text is shown. 'Z' is not
            // in the table, so colour_name makes it Black.
            if (text.size() > 3) {
                NetWindow.PendingText = letter == 'Z' ? text : text.substr(3);
                NetWindow.PendingTextSize = item_size(e);
                ContextMenus.PendingColourName = colour_name(letter);
            }
            TCTransferBuffer buffer;
            ChosenTextItemColour = ContextMenus.PendingColourName;
            if (s.run_colour_text_dialog(buffer) == 1) {
                ContextMenus.PendingColourName = ChosenTextItemColour;
                const char chosen = colour_index_by_name(ChosenTextItemColour);
                // Black is stored without a mark: "Stop" in Red becomes "~|=Stop", in Black just
                // "Stop".
                set_item_text(e, chosen == 'z' ? std::string(buffer.text) : std::string("~|") + chosen + buffer.text);
                item_size(e) = std::max(10, std::atoi(buffer.size));
                NetWindow.PendingTextSize = item_size(e);
                mark_changed();
            }
        }
    }
    NetWindow.PendingText.clear();
    if (NetworkPaintWindow) NetworkPaintWindow->set_focus();
    repaint();
}

void label_menu(int32_t line, int32_t p) {
    // Kept for the command that the menu sends, whose number tells only colour and place.
    ViewCommands.LabelTargetElement = line;
    plat::Menu menu;
    const char* colours[] = {"Blue", "Black", "Brown", "Purple"};
    // Far left, left, centre, right, far right: the label codes 4, 2, 1, 3, 5 of each colour.
    const struct {
        int offset;
        const char* place;
    } places[] = {{3, "Far Left/Top"}, {1, "Left/Top"}, {0, "Center"}, {2, "Right/Bottom"}, {4, "Far Right/Bottom"}};
    // Commands run in tens per colour: Brown is index 2 and Right/Bottom has offset 2, so that
    // item sends 6001 + 20 + 2 = 6023.
    for (int c = 0; c < 4; ++c) {
        if (c > 0) menu.append_separator();
        for (const auto& pl : places)
            menu.append(6001 + 10 * c + pl.offset, std::string(colours[c]) + " " + pl.place);
    }
    context_menu_seams().track_popup(menu, p);
    if (NetworkPaintWindow) NetworkPaintWindow->set_focus();
}

void install_context_menus() {
    EditorSeams& s = editor_seams();
    s.right_button = [](int32_t p) { EvRButtonDown(0, p); };
    s.edit_text_item = [](int32_t item) { edit_text_item(item); };
    s.label_menu = [](int32_t line, int32_t p) { label_menu(line, p); };
}
