// The main frame, its bars and run-time menus, the recent-file list, and the network window's
// timers with the automatic backup.
#include "shell/main_window.h"

#include "shell/file_commands.h"
#include "shell/command_table.h"
#include "shell/view_keys.h"
#include "shell/element_commands.h"
#include "netwin/context_menus.h"
#include "shell/print_command.h"
#include "shell/tour_pane.h"

#include "fluids/units.h"
#include "model/file_state.h"
#include "netwin/mouse_editor.h"
#include "netwin/network_paint.h"
#include "netwin/window_state.h"
#include "netwin/hit_tests.h"
#include "model/branch.h"
#include "netwin/edit_commands.h"
#include "netwin/view_commands.h"
#include "model/diag_log.h"
#include "model/elements.h"
#include "model/settings.h"
#include "shell/busy.h"
#include "shell/command_line.h"
#include "shell/data_utility.h"
#include "shell/registry_settings.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/splash.h"
#include "shell/startup.h"

#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/rcscript.h"
#include "platform/seams.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/winui_app.h"

#include <cctype>
#include <filesystem>
#include <cstdio>
#include <memory>

namespace {

constexpr int kMenuResource = 100;
constexpr int kTickTimer = 3, kMinuteTimer = 4;
constexpr int kTickMs = 10000, kMinuteMs = 60000;

std::unique_ptr<plat::FrameWindow> g_frame;
TR537* g_network = nullptr;

struct Popups {
    plat::Menu fluid, component, show_results, insert;
};
Popups g_popups;

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void fill_popup_menus() {
    Popups p;
    plat::Menu user;
    user.append(2801, "&Liquid...");
    user.append(2803, "&Ideal Gas...");
    p.fluid.append_popup("&User Specified...", user);
    p.fluid.append(8001, "&Water...");
    p.fluid.append_separator();
    p.fluid.append(8002, "&Fluid Database...");
    p.component.append(7033, "Constant Component");
    p.component.append(7034, "Size-Dependent Component");
    p.component.append(7036, "Flow-Dependent Component");
    p.component.append(7035, "Paramenter-Dependent Component");
    p.component.append(7037, "Pump");
    plat::Menu& r = p.show_results;
    r.append(13100, "&None");
    r.append(13108, "&Branch Numbers");
    r.append(13117, "D&iameters");
    r.append(13116, "Elev&ations");
    r.append_separator();
    r.append(13101, "&Pressures");
    r.append(13102, "&Differential Pressures");
    r.append(13103, "&Frictional Head Loss");
    r.append_separator();
    r.append(13104, "&Mass Flow Rate");
    r.append(13106, "&Standard Volumetric Flow Rate");
    r.append(13105, "&Volumetric Flow Rate");
    r.append(13107, "V&elocity");
    r.append_separator();
    r.append(13122, "Mac&h Number");
    p.insert.append(1048, "&Text");
    p.insert.append(1109, "&Bitmap Image");
    g_popups = p;
}

struct Button {
    int picture, command;   // picture 0: a separator of width command
};

void add_buttons(plat::ToolBar& bar, std::initializer_list<Button> buttons) {
    for (const Button& b : buttons) {
        if (b.picture == 0) bar.add_separator(b.command);
        else bar.add_button(b.command, b.picture);
    }
}

void build_control_bar(plat::FrameWindow& frame) {
    plat::ToolBar& bar = frame.tool_bar();
    add_buttons(bar, {{24331, 1027}, {0, 6}, {24332, 1001}, {24333, 1002}, {24334, 1028}, {0, 6},
                      {24337, 1004}, {0, 12}, {913, 1084}, {928, 1098}, {0, 6}, {908, 1049},
                      {13998, 1113}, {929, 1099}, {0, 6}, {903, 24311}, {904, 24312}, {905, 24313},
                      {906, 24314}});
    if (ProgramSettings.ProgramOptions & 0x20)
        add_buttons(bar, {{0, 6}, {923, 1092}, {924, 1378}, {925, 1094}, {926, 1093}});
    add_buttons(bar, {{0, 6}, {1, 24310}, {0, 6}});
    if (DiagnosticLog.log_mask != 0) add_buttons(bar, {{917, 1088}, {0, 6}});
    // The calculation switch; its other two pictures (916, 60) are swapped in by the switch itself.
    bar.add_button(1086, 915);
    // The debugging button shows even when only category A was asked for, without logging it.
    if (DiagnosticLog.log_mask == 1) DiagnosticLog.log_mask = 0;
}

void build_tool_box(plat::FrameWindow& frame) {
    build_control_bar(frame);
    plat::ToolBar& box = frame.tool_box(2);
    box.set_exclusive(true);
    add_buttons(box, {{316, 1154}, {314, 1152}, {907, 1145}, {320, 1156}, {319, 1144}, {988, 1377}, {0, 8},
                      {301, 1131}, {304, 1133}, {306, 1135}, {308, 1137}, {310, 1140}, {317, 1153},
                      {325, 1375}, {909, 1157}, {125, 1159}, {910, 1151}, {989, 1376}, {0, 8},
                      {302, 1132}, {305, 1134}, {307, 1136}, {315, 1141}, {322, 1158}});
    ProgramSettings.ProgramOptions |= 0x2 | 0x4;
}

void open_recent_file(int k) {
    const std::string& name = Shell.RecentFiles[k - 1];
    if (name.empty()) return;
    shell_seams().load_or_merge_file(k);
}

bool on_frame_event(plat::Window&, const plat::Event& e) {
    if (e.kind == plat::EventKind::Close) return !app_can_close();   // handled = refused
    return false;
}

void install_commands(TR537& w) {
    install_document_commands(w);
    w.on_command(1116, [] { build_file_menu(); });
    w.on_command(1128, [] { build_units_menu(); });
    w.on_command(1364, [] { build_help_menu(); });
    w.on_command(1126, [] { check_backup(); });
    for (int k = 1; k <= kRecentFileCount; ++k) w.on_command(1116 + k, [k] { open_recent_file(k); });
    w.on_command(1017, [] { CmAbout(); });
    w.on_command(1374, [] { CmUtilities(); });
    w.on_command(1018, [] { CmUserManual(); });
    w.on_command(1097, [] { CmFaqTechNotes(); });
    w.on_command_enable(1097, [] { return CeFaqTechNotes(); });
    w.on_command(1088, [] { CmLogMode(); });
    for (int c : {1108, 1158}) w.on_command(c, [] { CmInsertMenu(); });
    w.on_command(1161, [] { CmUnitsMenu(1161); });
    for (int c = 1163; c <= 1260; ++c) w.on_command(c, [c] { CmUnitsMenu(c); });
    w.on_command(24310, [] {
        if (g_frame) g_frame->close();
    });
    w.on_command_enable(1002, [] { return !Shell.CurrentFilePath.empty(); });
    w.on_command(24331, [] { shell_seams().close_branch_view(1); });
    w.on_command_enable(24331, [] {
        const BRANCH* first = current_branch_head.next;
        return first && first != &current_branch_head && first->kind != 10;
    });
    w.on_command(24339, [] { CloseBranchWindow(); });
    // The Edit commands and the commands on a selected block.
    w.on_command(1112, [] { CmUndo(); });
    w.on_command_enable(1112, [] { return CeUndo(); });
    for (int c : {13119, 13110}) w.on_command(c, [] { CmCut(); });
    w.on_command_enable(13119, [] { return CeCut(); });
    w.on_command(13121, [] { CmCopy(); });
    w.on_command_enable(13121, [] { return CeCut(); });
    w.on_command(13120, [] { CmPaste(); });
    w.on_command_enable(13120, [] { return CePaste(); });
    w.on_command(13118, [] { CmCrop(); });
    w.on_command_enable(13118, [] { return CeCut(); });
    w.on_command(13112, [] { CmZoomBlock(); });
    w.on_command(13111, [] { CmBlockMove(); });
    w.on_command(13113, [] { CmBlockDrag(); });
    w.on_command_enable(13111, [] { return CeBlockMove(); });
    w.on_command_enable(1111, [] { return CeBlockMove(); });
    // The View commands.
    for (int c : {1046, 1156}) w.on_command(c, [] { CmGrid(); });
    w.on_command(1049, [] { CmHome(); });
    w.on_command(1113, [] { CmSetHome(); });
    w.on_command(1099, [] { fit_network_to_window(); });
    w.on_command(kFitOnOpenCommand, [] { fit_network_on_open(); });
    w.on_command(1098, [] { CmGoToBranch(); });
    w.on_command(1084, [] { renumber_branches(); });
    w.on_command(1047, [] { CmResetViewModes(); });
    w.on_command(13124, [] { CmChangeNumber(); });
    w.on_command(13125, [] { CmCenterOnCursor(); });
    w.on_command(13123, [] { CmShowMessages(); });
    for (int c : {13109, 1159}) w.on_command(c, [] { CmDisplayMode(); });
    for (int c : {1065, 1145, 1085}) w.on_command(c, [] { CmShowResultsMenu(); });
    for (int c : {13100, 13101, 13102, 13103, 13104, 13105, 13106, 13107, 13108, 13116, 13117, 13122})
        w.on_command(c, [c] { CmShowResult(c); });
    w.on_command(1039, [] { CmControls(); });
    for (int colour = 0; colour < 4; ++colour)
        for (int place = 1; place <= 5; ++place) {
            const int c = 6000 + 10 * colour + place;
            w.on_command(c, [c] { CmLabel(c); });
        }
    // Zoom, scrolling and text size.
    for (int c : {1042, 1152}) w.on_command(c, [] { CmZoomOut(); });
    for (int c : {1114, 1375}) w.on_command(c, [] { CmZoomIn(); });
    w.on_command(1092, [] { CmPageUp(); });
    w.on_command(1378, [] { CmPageDown(); });
    w.on_command(1094, [] { CmPageLeft(); });
    w.on_command(1093, [] { CmPageRight(); });
    for (int c = 24311; c <= 24314; ++c) w.on_command(c, [c] { step_view(c); });
    for (int c : {1080, 1157}) w.on_command(c, [] { CmTextScale(); });
    install_view_keys();
    w.on_command(1004, [] { CmPrint(); });
    install_print_command();
    w.on_command(1376, [] { CmRotateItem(); });
    w.on_command(1377, [] { CmRotateItemReverse(); });
    w.on_command(1111, [] { ensure_network_visible(); });
    w.on_command(1115, [] { CmDelete(); });
    for (int c : {1089, 1090, 1361, 1362}) w.on_command(c, [c] { element_command(c); });
    context_menu_seams().recalc_command = [](int c) { element_command(c); };
    install_tour_pane(w);
    view_command_seams().show_results_menu = [] {
        if (g_network) plat::track_popup_menu(g_popups.show_results, *g_network, plat::Point{0, 0});
    };
}

}  // namespace

