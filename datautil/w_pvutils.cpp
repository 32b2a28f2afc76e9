// The program start, the task window and its create, destroy and size events, and the change
// markers.
#include "w_pvutils.h"

#include "CORE/gen_util.h"
#include "custom_classes.h"
#include "datahandling.h"
#include "dbasedom.h"
#include "dr_graph.h"
#include "filedt.h"
#include "filesel.h"
#include "tablehandling.h"
#include "utilfunc.h"

#include "platform/app.h"
#include "platform/rcscript.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/winui_app.h"
#include "platform/winui_dialog.h"
#include "platform/winui_window.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace rc_scripts {
const char* w_pvutils();
}

namespace w_pvutils {
namespace {

constexpr int kTaskMenu = 10442;
constexpr int kKeyTable = 9001;
constexpr plat::Color kBarColour = 0xC0C0C0;

Store g_store;
std::string g_start_argument;
plat::FrameWindow* g_task_window = nullptr;
bool g_hidden_for_task = false;

// "SIG" followed by at least one digit, then ".TXT", in any letter case.
bool is_signal_file_name(const std::string& name) {
    const std::string u = upper_case(name);
    if (u.size() < 8 || u.compare(0, 3, "SIG") != 0 || u.compare(u.size() - 4, 4, ".TXT") != 0) return false;
    for (size_t i = 3; i + 4 < u.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(u[i]))) return false;
    return true;
}

std::filesystem::path comparable(const std::string& win_path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(plat::to_host_path(win_path), ec);
    std::filesystem::path c = std::filesystem::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : c;
}

bool set_caption(void* win, int control, const std::string& text) {
    auto* w = static_cast<plat::Window*>(win);
    if (!w) return true;
    if (plat::Window* c = w->find_child(control)) {
        c->set_text(text);
        c->invalidate();
    }
    return true;
}

bool name_new_file(const std::string& file_type, std::string& path) {
    std::string letter = file_type, extension, folder_name, kind_mask, all_mask;
    if (!file_ext(letter, extension, folder_name)) return false;
    if (!getstartingdir(file_type, kind_mask, all_mask)) return false;
    auto folder = dbasedom::definedstartingpath(file_type);
    if (!folder) return false;
    return pickname(*folder + "\\", extension, path);
}

}  // namespace

Store& store() { return g_store; }
void reset() {
    g_store = Store{};
    g_hidden_for_task = false;
}

void set_start_argument(const std::string& text) { g_start_argument = text; }
const std::string& start_argument() { return g_start_argument; }

void settaskstatus(plat::Window& win) {
    const std::vector<std::string> parts = cp(g_start_argument, "::");
    if (parts.size() < 3) return;
    win.hide();
    g_hidden_for_task = true;
    const std::string verb = upper_case(parts[0]), item = upper_case(parts[1]), mark = upper_case(parts[2]);
    g_store.file_mark.clear();
    g_store.file_mark.add(mark);
    process_comline(win, verb, item);
}

bool signal_file_to_delete(const std::string& mark, std::string& host_path) {
    if (!is_signal_file_name(plat::path_file_part(mark))) return false;
    const std::filesystem::path file = comparable(mark);
    const std::filesystem::path info = comparable(filesel::installation_folder() + "KDUTILS\\KD_INFO");
    if (file.parent_path() != info) return false;
    host_path = file.string();
    return true;
}

bool task_win_eh(plat::Window& win, const plat::Event& e) {
    switch (e.kind) {
    case plat::EventKind::Create: {
        auto* frame = dynamic_cast<plat::FrameWindow*>(&win);
        if (frame) {
            tb_project_toolbar_Create(*frame);
            tb_help_line_Create(*frame);
        }
        win.set_text("PVN Utilities");
        create_all_custom();
        tablehandling::register_table_class();
        settaskstatus(win);
        return true;
    }
    case plat::EventKind::Destroy: {
        if (!g_store.file_mark.empty()) {
            std::string host;
            // A signal file that is already gone, or cannot be deleted, ends the run all the same.
            if (signal_file_to_delete(g_store.file_mark.items().front(), host)) {
                std::error_code ec;
                std::filesystem::remove(host, ec);
            }
        }
        close_about_windows();
        if (g_task_window == &win) g_task_window = nullptr;
        return true;
    }
    case plat::EventKind::Command:
        return menu_command(win, e);
    case plat::EventKind::Size:
        // The tool bar and the help line follow the window's width by themselves.
        return true;
    default:
        return false;
    }
}

