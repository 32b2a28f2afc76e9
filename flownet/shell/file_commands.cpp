// File New, Open or merge, Save, Save As.
#include "shell/file_commands.h"

#include "calc/branch_change.h"
#include "calc/clearing.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/branch_file.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/network_file.h"
#include "model/params.h"
#include "model/settings.h"
#include "netwin/edit_commands.h"
#include "netwin/hit_tests.h"
#include "netwin/placement.h"
#include "netwin/view_commands.h"
#include "netwin/window_state.h"
#include "shell/branch_commands.h"
#include "shell/busy.h"
#include "shell/command_seams.h"
#include "shell/current_branch.h"
#include "shell/file_dialogs.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"

#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "platform/winui_app.h"
#include "platform/winui_window.h"

#include <cctype>
#include <cstring>

namespace {

bool g_network_written = false;

plat::FrameWindow* frame() { return main_frame(); }

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The name of a path without folder, drive and extension.
std::string bare_name(const std::string& path) {
    std::string name = path;
    const size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    return name;
}

void set_title(const std::string& text) {
    if (plat::FrameWindow* f = frame()) f->set_text(text);
}

void invalidate() { invalidate_network_area(true, 1); }

bool whole_network_question() {
    return plat::message_box(frame(),
                             "Do you wish to save the whole " + Shell.DocumentWord +
                                 "? (Selecting 'NO' will allow you to save just the active branch)",
                             "Question", plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES;
}

// The whole network to DocumentFileName as a user save; the title is set again when asked.
bool write_network(bool retitle) {
    const int old = begin_busy(1);
    Shell.CurrentFilePath = Shell.DocumentFileName;
    const bool ok = save_network_file(0, 1, Shell.DocumentFileName);
    if (ok) g_network_written = true;
    if (retitle) set_title(document_title());
    end_busy(old);
    return ok;
}

// Writes the current branch as a file of its own, with the cache off so that it reaches the disk.
bool write_branch_to_disk(const std::string& path) {
    const int32_t cache = BranchFiles.BranchCacheOn;
    BranchFiles.BranchCacheOn = 0;
    const bool ok = write_branch_file(path);
    BranchFiles.BranchCacheOn = cache;
    return ok;
}

void clear_modified_flags() {
    Shell.BranchModified = 0;
    current_branch_head.modified = 0;
    current_branch_head.text_modified = 0;
}

// The branch alone, without its end values and results; the current branch comes back untouched
// from the scratch copy.
bool save_branch_alone(const std::string& path) {
    const int old = begin_busy(1);
    const std::string scratch = working_file_name(-1);
    const int32_t current = Network.CurrentElement;
    write_branch_file(scratch);
    BRANCH* head = &current_branch_head;
    clear_branch_end_values(head);
    reset_branch_results(head, 3);
    propagate_branch_change(head, 110);
    const bool ok = write_branch_to_disk(path);
    load_branch_working_file(0, 0, 1, scratch, 1, 1);
    Network.CurrentElement = current;
    Shell.CurrentFilePath = path;
    end_busy(old);
    return ok;
}

// Loads the current branch back from the scratch copy after a Save As.
void reload_from_scratch() {
    const std::string path = Shell.CurrentFilePath;
    const int32_t current = Network.CurrentElement;
    load_branch_working_file(0, 0, 1, working_file_name(-1), 1, 1);
    Network.CurrentElement = current;
    Shell.CurrentFilePath = path;
}

// The stored view of a loaded network fitted to the drawing area, so the same world extent shows.
void fit_stored_view() {
    NetworkElement& first = Network.first;
    int32_t& sx = element_word(first, 2);
    int32_t& sy = element_word(first, 3);
    int32_t& sh = element_word(first, 10);
    int32_t& sw = element_word(first, 11);
    ViewStateRecord& v = ViewState;
    if (sx != 0 && sh != 0 && sw != 0 && sy != 0) {
        const int32_t w = v.client_width, h = v.client_height;
        int32_t zx = w * sx / sw;
        int32_t zy = h * sy / sh;
        if (zx > zy && zx > 0) {
            v.origin_x = static_cast<int16_t>(v.origin_x - (w - w * zy / zx) / 2 * 500 / zy);
            zx = zy;
        } else if (zy > zx && zy > 0) {
            v.origin_y = static_cast<int16_t>(v.origin_y - (h - h * zx / zy) / 2 * 500 / zx);
            zy = zx;
        }
        if (zx > 0 && zy > 0) {
            v.zoom_x = zx = bounded_zoom(zx);
            v.zoom_y = zy = bounded_zoom(zy);
            v.item_width = static_cast<int16_t>(zx * 50 / 500);
            v.item_height = static_cast<int16_t>(zy * 45 / 500);
            v.snap_x = static_cast<int16_t>(zx * 9 / 500);
            v.snap_y = static_cast<int16_t>(zy * 8 / 500);
        }
    }
    sx = sy = sh = sw = 0;
}

}  // namespace

void after_network_opened() {
    BranchFiles.NetworkModified = 0;
    set_highlighted_branch(0);
    // The stored view is taken over, and then the network is fitted whole into the drawing area
    // (See All), so that it never opens drawn small in a corner of a larger window or cut off
    // by a smaller one.
    fit_stored_view();
    if (Network.ElementCount > 0) {
        // See All once the window has settled (its size and the Getting Started pane).
        if (TR537* w = network_window()) w->post_command(kFitOnOpenCommand);
        else fit_network_on_open();
    }
    const std::string title = document_title();
    set_title(title);
    for (int32_t k = 1; k <= Network.ElementCount; ++k)
        if (working_file_exists(k)) {
            if (k != Network.CurrentElement) {
                const int32_t n = k;
                Network.CurrentElement = 0;
                load_branch_working_file(1, 0, 1, working_file_name(n), 0, 1);
                Network.CurrentElement = n;
            }
            break;
        }
    set_title(title);
}

// Whether the file reads as a network; when not, the reader's message says why.
static bool readable_network_file(const std::string& path) {
    auto bytes = plat::read_whole_file(path);
    if (!bytes) {
        plat::message_box(frame(), "Unable to open file '" + path + "'.", "Error", plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    NetworkFileLayout layout;
    if (!parse_network_file(*bytes, layout)) {
        plat::message_box(frame(), "The file '" + path + "' is damaged and cannot be read.", "Error",
                          plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    return true;
}

// Whether the file reads as a branch file, to its end; when not, a message says why (a network
// file picked by mistake is named as one). Nothing of the branch in memory, its description or
// its solution settings is touched.
static bool readable_branch_file(const std::string& path) {
    auto bytes = plat::read_whole_file(path);
    if (!bytes) {
        plat::message_box(frame(), "Unable to open file '" + path + "'.", "Error", plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    const BranchDescriptionTexts texts = BranchDescription;
    const SolutionSettingsRecord settings = SolutionSettings;
    BRANCH head;
    plat::ByteReader in(*bytes);
    uint32_t version = 0;
    const bool ok = in.u32(version) && read_branch_file(in, static_cast<int16_t>(version & 0xFFFF), &head, 1);
    release_branch_records(&head);
    BranchDescription = texts;
    SolutionSettings = settings;
    if (ok) return true;
    NetworkFileLayout layout;
    if (parse_network_file(*bytes, layout))
        plat::message_box(frame(),
                          "The file '" + path + "' is a " + Shell.DocumentWord + " file, not a branch file.  To open it, "
                              "first click an empty place of the drawing so that no branch is highlighted, then "
                              "select File and Open.",
                          "Error", plat::MB_OK | plat::MB_ICONSTOP);
    else
        plat::message_box(frame(), "The file '" + path + "' is not a branch file or is damaged, and cannot be read.",
                          "Error", plat::MB_OK | plat::MB_ICONSTOP);
    return false;
}

const std::string& pending_merge_file() { return EditCommands.MergeFile; }

bool save_before_discard() {
    if (!BranchFiles.NetworkModified && Shell.BranchModified != 1) return true;
    const int answer = plat::message_box(frame(),
                                         "Save this " + Shell.DocumentWord +
                                             " before closing it? (Cancel to keep it open)",
                                         "Question", plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
    if (answer == plat::IDCANCEL) return false;
    if (answer != plat::IDYES) return true;
    g_network_written = false;
    CmFileSave();
    return g_network_written;
}

void CmFileNew(int new_branch_mode) {
    if (new_branch_mode == 0 && Shell.BusyLevel > 1) return;
    command_seams().tour_event(24);
    if (new_branch_mode == 0 && network_has_elements()) {
        const int old = begin_busy(0);
        const int answer = plat::message_box(frame(), "Close current " + Shell.DocumentWord + "?", "Question",
                                             plat::MB_YESNO | plat::MB_ICONQUESTION);
        end_busy(old);
        if (answer != plat::IDYES) return;
        command_seams().tour_event(25);
        if (!save_before_discard()) return;
        CmResetBranch();
    }
    int32_t n = 1;
    const bool has_component = current_branch_head.next && current_branch_head.next != &current_branch_head &&
                               current_branch_head.next->kind != 10;
    bool has_branches = false;
    for (const NetworkElement* e = &Network.first; Network.ElementCount > 0;) {
        if (e->kind < 3) has_branches = true;
        e = e->next;
        if (!e || e == &Network.first) break;
    }
    if (has_component || has_branches || new_branch_mode == 1) {
        const bool down = new_branch_mode == 1;
        for (int32_t k = down ? 9999 : 1; down ? k >= 1 : k <= 9999; k += down ? -1 : 1)
            // The current branch's own number is never free, even before its first write.
            if (!working_file_exists(k) && !element_number_exists(k) && k != Network.CurrentElement) {
                n = k;
                break;
            }
        ++EditorState.DocumentCount;
    }
    // The old current branch keeps its working file before another becomes current.
    const int32_t old = Network.CurrentElement;
    if (old > 0 && old != n && (has_component || network_has_elements())) {
        store_branch(old);
        if (!network_has_elements()) ++CommandState.LoneBranchCount;
    }
    CommandState.FluidCommand = 0;
    CommandState.FluidStateSelection = -127;
    CommandState.HeadReference = -127.0;
    close_branch_view(1);
    Network.CurrentElement = n;
    CommandState.ComponentCount = 0;
    // The dialogs' record is the head itself: its components are released before it is cleared.
    BRANCH* head = &current_branch_head;
    release_branch_records(head);
    clear_branch_record(head);
    head->next = head->previous = head;
    set_param(head, 12, 0.0);
    set_param(head, 37, 0.0);
    set_param(head, 46, 0.0);
    head->kind = 10;
    reset_branch_description();
    SolutionSettings.size_divisions = 20;
    SolutionSettings.elevation_divisions = 10;
    SolutionSettings.solution_tolerance = 0.0001f;
    SolutionSettings.max_iterations = 80.0f;
    write_branch_file(working_file_name(n));
}

void load_or_merge_file(int selector) {
    if (Shell.BusyLevel > 1) return;
    const int outer = begin_busy(0);
    if (highlighted_branch() == 0) {
        bool merge = false;
        // The open network goes only once the chosen file is known to be a network that can be
        // read: a cancelled choice or a damaged file leaves it as it was.
        bool discard = false;
        if (network_has_elements()) {
            const std::string& w = Shell.DocumentWord;
            const int answer = plat::message_box(
                frame(), "Do you want to combine a new " + w + " with the current " + w + " (i.e., merge the two " + w + "s)?",
                "Question", plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_DEFBUTTON2);
            if (answer == plat::IDYES) {
                merge = true;
            } else {
                if (!save_before_discard()) {
                    end_busy(outer);
                    return;
                }
                discard = true;
            }
        }
        std::string path;
        if (selector == 0) {
            auto chosen = run_file_dialog(FileDialogId::OpenNetwork, frame());
            if (chosen) path = *chosen;
        } else if (selector >= 1 && selector <= kRecentFileCount) {
            path = Shell.RecentFiles[selector - 1];
        }
        if (path.empty()) {
            end_busy(outer);
            return;
        }
        const int old = begin_busy(1);
        const size_t dot = path.rfind('.');
        const std::string ext = dot == std::string::npos ? std::string() : path.substr(dot);
        if (ext.find(".bch") != std::string::npos || ext.find(".BCH") != std::string::npos) {
            plat::message_box(frame(),
                              "Branch files must be loaded by first adding a branch icon to the workspace, highlighting "
                              "the branch icon, and then selecting File and Open and picking the desired branch.",
                              "Error", plat::MB_OK | plat::MB_ICONSTOP);
            end_busy(old);
            end_busy(outer);
            return;
        }
        if (merge) {
            ViewState.BlockMode = 9;
            MergeRect& r = Network.MergeRectangle;
            r.min_x = r.min_y = 32000;
            r.max_x = r.max_y = -32000;
            open_network_file(0, 1, path, 1, nullptr, nullptr, nullptr, nullptr, 0, 0);
            if (r.min_x > r.max_x || r.min_y > r.max_y) {
                // Nothing to place: the file could not be read (the reader said why) or holds
                // no elements. The network stays as it was.
                ViewState.BlockMode = 0;
                end_busy(old);
                end_busy(outer);
                return;
            }
            r.min_x = static_cast<int16_t>(r.min_x + ViewState.item_width / 4);
            r.min_y = static_cast<int16_t>(r.min_y + ViewState.item_height / 4);
            int32_t a = pack_point(r.min_x, r.min_y), b = pack_point(r.max_x, r.max_y);
            snap_to_grid(a, 1);
            snap_to_grid(b, 1);
            EditorState.BlockCorner1 = a;
            EditorState.BlockCorner2 = b;
            // The yellow box that follows the mouse until the click that places the file.
            NetWindow.AnchorPoint = a;
            NetWindow.CursorPoint = b;
            NetWindow.PreviousCursorPoint = 0;
            EditCommands.MergeFile = path;
            set_window_cursor(324);
            end_busy(old);
            end_busy(outer);
            return;
        }
        if (discard) {
            if (!readable_network_file(path)) {
                end_busy(old);
                end_busy(outer);
                return;
            }
            reset_view(1);
            clear_branch_record(&current_branch_head);
            current_branch_head.kind = 10;
            plat::pump_waiting_messages();
        }
        remove_branch_file(working_file_name(-2), 0);
        if (open_network_file(0, 1, path, 0, nullptr, nullptr, nullptr, nullptr, 0, 0) == 1) {
            // Only a network that was read takes the chosen name.
            Shell.DocumentFileName = path;
            after_network_opened();
        }
        set_highlighted_branch(0);
        end_busy(old);
        invalidate();
        plat::pump_waiting_messages();
        end_busy(outer);
        return;
    }

    // A branch file into the highlighted branch.
    const NetworkElement* e = find_element_by_number(highlighted_branch());
    if (e && e->kind >= 3 && e->kind <= 7) {
        command_seams().node_data_message(7);
        end_busy(outer);
        return;
    }
    command_seams().tour_event(53);
    auto chosen = run_file_dialog(FileDialogId::OpenBranch, frame());
    // A file that is not a branch file (a network picked by mistake) changes nothing.
    if (!chosen || !readable_branch_file(*chosen)) {
        end_busy(outer);
        return;
    }
    command_seams().tour_event(54);
    const int old = begin_busy(1);
    load_branch_working_file(1, 0, 2, *chosen, 1, 1);
    const int code = current_branch_head.fluid_type;
    if (get_param(&current_branch_head, 114) != -127.0 && e && BranchFiles.FluidStateBranch != e->number) {
        // The end that carries the state: outlet for code 2, the inlet otherwise, reversed for a
        // branch drawn against its flow.
        int end = code == 2 ? 2 : 1;
        if (e->reversed == 1) end = 3 - end;
        command_seams().place_fluid_node(e->number, end);
    }
    write_branch_file(working_file_name(Network.CurrentElement));
    apply_branch_change(&current_branch_head, 110);
    calculate_current_branch();
    end_busy(old);
    invalidate();
    end_busy(outer);
}

bool CmFileSave() {
    if (Shell.BusyLevel > 1) return false;
    const int outer = begin_busy(0);
    const int32_t cache = BranchFiles.BranchCacheOn;
    const int32_t current = Network.CurrentElement;
    if (command_seams().node_data_message(8)) {
        end_busy(outer);
        return false;
    }
    bool ok = false;
    const bool network = network_has_elements();
    const bool highlighted = highlighted_branch() != 0;
    if (network) store_branch(current);
    const char* name_text = get_param_text(&current_branch_head, 109);
    if (network && !highlighted && !Shell.DocumentFileName.empty()) {
        ok = write_network(true);
    } else if ((!network || highlighted) && name_text && *name_text) {
        // A name read from a file names the branch file, never its folder.
        std::string file = upper(name_text);
        const size_t cut = file.find_last_of("\\/:");
        if (cut != std::string::npos) file = file.substr(cut + 1);
        if (file.find(".BCH") == std::string::npos) file += ".BCH";
        Shell.CurrentFilePath = file;
        if (highlighted) {
            if (network && !Shell.DocumentFileName.empty() && whole_network_question()) {
                ok = write_network(false);
            } else {
                ok = save_branch_alone(file);
            }
        } else {
            const int old = begin_busy(1);
            ok = write_branch_to_disk(file);
            end_busy(old);
        }
        BranchFiles.BranchCacheOn = cache;
        // The flags say "saved" only when the file was written.
        if (ok) clear_modified_flags();
    } else if (network && highlighted && !Shell.DocumentFileName.empty()) {
        ok = write_network(true);
    } else {
        end_busy(outer);
        return CmFileSaveAs();
    }
    load_branch(current);
    end_busy(outer);
    return ok;
}

bool CmFileSaveAs() {
    if (Shell.BusyLevel > 1) return false;
    const int outer = begin_busy(0);
    command_seams().tour_event(49);
    const int32_t cache = BranchFiles.BranchCacheOn;
    const int32_t current = Network.CurrentElement;
    const bool network = network_has_elements();
    const bool highlighted = highlighted_branch() != 0;
    if (network) store_branch(current);
    bool network_save = false;
    if (network && !highlighted) {
        network_save = true;
    } else if (network && highlighted && whole_network_question()) {
        command_seams().tour_event(51);
        network_save = true;
    }
    bool ok = false;
    if (network_save) {
        write_branch_file(working_file_name(-1));
        auto chosen = run_file_dialog(FileDialogId::SaveNetwork, frame(), "");
        if (chosen) {
            const std::string old_name = Shell.DocumentFileName, old_path = Shell.CurrentFilePath;
            Shell.DocumentFileName = *chosen;
            Shell.CurrentFilePath = *chosen;
            const int old = begin_busy(1);
            ok = save_network_file(0, 1, *chosen);
            end_busy(old);
            if (ok) {
                g_network_written = true;
            } else {
                // A network that was not written keeps the name it had.
                Shell.DocumentFileName = old_name;
                Shell.CurrentFilePath = old_path;
            }
            set_title(document_title());
        }
        reload_from_scratch();
        invalidate();
        end_busy(outer);
        return ok;
    }
    if (command_seams().node_data_message(8)) {
        invalidate();
        end_busy(outer);
        return false;
    }
    command_seams().tour_event(50);
    auto chosen = run_file_dialog(FileDialogId::SaveBranch, frame(), "");
    if (chosen) {
        command_seams().tour_event(52);
        Shell.CurrentFilePath = *chosen;
        const std::string name = bare_name(*chosen);
        set_param_text(&current_branch_head, 109, name.c_str());
        current_branch_head.status[109] = 2;
        if (!highlighted) {
            const int old = begin_busy(1);
            ok = write_branch_to_disk(*chosen);
            end_busy(old);
        } else {
            ok = save_branch_alone(*chosen);
        }
        if (ok) clear_modified_flags();
    }
    BranchFiles.BranchCacheOn = cache;
    invalidate();
    end_busy(outer);
    return ok;
}