TR537::TR537(plat::Window* frame) : plat::DrawWindow(frame) {
    set_background(0xFFFFFF);
    set_handler([this](plat::Window&, const plat::Event& e) {
        switch (e.kind) {
        case plat::EventKind::Timer:
            EvTimer(e.id);
            return true;
        case plat::EventKind::SetFocus:
            Shell.ViewChanged = true;
            return false;
        case plat::EventKind::ActivateApp:
            Shell.ViewChanged = true;
            tour_pane_app_activated();
            return false;
        case plat::EventKind::Size:
            Shell.ViewChanged = true;
            tour_pane_resized();
            invalidate();
            return false;
        case plat::EventKind::Paint: {
            plat::DC dc(buffer());
            const bool painted = Paint(dc, e.a != 0, e.rect);
            if (!painted && e.answer) *e.answer = 1;
            // A dialog refresh or a mouse move that waited for this paint runs now.
            if (painted) net_paint_ended();
            return true;
        }
        case plat::EventKind::MouseDown:
            if (e.button == 1) net_left_button_down(e.keys, e.pt.x, e.pt.y);
            else if (e.button == 2) editor_seams().right_button(pack_point(static_cast<int16_t>(e.pt.x),
                                                                            static_cast<int16_t>(e.pt.y)));
            return true;
        case plat::EventKind::MouseDouble:
            net_button_double_click();
            return true;
        case plat::EventKind::Char:
            return network_key(e.ch, (e.mods & plat::KEY_CTRL) != 0);
        case plat::EventKind::MouseMove:
            net_mouse_move(e.keys, e.pt.x, e.pt.y);
            return true;
        default:
            return false;
        }
    });
    install_commands(*this);
    NetworkPaintWindow = this;
}