void updatepvnmarker(const std::string& letter, const std::string& info_folder) {
    if (info_folder == "NOPATH") return;
    if (!datahandling::has_filemodified()) return;
    int position = 0;
    const bool component = member_s(letter, {"C", "S", "T", "W", "D"}, position);
    const std::string marker = info_folder + "\\" + (component ? std::string("H") : letter) + "data.txt";
    plat::File f;
    if (f.open(marker, "wb")) f.close();
}

void install_services() {
    set_control_caption = set_caption;
    pick_new_file_name = name_new_file;
    // The graphs show the save date-time remembered when the working file was opened.
    dr_graph::set_filedatetime_source([](std::string& date, std::string& time) {
        auto remembered = filedt::filedatetime();
        if (!remembered) return false;
        date = remembered->date;
        time = remembered->time;
        return true;
    });
}

void register_resources() {
    if (!plat::resources().menu(kTaskMenu)) plat::register_resource_script(rc_scripts::w_pvutils(), "w_pvutils.rc");
}

std::unique_ptr<plat::FrameWindow> create_task_window() {
    register_resources();
    g_hidden_for_task = false;
    // The drawn controls of the file-selection dialog, until the drawn controls of the editors come.
    filesel::add_dialog_control_classes();
    auto frame = std::make_unique<plat::FrameWindow>("w_pvutils", plat::Rect{40, 40, 680, 520});
    g_task_window = frame.get();
    frame->set_menu(plat::Menu::from_resource(kTaskMenu));
    frame->set_accelerators(kKeyTable);
    frame->set_main_window(true);
    frame->set_handler(task_win_eh);
    plat::Event create;
    create.kind = plat::EventKind::Create;
    frame->send(create);
    if (!frame->is_destroyed() && !g_hidden_for_task) frame->show();
    return frame;
}

plat::FrameWindow* task_window() { return g_task_window; }

int remove_dead_save_temporaries() {
    int removed = 0;
    for (const char* kind : {"F", "C", "S", "P", "T", "W", "M", "U", "D"}) {
        std::string letter = kind, extension, folder;
        if (!file_ext(letter, extension, folder)) continue;
        const std::string path = filesel::installation_folder() + folder;
        if (plat::folder_exists(path)) removed += plat::remove_dead_temporaries(path);
    }
    return removed;
}

int run_utility(const std::string& argument) {
    install_services();
    remove_dead_save_temporaries();
    set_start_argument(argument);
    auto frame = create_task_window();
    // A task that ran and closed the utility inside the create event leaves nothing to wait for.
    if (frame->is_destroyed()) return 0;
    const int code = plat::run_message_loop();
    if (!frame->is_destroyed()) frame->destroy();
    return code;
}

}  // namespace w_pvutils

void tb_project_toolbar_Create(plat::FrameWindow& win) {
    plat::ToolBar& bar = win.tool_bar();
    bar.set_background(w_pvutils::kBarColour);
    struct Entry {
        int command, released, pressed, disabled;
        const char* text;
    };
    static const Entry kButtons[] = {
        {10444, 10538, 10537, 10538, "New;New file"},
        {10455, 10536, 10535, 10536, "Open;Open file"},
        {10497, 10532, 10531, 10532, "Help;Help"},
    };
    for (const Entry& e : kButtons) {
        const std::string text = e.text;
        const size_t semi = text.find(';');
        plat::ToolBar::Button b;
        b.command = e.command;
        b.picture = "#" + std::to_string(e.released);
        b.pressed_picture = "#" + std::to_string(e.pressed);
        b.disabled_picture = "#" + std::to_string(e.disabled);
        b.tooltip = text.substr(0, semi);
        b.hint = semi == std::string::npos ? std::string() : text.substr(semi + 1);
        bar.add_button(b);
    }
}

void tb_help_line_Create(plat::FrameWindow& win) {
    win.set_status_text("");
    win.set_status_field(452, w_pvutils::kBarColour);
}
