// The current branch as the shell keeps it: after-load work, switching, fluid links, the empty
// workspace and the drawing tools.
#include "shell/current_branch.h"

#include "calc/branch_change.h"
#include "calc/branch_solver.h"
#include "calc/calc_fields.h"
#include "calc/clearing.h"
#include "fluids/fluid_props.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/branch_file.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/file_state.h"
#include "model/params.h"
#include "model/settings.h"
#include "netwin/branch_list.h"
#include "netwin/hit_tests.h"
#include "netwin/placement.h"
#include "netwin/window_state.h"
#include "shell/busy.h"
#include "shell/command_seams.h"
#include "shell/main_window.h"
#include "shell/report_seams.h"
#include "shell/shell_state.h"
#include "solver/branch_predicates.h"
#include "solver/can_solve.h"
#include "solver/connectivity.h"

#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "platform/winui_window.h"

#include <algorithm>
#include <cstring>

CommandStateRecord CommandState;
void reset_command_state() { CommandState = CommandStateRecord{}; }

namespace {

void set_frame_title(const std::string& title) {
    if (plat::FrameWindow* frame = main_frame()) frame->set_text(title);
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The name of a path without folder and extension.
std::string bare_name(const std::string& path) {
    std::string name = plat::path_file_part(path);
    const size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    return name;
}

}  // namespace

int32_t highlighted_branch() { return NetWindow.SelectedElement; }
void set_highlighted_branch(int32_t n) { NetWindow.SelectedElement = n; }
bool network_has_elements() { return Network.ElementCount > 0; }

void check_flow_assumption() {
    BRANCH* head = &current_branch_head;
    const int code = head->fluid_type;
    if (code != 1 && code != 2) return;
    const double t_in = get_param(head, 0), t_out = get_param(head, 25);
    if (t_in == -127.0 || t_out == -127.0) return;
    const bool equal = t_in == t_out;
    int& assumption = ProgramSettings.gas_method;
    if ((equal && assumption == 1) || (!equal && assumption == 0)) {
        plat::message_box(main_frame(),
                          "The currently set flow assumption does not match the branch that is being loaded.  "
                          "The current flow assumption is being changed.",
                          "Warning", plat::MB_OK | plat::MB_ICONINFORMATION);
        propagate_branch_change(head, 113);
        assumption = equal ? 0 : 1;
    }
}

void after_branch_file_loaded(int show, int name_source, const std::string& path, int recalculate, int title,
                              int version) {
    const int old = begin_busy(200);
    BRANCH* head = &current_branch_head;
    // The calculations' own loads of working files (show 0) leave the document's path alone.
    if (show == 1) Shell.CurrentFilePath = path;
    CurrentFluid.family_parameter = -127.0;
    if (version < 4) check_flow_assumption();
    if (recalculate == 1) solve_branch(NetworkPaintWindow, head, 0, 0);
    Shell.BranchModified = 0;
    if (name_source != 1) {
        // Only the file-name part of the path names the branch.
        const std::string name = bare_name(path);
        set_param_text(head, 109, name.c_str());
        head->status[109] = 2;
    }
    if (show == 1 && title == 1) {
        std::string text;
        if (!Shell.DocumentFileName.empty()) text = document_title();
        else if (network_has_elements()) text = Shell.EditionWord + " [No Name]";
        else {
            const char* name = get_param_text(head, 109);
            text = Shell.EditionWord + " [Branch - " + (name && *name ? std::string(name) : "No Name") + "]";
        }
        set_frame_title(text);
    }
    int count = 0;
    for (const BRANCH* r = head->next; r && r != head && r->kind != 10 && count < 1000000; r = r->next) ++count;
    CommandState.ComponentCount = count;
    const std::string fluid = upper(get_ext_file_name_part(head, 1) ? get_ext_file_name_part(head, 1) : "");
    const int code = head->fluid_type;
    if (const int command = fluid_command_of_current_branch()) {
        CommandState.FluidCommand = command;
        if (code != 0 && code != 3) CommandState.FluidStateSelection = code;
    }
    if (fluid.find(".FAM") != std::string::npos) {
        CurrentFluid.family_parameter = get_param(head, 54);
        set_param(head, 54, -127.0);
    }
    end_busy(old);
}

int fluid_command_of_current_branch() {
    BRANCH* head = &current_branch_head;
    const char* part = get_ext_file_name_part(head, 1);
    const std::string fluid = upper(part ? part : "");
    const int code = head->fluid_type;
    if (fluid.empty() || code == -127) return 0;
    if (fluid == "WATER") return 8001;
    if (fluid == "CLIQUID") return 2801;
    if (code == 3) return 2800;
    if (fluid == "CUSTOMGAS") return 2803;
    return 2802;
}

void switch_current_branch(int32_t branch, int title) {
    if (branch <= 0 || branch == Network.CurrentElement) return;
    if (Shell.BranchModified) BranchFiles.NetworkModified = 1;
    if (Network.CurrentElement != 0) write_branch_file(working_file_name(Network.CurrentElement));
    Network.CurrentElement = branch;
    load_branch_working_file(1, 0, 1, working_file_name(branch), 0, title);
}

void apply_fluid_to_branches(double key, double value, double source) {
    if (key < 0) return;
    const std::string scratch = working_file_name(-1);
    write_branch_file(scratch);
    const int32_t current = Network.CurrentElement;
    const int32_t from = source > 0 ? static_cast<int32_t>(source) : 0;
    // The source's head as its working file holds it.
    BRANCH kept;
    init_record(&kept, 1);
    clear_branch_record(&kept);
    std::string fluid_file;
    const bool have_source = from > 0 && working_file_exists(from);
    if (have_source) {
        Network.CurrentElement = 0;
        load_branch(from);
        static_cast<BRANCH_DATA&>(kept) = current_branch_head;
        kept.next = kept.previous = nullptr;
        const char* part = get_ext_file_name_part(&current_branch_head, 1);
        fluid_file = part ? part : "";
    }
    // Every working file is met: an opened network counts no creations for the branches it
    // brought, so its element count stands for them.
    const int files = std::max<int>(EditorState.DocumentCount, Network.ElementCount);
    int met = 0;
    for (int32_t j = 1; j < 10000 && met < files; ++j) {
        if (j == from) {
            ++met;
            continue;
        }
        if (!working_file_exists(j)) continue;
        ++met;
        Network.CurrentElement = 0;
        load_branch(j);
        Network.CurrentElement = j;
        BRANCH* head = &current_branch_head;
        if (fluid_link_key(head) != key) continue;
        fluid_link_value(head) = value;
        fluid_link_source(head) = source;
        if (source <= 0) {
            clear_branch_end_values(head);
        } else if (have_source) {
            if (kept.fluid_type == 3) {
                head->fluid_type = 3;
                for (int id : {49, 50, 51, 97, 98, 99, 102}) copy_param_from(head, &kept, id);
            }
            set_ext_file_name_part(head, 1, fluid_file.c_str());
            propagate_branch_change(head, 110);
            // Once as a plain recalculation, once as after a fluid change.
            head->fluid_changed = 0;
            recalculate_branch(head, 0);
            head->fluid_changed = 1;
            recalculate_branch(head, 0);
        }
        write_branch_file(working_file_name(j));
    }
    Network.CurrentElement = current;
    load_branch_working_file(0, 0, 1, scratch, 0, 0);
}

void reset_view(int repaint) {
    ViewStateRecord& v = ViewState;
    v.origin_x = v.origin_y = 0;
    v.zoom_x = v.zoom_y = 500;
    v.text_scale_x = 500;
    v.item_width = 50;
    v.item_height = 45;
    v.snap_x = 9;
    v.snap_y = 8;
    v.home_origin_x = v.home_origin_y = 0;
    v.home_zoom_x = v.home_zoom_y = 500;
    v.home_text_scale_x = v.home_text_scale_y = 500;
    NetWindow.SelectedElement = 0;
    NetWindow.PreviousSelection = 0;
    const int old = begin_busy(1);
    reset_network();
    remove_branch_file(working_file_name(-2), 0);
    EditorState.DocumentCount = 1;
    Network.CurrentElement = 1;
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    current_branch_head.kind = 10;
    current_branch_head.next = current_branch_head.previous = &current_branch_head;
    clear_branch_record(&BranchSizeSource);
    reset_solution_state(0, 7);
    // No branch of an empty workspace defines its fluid: the branch that did belonged to the
    // network just closed.
    BranchFiles.FluidStateBranch = 0;
    BranchFiles.NetworkModified = 0;
    Shell.DocumentFileName.clear();
    if (repaint == 1) {
        set_frame_title(Shell.EditionWord + " [No Name]");
        invalidate_network_area(true, 1);
    }
    Shell.CreatedVersionText = "  Created Version: " + Shell.VersionText;
    end_busy(old);
}

void fit_to_drawing_aspect(int32_t& a, int32_t& b, int32_t& width, int32_t& height) {
    const plat::Rect area = NetworkPaintWindow ? NetworkPaintWindow->client_rect() : plat::Rect{0, 0, 640, 480};
    const int32_t aw = area.right - area.left, ah = area.bottom - area.top;
    if (aw <= 0 || ah <= 0 || width <= 0 || height <= 0) return;
    const float R = static_cast<float>(aw) / static_cast<float>(ah);
    const float r = static_cast<float>(width) / static_cast<float>(height);
    if (r < R) {
        const int32_t h = static_cast<int32_t>(static_cast<float>(width) / R);
        a += (height - h) / 2;
        height = h;
    } else {
        const int32_t w = static_cast<int32_t>(static_cast<float>(height) * R);
        b += (width - w) / 2;
        width = w;
    }
}

namespace {
int g_cursor = 312;

struct ToolRow {
    int command, mode, event1, event2;
};
// Menu command, tool-box command, the mode, the Getting Started events (0 none).
constexpr ToolRow kTools[] = {
    {1051, 1, 2, 32}, {1052, 2, 2, 33}, {1053, 3, 26, 31}, {1054, 4, 27, 31}, {1055, 5, 28, 31},
    {1056, 6, 29, 31}, {1057, 7, 30, 31}, {1059, 9, 15, 0},  {1060, 10, 15, 0}, {1058, 8, 0, 0},
    {1061, 11, 0, 0},
};
}  // namespace

int tool_cursor() { return ViewState.BlockMode == 9 ? 324 : g_cursor; }

namespace {
void show_tool_cursor(int cursor) {
    g_cursor = cursor;
    set_window_cursor(cursor);
}
}  // namespace

bool select_tool(int command) {
    const int base = command >= 1130 && command <= 1141 ? command - 80 : command;
    if (base == 1050) {
        if (Shell.BusyLevel <= 1) show_tool_cursor(312);
        return true;
    }
    for (const ToolRow& t : kTools) {
        if (t.command != base) continue;
        if (Shell.BusyLevel > 1) return true;
        auto& seams = command_seams();
        if (t.event1) seams.tour_event(t.event1);
        if (t.event2) seams.tour_event(t.event2);
        if (t.mode == 11) {
            show_tool_cursor(323);
            // The line tool leaves a selected block in place; only the pending tool ends.
            NetMode = 11;
            return true;
        }
        if (t.mode != 8) show_tool_cursor(312);
        if (ViewState.BlockMode != 0 || NetMode != 0) {
            ViewState.BlockMode = 0;
            invalidate_network_area(true, 1);
        }
        NetMode = t.mode;
        return true;
    }
    return false;
}

void install_current_branch_services() {
    file_seams().after_working_file_loaded = after_branch_file_loaded;
    netwin_seams().switch_current_branch = [](int32_t element, int) { switch_current_branch(element, 1); };
    report_seams().set_last_fluid_command = [](int command) { CommandState.FluidCommand = command; };
    report_seams().remember_fluid_state = [](int code) { CommandState.RememberedFluidState = code; };
}