TR537::~TR537() {
    if (g_network == this) g_network = nullptr;
    if (NetworkPaintWindow == this) NetworkPaintWindow = nullptr;
}

bool TR537::Paint(plat::DC& dc, bool erase, const plat::Rect& rect) {
    return paint_network(dc, erase, rect, client_rect());
}

void TR537::SetupWindow() {
    start_timer(kTickTimer, kTickMs);
    start_timer(kMinuteTimer, kMinuteMs);
}

void TR537::EvTimer(int timer_id) {
    if (timer_id == kMinuteTimer) {
        ++Shell.MinuteCounter;
        if (ProgramSettings.backup_interval != 0 && Shell.MinuteCounter >= ProgramSettings.backup_interval)
            auto_backup();
        start_timer(kMinuteTimer, kMinuteMs);
    } else if (timer_id == kTickTimer) {
        ++Shell.TickCounter;
        plat::advance_ticks(1);
        start_timer(kTickTimer, kTickMs);
    }
}

plat::FrameWindow* main_frame() { return g_frame.get(); }
TR537* network_window() { return g_network; }

bool saved_frame_rect(plat::Rect& out) {
    SavedWindowRect r = Shell.WindowRect;
    if (r.bottom == kNotSetInt) return false;
    const plat::Rect desk = plat::desktop_rect();
    if (r.left > desk.right) r = SavedWindowRect{desk.left, desk.top, desk.right, desk.bottom};
    out.left = r.left;
    out.top = r.top;
    out.right = std::max(r.right, r.left + 400);
    out.bottom = std::max(r.bottom, r.top + 300);
    return true;
}

