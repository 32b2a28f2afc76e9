// The commands of the task window in menu mode: New and Open of the nine kinds from the File
// menu, the kinds' own menus, the tool bar's kind menu and the keys; Print Options, Help, About
// and Exit; and the About window.
#include "w_pvutils.h"

#include "CORE/boxes.h"
#include "CORE/gen_util.h"
#include "CORE/hlp.h"
#include "REPORTS/pr_ops.h"
#include "datahandling.h"
#include "dbasedom.h"
#include "editors.h"
#include "filedt.h"
#include "filesel.h"
#include "r_binw.h"
#include "rules_db.h"
#include "utilfunc.h"

#include "platform/bitmap.h"
#include "platform/gdi.h"
#include "platform/rcscript.h"
#include "platform/winui_dialog.h"
#include "platform/winui_window.h"

#include <memory>
#include <vector>

namespace w_pvutils {
namespace {

// The command numbers of one kind: its File menu entries for New and Open, its entry in the tool
// bar's popup, and its own New and Open on the bar. The last three are not carried out themselves
// but turned into one of the first two.
struct KindCommands {
    const char* letter;
    int new_id, open_id, kind_menu_id, bar_new_id, bar_open_id;
};
// menu_command takes the first match, so a number may stand in only one place of this table and
// must not be one of the single commands below.
constexpr KindCommands kKinds[] = {
    {"F", 10445, 10456, 10432, 10469, 10470}, {"P", 10446, 10457, 10433, 10472, 10473},
    {"C", 10448, 10459, 10435, 10476, 10477}, {"S", 10449, 10460, 10436, 10479, 10480},
    {"T", 10450, 10461, 10437, 10482, 10483}, {"W", 10451, 10462, 10438, 10485, 10486},
    {"M", 10452, 10463, 10439, 10488, 10489}, {"D", 10453, 10464, 10440, 10491, 10492},
    {"U", 10454, 10465, 10441, 10494, 10495},
};

constexpr int kKindMenu = 10431;
constexpr int kToolNew = 10444, kToolOpen = 10455;
constexpr int kPrintOptions = 10466, kExit = 10467, kHelpContents = 10497, kAbout = 10498;
constexpr plat::Point kKindMenuPoint{45, 3};

constexpr int kAboutOk = 10499;
constexpr int kAboutPicture = 10520;
constexpr plat::Rect kAboutRect{100, 80, 586, 420};
constexpr plat::Rect kAboutOkRect{181, 302, 301, 332};
constexpr plat::Rect kAboutTextRect{5, 75, 481, 370};
constexpr const char* kAboutText =
    "The data editors of PVN\r\n"
    "\r\n"
    "Trevane, Incorporated\r\n"
    "Technical support: (800) 555-0147\r\n"
    "\r\n"
    "Version 4.01\r\n"
    "\r\n"
    "Help > Contents opens the User's Manual.";

struct AboutWindow {
    plat::Window* parent = nullptr;
    std::unique_ptr<plat::DrawWindow> window;
    std::unique_ptr<plat::Control> ok;   // goes before its window
};
// Owns the About windows. Closing one only destroys the window; its object stays here until the
// next About window is made or the list is asked for, so it outlives the handler call in which OK
// closed it.
std::vector<std::unique_ptr<AboutWindow>> g_about_windows;

void forget_closed_about_windows() {
    std::erase_if(g_about_windows, [](const std::unique_ptr<AboutWindow>& a) { return a->window->is_destroyed(); });
}

// Finds the entry by the window's address; null when the window is not in the list or was made
// without a parent.
plat::Window* about_parent(const plat::Window& win) {
    for (const auto& a : g_about_windows)
        if (a->window.get() == &win) return a->parent;
    return nullptr;
}

const plat::Bitmap& about_picture() {
    static plat::Bitmap picture;
    static bool loaded = false;
    if (!loaded) {
        // Set before the lookup, so a missing picture is looked for once and not at each repaint.
        // The bitmap then stays as constructed, and the Paint code draws it only when its width is
        // above 0.
        loaded = true;
        if (const plat::FileResource* r = plat::resources().bitmap(kAboutPicture)) picture.load(r->host_path());
    }
    return picture;
}

// The facts an editor run of a kind must not inherit from an earlier one, beyond the common ones.
void remove_extra_facts(const std::string& letter, bool new_file) {
    int position = 0;
    // These facts go only for a new file of kinds S, T and W; opening an existing one leaves them
    // in place. The facts of kind U go in both cases.
    if (new_file && member_s(letter, {"S", "T", "W"}, position)) {
        rules_db::remove_facts("codever");
        dbasedom::remove_hardware_labels();
    }
    if (letter == "U") {
        for (const char* name : {"BASEUNIT", "unitnum", "standunits"}) rules_db::remove_facts(name);
    }
}

// Runs the kind's editor and, when it saved, renews the kind's change marker.
bool edit_and_mark(plat::Window& task, const std::string& letter) {
    editors::run(letter, &task);
    std::string type_folder, info_folder;
    if (!get_default_dir(letter, type_folder, info_folder)) return false;
    updatepvnmarker(letter, info_folder);
    return true;
}

// The old data goes before the act is recorded and the editor starts, so the new file does not
// begin with values of the last one.
bool new_command(plat::Window& task, const std::string& letter) {
    datahandling::clear();
    datahandling::add_act_type("create");
    remove_extra_facts(letter, true);
    filedt::remove_filedatetime();
    return edit_and_mark(task, letter);
}

bool open_command(plat::Window& task, const std::string& letter) {
    datahandling::clear();
    datahandling::add_act_type("edit");
    remove_extra_facts(letter, false);
    filedt::remove_filedatetime();
    std::string path;
    // The earlier data is already cleared here, so cancelling the selection leaves no file loaded.
    // False is returned, as for a failed read, and the editor does not run.
    if (!select_file(letter, path)) return false;
    if (!read_and_insert_data(letter, path)) return false;
    return edit_and_mark(task, letter);
}

// Sends a File command to the task window at once, with the keys of the event that asked for it.
bool send_file_command(plat::Window& task, const plat::Event& received, int command) {
    // A copy is changed, so the caller's event stays as received. The result is true whatever the
    // task window makes of the command.
    plat::Event e = received;
    e.kind = plat::EventKind::Command;
    e.id = command;
    e.notify = 0;
    task.send(e);
    return true;
}

bool tool_bar_kind_menu(plat::Window& task, const std::string& act) {
    // The old acts go first because kind_menu_choice reads only the front one: it must be the act
    // of the button just pressed. The choice itself comes back later as a command with a
    // kind_menu_id.
    datahandling::store().act_type.clear();
    datahandling::add_act_type(act);
    plat::Menu menu = plat::Menu::from_resource(kKindMenu);
    // A resource whose only entry is a popup would show just that one title, so the popup inside
    // it is used instead.
    if (menu.count() == 1 && menu.is_popup(0)) menu = menu.popup_at(0);
    plat::track_popup_menu(menu, task, kKindMenuPoint);
    return true;
}

bool kind_menu_choice(plat::Window& task, const plat::Event& e) {
    std::vector<int> items;
    for (const KindCommands& k : kKinds) items.push_back(k.kind_menu_id);
    if (!member_ctrl(e.id, items)) return false;
    const auto& acts = datahandling::store().act_type;
    // Without a recorded act there is no telling New from Open, and front() needs at least one
    // item.
    if (acts.empty()) return false;
    int command = 0;
    if (!translate_to_menu_action(acts.items().front().text, e.id, command)) return false;
    return send_file_command(task, e, command);
}

}  // namespace

// A replaceable hook. It may be set empty: menu_command tests it before the call, since calling an
// empty std::function throws.
std::function<void(plat::Window* parent)> print_options_dialog = [](plat::Window* parent) {
    dlg_print_options_Create(parent);
};

// Turns a popup choice into the File command of the same kind: item 10432 with "create" gives
// 10445, with "edit" 10456. For an unknown item or act it returns false and leaves command alone.
bool translate_to_menu_action(const std::string& act_type, int item, int& command) {
    for (const KindCommands& k : kKinds) {
        if (k.kind_menu_id != item) continue;
        if (act_type == "create") command = k.new_id;
        else if (act_type == "edit") command = k.open_id;
        else return false;
        return true;
    }
    return false;
}

// Bar commands take two passes: 10469 is sent to the task window again as 10445, which then runs
// new_command for "F". False means that the number is not handled here or that the command did not
// go through.
bool menu_command(plat::Window& task, const plat::Event& e) {
    const int id = e.id;
    for (const KindCommands& k : kKinds) {
        if (id == k.new_id) return new_command(task, k.letter);
        if (id == k.open_id) return open_command(task, k.letter);
        if (id == k.bar_new_id) return send_file_command(task, e, k.new_id);
        if (id == k.bar_open_id) return send_file_command(task, e, k.open_id);
        if (id == k.kind_menu_id) return kind_menu_choice(task, e);
    }
    switch (id) {
    case kToolNew: return tool_bar_kind_menu(task, "create");
    case kToolOpen: return tool_bar_kind_menu(task, "edit");
    case kHelpContents: show_pdf_hlp(&task); return true;
    case kAbout: win_vuzurivu_Create(&task); return true;
    case kPrintOptions:
        if (print_options_dialog) print_options_dialog(&task);
        return true;
    case kExit: task.destroy(); return true;
    default: return false;
    }
}

bool win_vuzurivu_eh(plat::Window& win, const plat::Event& e) {
    switch (e.kind) {
    case plat::EventKind::Paint: {
        plat::DC dc(win.buffer());
        // The whole area is painted white first, so nothing of an earlier drawing shows around the
        // picture and the text.
        dc.fill_rect(win.client_rect(), plat::solid_brush(plat::rgb(255, 255, 255)));
        const plat::Bitmap& picture = about_picture();
        if (picture.width() > 0) dc.draw_bitmap(picture, 5, 5, picture.width(), picture.height());
        dc.set_text_color(plat::rgb(0, 0, 0));
        dc.set_bk_color(plat::rgb(255, 255, 255));
        plat::Rect r = kAboutTextRect;
        dc.draw_text(kAboutText, r, plat::DT_CENTER | plat::DT_WORDBREAK | plat::DT_NOPREFIX);
        return true;
    }
    case plat::EventKind::Command:
        if (e.id == kAboutOk) {
            win.destroy();
            return true;
        }
        // A menu command that reaches the About window belongs to the task window.
        if (plat::Window* parent = about_parent(win)) return parent->send(e);
        return false;
    default:
        return false;
    }
}

// The pointers are borrowed from the list. They hold until the entry is dropped, by
// close_about_windows or by a later clean-up once that window is closed.
std::vector<plat::Window*> about_windows() {
    forget_closed_about_windows();
    std::vector<plat::Window*> out;
    for (const auto& a : g_about_windows) out.push_back(a->window.get());
    return out;
}

// Windows still open are destroyed before the entries are freed. Pointers handed out by
// about_windows are invalid afterwards.
void close_about_windows() {
    for (const auto& a : g_about_windows)
        if (!a->window->is_destroyed()) a->window->destroy();
    g_about_windows.clear();
}

}  // namespace w_pvutils

void win_vuzurivu_Create(plat::Window* parent) {
    // Frees the entries of windows closed since the last call. Those still open stay, so several
    // About windows can exist side by side.
    w_pvutils::forget_closed_about_windows();
    auto entry = std::make_unique<w_pvutils::AboutWindow>();
    entry->parent = parent;
    entry->window = plat::DrawWindow::popup(parent, "Vuzurivu", w_pvutils::kAboutRect);
    // Kept as a plain pointer because entry is empty once it has been moved into the list.
    plat::DrawWindow* about = entry->window.get();
    plat::ControlTemplate ok;
    ok.kind = plat::ControlKind::Button;
    ok.class_name = "Button";
    ok.text = "OK";
    ok.id = w_pvutils::kAboutOk;
    ok.style = plat::WS_CHILD | plat::WS_VISIBLE | plat::BS_PUSHBUTTON;
    entry->ok = std::make_unique<plat::Control>(*about, ok, w_pvutils::kAboutOkRect);
    about->set_handler(w_pvutils::win_vuzurivu_eh);
    // Listed before it is shown, so that about_parent already finds the parent when the first
    // events arrive.
    w_pvutils::g_about_windows.push_back(std::move(entry));
    about->show();
    about->invalidate();
}