void init_main_window() {
    plat::Rect r{0, 0, 1024, 768};
    const bool saved = saved_frame_rect(r);
    g_frame = std::make_unique<plat::FrameWindow>(kAppTitle, r);
    auto client = std::make_unique<TR537>(g_frame.get());
    g_network = client.get();
    g_frame->set_client(std::move(client));
    g_frame->set_handler(on_frame_event);
    // Drawn at build time; a missing picture leaves the toolkit's own icon and cursor.
    g_frame->set_icon(123);
    set_window_cursor(313);
    fill_popup_menus();
    g_frame->set_menu(plat::Menu::from_resource(kMenuResource));
    g_frame->set_accelerators(kMenuResource);
    g_frame->set_main_window(true);
    build_tool_box(*g_frame);
    g_frame->set_status_indicators(true);
    Shell.FileMenuStale = true;
    if (saved) g_frame->show();
    else g_frame->show_maximized();
    g_network->SetupWindow();
    g_frame->set_text(Shell.EditionWord + " [No Name]");
    open_splash();
}

void destroy_main_window() {
    close_splash_window();
    if (g_frame && !g_frame->is_destroyed()) g_frame->destroy();
    g_network = nullptr;
    g_frame.reset();
}

void invalidate_network_area(bool erase, int which) {
    if (!g_network) return;
    const plat::Rect client = g_network->client_rect();
    if (!tour_pane_shown()) g_network->invalidate_rect(client, erase);
    else g_network->invalidate_rect(which == 2 ? tour_pane_rect(client) : drawing_rect(client), erase);
}

std::string recent_menu_text(int index, const std::string& path) {
    std::string name = upper(plat::path_file_part(path));
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (name.size() > 50) name = name.substr(0, 46) + "...";
    return "&" + std::to_string(index + 1) + "  " + name;
}

void build_file_menu() {
    if (!Shell.FileMenuStale) return;
    Shell.FileMenuStale = false;
    plat::Menu m;
    m.append(1027, "&New\tCtrl-N");
    m.append_separator();
    m.append(1001, "&Open\tCtrl-O");
    m.append_separator();
    m.append(1002, "&Save\tCtrl-S");
    m.append(1028, "Save &As...");
    m.append_separator();
    m.append(1033, "&Close");
    m.append(1034, "Close A&ll");
    m.append_separator();
    m.append(1004, "&Print...\tCtrl-P");
    m.append(1013, "P&references...");
    m.append(1039, "Con&trols...");
    m.append_separator();
    for (int i = 0; i < kRecentFileCount; ++i)
        if (!Shell.RecentFiles[i].empty()) m.append(1117 + i, recent_menu_text(i, Shell.RecentFiles[i]));
    if (!Shell.RecentFiles[0].empty()) m.append_separator();
    m.append(24310, "E&xit\tAlt-F4");
    if (!g_frame) return;
    plat::Menu bar = g_frame->menu();
    bar.replace_popup(0, "&File", m);
    g_frame->redraw_menu_bar();
}

void build_units_menu() {
    plat::Menu m;
    m.append(1161, "&Add New Unit Category");
    m.append_separator();
    const auto names = unit_category_names();
    for (size_t i = 0; i < names.size() && !names[i].empty(); ++i) m.append(1163 + static_cast<int>(i), names[i]);
    if (!g_frame) return;
    plat::Menu bar = g_frame->menu();
    bar.replace_popup(5, "&Units", m);
    g_frame->redraw_menu_bar();
}

void build_help_menu() {
    plat::Menu m;
    m.append(1097, "&FAQ/Tech Notes");
    m.append(1018, "&User's Manual");
    m.append_separator();
    if (plat::file_exists(Shell.InstallationFolder + "DEMO\\PAGE000.TXT")) {
        m.append(1127, "&Getting Started Tour");
        m.append_separator();
    }
    m.append(1017, "&About");
    if (!g_frame) return;
    plat::Menu bar = g_frame->menu();
    bar.replace_popup(7, "&Help", m);
    g_frame->redraw_menu_bar();
}

namespace {
// Two names of one file: equal as the program compares names, or naming the same file on disk (a
// host path upper-cased for the title names the file it named before).
bool names_same_file(const std::string& a, const std::string& b) {
    if (a == b) return true;
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    return std::filesystem::equivalent(plat::to_host_path(a), plat::to_host_path(b), ec);
}
}  // namespace

void add_recent_file(const std::string& file_name) {
    const std::string name = program_path_case(file_name);
    auto& list = Shell.RecentFiles;
    for (auto& entry : list) entry = program_path_case(entry);
    if (names_same_file(list[0], name)) return;
    int found = -1;
    for (int i = 1; i < kRecentFileCount; ++i)
        if (names_same_file(list[i], name)) found = i;
    const int last = found > 0 ? found : kRecentFileCount - 1;
    for (int i = last; i > 0; --i) list[i] = list[i - 1];
    list[0] = name;
    Shell.FileMenuStale = true;
    build_file_menu();
    save_recent_files();
}

void CloseBranchWindow() {
    if (Shell.BranchModified == 1 &&
        plat::message_box(main_frame(), "Changes have been made to this branch.  Should this branch be save before it is closed?",
                          "Question", plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES)
        shell_seams().save_document_as();
    shell_seams().close_branch_view(1);
}

void CmInsertMenu() {
    if (Shell.BusyLevel == 0 && g_network) {
        shell_seams().clear_pending_annotation();
        plat::track_popup_menu(g_popups.insert, *g_network, plat::Point{0, 350});
    }
    invalidate_network_area(true, 1);
}

void CmUnitsMenu(int command) {
    ShellSeams& s = shell_seams();
    if (command == 1161) {
        s.run_data_utility(1, "create", "U");
        const int previous = begin_busy(1);
        s.check_catalogue_marker("U");
        end_busy(previous);
    } else if (command >= 1163) {
        s.unit_conversion_dialog(command - 1163);
    }
    if (g_network) g_network->set_focus();
}

const plat::Menu& fluid_popup_menu() { return g_popups.fluid; }
const plat::Menu& component_popup_menu() { return g_popups.component; }
const plat::Menu& show_results_popup_menu() { return g_popups.show_results; }
const plat::Menu& insert_popup_menu() { return g_popups.insert; }

void CmLogMode() {
    ShellSeams& s = shell_seams();
    char prompt[64];
    std::snprintf(prompt, sizeof prompt, "Enter Log Mode (A-P) (Current=%ld)", static_cast<long>(DiagnosticLog.log_mask));
    const auto letters = s.input_text("Log Mode", prompt, "", 20);
    if (!letters) return;
    const bool pane = s.tour_pane_shown();
    if (pane) s.show_tour_pane(false);
    uint32_t mask = log_mode_from_letters(*letters);
    // Category A alone means no logging.
    if (mask == 1) mask = 0;
    DiagnosticLog.log_mask = mask;
    if (pane) s.show_tour_pane(true);
}

std::string backup_network_path() { return plat::windows_folder() + "\\TEMP\\PVNBAK.NET"; }

bool auto_backup() {
    if (Shell.CalculationRunning || Shell.Painting || ViewState.BlockMode != 0 || Shell.BranchCalculating ||
        Shell.Repainting || Network.ElementCount == 0)
        return false;
    if (!plat::folder_exists(plat::windows_folder()) || Shell.BusyLevel != 0) return false;
    const int previous = begin_busy(1);
    const int branches = Network.ElementCount - Network.TeeCount;   // tees and crosses
    const bool stored = branches > 0;
    const int branch = Network.CurrentElement;
    if (stored) shell_seams().store_branch();
    plat::make_folder(plat::windows_folder() + "\\TEMP");
    shell_seams().save_network_file(backup_network_path(), 0);
    Shell.MinuteCounter = 0;
    if (stored) shell_seams().load_branch(branch);
    end_busy(previous);
    return true;
}

void check_backup() {
    if (!plat::folder_exists(plat::windows_folder())) return;
    const std::string path = backup_network_path();
    if (!plat::file_exists(path)) return;
    const int answer = plat::message_box(main_frame(),
        "A backup file exists from the last time the program was run.  Do you wish to load this file?",
        "Warning", plat::MB_YESNO | plat::MB_ICONEXCLAMATION);
    if (answer != plat::IDYES) return;
    shell_seams().open_network_file(path, 0);
    invalidate_network_area(true, 1);
}
