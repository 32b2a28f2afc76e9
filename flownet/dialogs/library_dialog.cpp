// The component library dialog.
#include "dialogs/library_dialog.h"

#include "dialogs/catalogue_seams.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/input_dialog.h"
#include "dialogs/list_dialog_events.h"
#include "fluids/catalogue_markers.h"
#include "fluids/library.h"
#include "fluids/picture_file.h"
#include "model/seams.h"

#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "platform/winui_dialog.h"

#include <array>
#include <utility>

// Lets the user pick a component in two nested modal steps and applies the choice to the branch.
// One class serves both: mode 0 lists categories, and its close check opens a mode 1 dialog with
// the components of the selected category. The two share file-level pointers to their lists, set
// on construction and cleared on destruction. ComponentListRows maps a row of the component list
// to its catalogue entry and must be rebuilt with the list. Creating or editing a component
// remembers the selected names, runs the data utility and then refills the lists from the
// catalogue.
std::vector<int> ComponentListRows;

namespace {

constexpr int kCategoryList = 102;
constexpr int kComponentList = 101;
constexpr int kPictureArea = 13115;
// A position in the category list, counted from 0, so the catalogue's category order matters.
// CanClose applies kCustomComponentId for it without opening a component list.
constexpr int kUserSpecifiedCategory = 9;
constexpr int kCustomComponentId = 40;

// These pointers do not own anything; they are null when no dialog of the matching mode exists.
// One dialog per mode can be tracked at a time.
plat::Control* g_category_list = nullptr;
plat::Control* g_component_list = nullptr;
plat::Dialog* g_component_dialog = nullptr;
// True while the nested component dialog runs. It stops the category dialog from opening a second
// one and tells the remember and refresh steps which lists are in use.
bool g_component_list_open = false;
bool g_painting = false;
std::string g_category_name;    // remembered before the data utility runs
std::string g_component_name;

std::string selected(const plat::Control* list, size_t max_chars) {
    if (!list || list->selection() < 0) return "";
    std::string text = list->item_text(list->selection());
    if (text.size() > max_chars) text.resize(max_chars);
    return text;
}

// The catalogue entry at the selected position of the component list, or -1.
int selected_entry() {
    if (!g_component_list) return -1;
    const int sel = g_component_list->selection();
    // The bounds test covers a selection that ComponentListRows has no row for, such as after the
    // rows were cleared.
    if (sel < 0 || sel >= static_cast<int>(ComponentListRows.size())) return -1;
    return ComponentListRows[static_cast<size_t>(sel)];
}

void fill_categories(plat::Control& list) {
    list.clear_items();
    for (const auto& c : ComponentCatalogue.categories) list.add_item(c.name);
}

// The components of a category, by the rule of the component list.
void fill_components(plat::Control& list, int category) {
    list.clear_items();
    ComponentListRows.clear();
    // The list and its rows are already empty here, so a missing category shows nothing rather
    // than the previous components.
    if (category < 0 || category >= static_cast<int>(ComponentCatalogue.categories.size())) return;
    // The expected number of rows, which lets the scan stop early. With 4 entries of which one is
    // a hidden conduit, it drops to 3 and the loop ends after the third row.
    int to_show = ComponentCatalogue.categories[static_cast<size_t>(category)].entry_count;
    const bool has_component = catalogue_seams().branch_has_component();
    // The capacity limits the catalogue index that is scanned, not the number of rows added.
    for (int e = 0; static_cast<int>(ComponentListRows.size()) < to_show && e < kComponentListCapacity &&
                    e < static_cast<int>(ComponentCatalogue.entries.size());
         ++e) {
        const auto& entry = ComponentCatalogue.entries[static_cast<size_t>(e)];
        if (entry.category != category) continue;
        const int id = entry.component_id;
        std::string text;
        if (id >= 41 && id <= 44) {
            // Conduits only make a branch of their own.
            if (has_component) {
                // Without this the row count could never reach the target, and the scan would run
                // on to its other limits.
                --to_show;
                continue;
            }
            text = component_list_text(id);
        } else if (id >= kLibraryConstant && id <= kLibrarySize) {
            std::string cls, name;
            int version = 0;
            read_library_header(id, entry.file_name, cls, name, version);
            // A library component is shown by the name in its file header, or by its file name
            // when the header gives none.
            text = name.empty() ? entry.file_name : name;
        } else {
            text = component_list_text(id);
        }
        list.add_item(text);
        // Pushed together with add_item so that row n of the list is ComponentListRows[n]. The
        // list must keep insertion order; sorting it would make a row select the wrong component.
        ComponentListRows.push_back(e);
    }
    if (list.item_count() > 0) list.set_selection(0);
}

void select_last_named(plat::Control& list, const std::string& name) {
    // The last match wins, so in "A", "B", "A" the name "A" selects row 2. A name no longer
    // present falls back to row 0.
    int found = 0;
    for (int i = 0; i < list.item_count(); ++i)
        if (list.item_text(i) == name) found = i;
    if (list.item_count() > 0) list.set_selection(found);
}

void remember_selection() {
    g_category_name = selected(g_category_list, 40);
    // Outside the component list the earlier component name is kept, not cleared.
    if (g_component_list_open) g_component_name = selected(g_component_list, 40);
}

void repaint_after_close() {
    dialog_seams().invalidate_network_area(0, 2);
}

// The editor path of a library file by its extension; "" for an extension without one.
std::string library_file_path(const std::string& file_name) {
    // The name must contain a dot, since substr throws when rfind finds none. CmEditComponent
    // turns away names without a dot before calling this.
    const size_t dot = file_name.rfind('.');
    const std::string ext = file_name.substr(dot);
    static const std::array<std::pair<const char*, const char*>, 5> kFolders = {{
        {"LIB", "LIBRARY"}, {"LSD", "SLIBRARY"}, {"LPD", "PLIBRARY"}, {"LFD", "FLIBRARY"}, {"PMP", "PUMPS"}}};
    for (const auto& [extension, folder] : kFolders) {
        std::string lower = extension;
        for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
        // Matches an extension in all capitals or all small letters: "X.PMP" and "X.pmp" both lead
        // to the PUMPS folder, while "X.Pmp" gives an empty path.
        if (ext == std::string(".") + extension || ext == "." + lower)
            return plat::install_folder() + folder + "\\" + file_name;
    }
    return "";
}

}  // namespace

std::string component_list_text(int id) {
    if (id >= 37 && id <= 39) {
        const CatalogueSeams& s = catalogue_seams();
        // Position 2 or higher is an exit. So is a component chosen with ComponentEditMode 0 when
        // the branch already has one; with mode 0 and an empty branch at position 1 the text
        // starts with "Entrance, ".
        const bool exit = (DialogState.ComponentEditMode == 0 && s.branch_has_component()) ||
                          s.current_component_position() > 1;
        return std::string(exit ? "Exit, " : "Entrance, ") + component_type_name(id);
    }
    return component_type_name(id);
}

LibDialog::LibDialog(plat::Window* parent, int mode, int resource)
    : mode_(mode), dialog_(std::make_unique<plat::Dialog>(resource, parent)) {
    if (mode_ == 0) {
        g_category_list = &dialog_->control(kCategoryList);
        dialog_->set_text("Component Categories");
    } else {
        // The title is the category chosen in the mode 0 dialog, which must still exist; without
        // its list the title is empty.
        dialog_->set_text(selected(g_category_list, 40));
        g_component_list = &dialog_->control(kComponentList);
        g_component_dialog = dialog_.get();
    }
}

// Clearing the pointers keeps refresh_component_list and the selection helpers from reaching
// controls of a destroyed dialog.
LibDialog::~LibDialog() {
    if (mode_ == 0) {
        g_category_list = nullptr;
    } else {
        g_component_list = nullptr;
        g_component_dialog = nullptr;
    }
}

int LibDialog::Execute() {
    ListDialogEvents events;
    events.setup = [this] { SetupWindow(); };
    events.can_close = [this] { return CanClose(); };
    events.first_list = kCategoryList;
    events.second_list = kComponentList;
    // Paint returns at once in mode 0, so both modes can share this callback.
    events.selection_changed = [this] { Paint(); };
    events.button = [this](int id) {
        switch (id) {
        case 13114:
            // The edit button is consumed in both modes but acts in mode 1, where a component list
            // exists.
            if (mode_ == 1) CmEditComponent();
            return true;
        case 7026: CmAddNewComponent(); return true;
        case 7033: CmCreateComponent("C"); return true;
        case 7034: CmCreateComponent("S"); return true;
        case 7035: CmCreateComponent("T"); return true;
        case 7036: CmCreateComponent("W"); return true;
        case 7037: CmCreateComponent("D"); return true;
        }
        return false;
    };
    dialog_->set_handler([events](plat::Window& w, const plat::Event& e) { return handle_list_dialog_event(w, e, events); });
    return dialog_->run_modal();
}

void LibDialog::SetupWindow() {
    scale_to_network_window(*dialog_);
    if (mode_ == 0) {
        fill_categories(dialog_->control(kCategoryList));
        if (dialog_->control(kCategoryList).item_count() > 0) dialog_->control(kCategoryList).set_selection(0);
        return;
    }
    fill_components(dialog_->control(kComponentList), g_category_list ? g_category_list->selection() : -1);
    // Called directly because a list box sends no change notice for a selection set by the
    // program.
    Paint();
}

bool LibDialog::CanClose() {
    CatalogueSeams& s = catalogue_seams();
    if (mode_ == 0) {
        // A close check that arrives while the component dialog is running passes here instead of
        // starting another one.
        if (g_component_list_open) return true;
        const int category = g_category_list ? g_category_list->selection() : -1;
        if (category < 0) return false;
        if (category == kUserSpecifiedCategory) {
            dialog_seams().tour_event(7);
            const bool applied = s.apply_component_selection(*dialog_, kCustomComponentId);
            // The branch is stored and loaded again even when the component was refused; just the
            // repaint depends on the result.
            s.store_branch();
            if (!applied) s.repaint_network();
            s.load_branch();
            return applied;
        }
        dialog_seams().tour_event(6);
        g_component_list_open = true;
        int result = plat::IDCANCEL;
        {
            LibDialog components(dialog_.get(), 1, kComponentsResource);
            result = components.Execute();
        }
        g_component_list_open = false;
        // Accepting a component closes both dialogs. Any other result keeps the category dialog
        // open for another choice.
        if (result == plat::IDOK) return true;
        repaint_after_close();
        dialog_->set_focus();
        return false;
    }
    // An empty list has nothing to choose: the dialog stays as it is.
    const int entry = selected_entry();
    if (entry < 0) return false;
    dialog_seams().tour_event(8);
    const auto& e = ComponentCatalogue.entries[static_cast<size_t>(entry)];
    // Recorded before the component is applied, because the call below passes just the id, which
    // does not carry the entry's file name.
    ComponentCatalogue.last_library_component = e.file_name;
    const bool applied = s.apply_component_selection(*dialog_, e.component_id);
    s.store_branch();
    if (!applied) s.repaint_network();
    s.load_branch();
    return applied;
}

void LibDialog::Paint() {
    // The flag drops a nested call, for example when changing the picture area causes another
    // paint.
    if (mode_ != 1 || g_painting) return;
    g_painting = true;
    plat::Control& area = dialog_->control(kPictureArea);
    const int entry = selected_entry();
    std::string path;
    if (entry >= 0) {
        const auto& e = ComponentCatalogue.entries[static_cast<size_t>(entry)];
        std::string base = e.file_name;
        const size_t dot = base.rfind('.');
        // The picture is looked up by the name without its extension: "VALVE.LIB" becomes "VALVE",
        // and a name without a dot stays whole.
        if (dot != std::string::npos) base.resize(dot);
        path = component_picture_file(e.component_id, base, kPictureDialog, 0, 1);
    }
    // The picture area shows nothing when there is no picture to show.
    if (path.empty() || !area.set_picture(path)) area.hide();
    else area.show();
    g_painting = false;
}

void LibDialog::CmAddNewComponent() {
    remember_selection();
    plat::Menu menu;
    menu.append(7033, "Constant Component");
    menu.append(7034, "Size-Dependent Component");
    // The menu order differs from the id order: 7036 comes before 7035. Execute maps the ids to
    // the letters, so match entries by id, not by position.
    menu.append(7036, "Flow-Dependent Component");
    menu.append(7035, "Paramenter-Dependent Component");
    menu.append(7037, "Pump");
    const plat::Rect r = dialog_->client_rect();
    // Placed 120 left of and 50 above the lower right corner: a client area ending at 400, 300
    // gives 280, 250.
    plat::track_popup_menu(menu, *dialog_, plat::Point{r.right - 120, r.bottom - 50});
}

void LibDialog::CmCreateComponent(const std::string& letter) {
    // Must come before the refresh, which clears the lists and finds the old selection again by
    // these names.
    remember_selection();
    catalogue_seams().run_data_utility("create", letter);
    if (check_catalogue_marker('H') == 1) refresh_component_list();
}

void LibDialog::CmEditComponent() {
    const int entry = selected_entry();
    if (entry < 0) return;   // an empty list has nothing to edit
    const std::string file = ComponentCatalogue.entries[static_cast<size_t>(entry)].file_name;
    // A file name without a dot marks a generic component, which has no library file to edit.
    if (file.find('.') == std::string::npos) {
        plat::message_box(dialog_seams().network_window(), "This is a generic component provided with PVN, and it cannot be edited.",
                          "Error", plat::MB_OK);
        return;
    }
    remember_selection();
    const std::string path = library_file_path(file);
    if (path.empty()) return;
    ComponentCatalogue.last_library_component = file;
    catalogue_seams().run_data_utility("edit", path);
    if (check_catalogue_marker('H') == 1) refresh_component_list();
}

void refresh_component_list() {
    BusyScope busy(1000);
    BusyScope inner(1);
    if (!g_category_list) return;
    // With just the categories on screen, refilling them and restoring the selected name is
    // enough.
    if (!g_component_list_open || !g_component_list) {
        fill_categories(*g_category_list);
        select_last_named(*g_category_list, g_category_name);
        return;
    }
    // Searched by name because the positions may have changed since the name was remembered. The
    // first match is taken here.
    int category = -1;
    for (size_t c = 0; c < ComponentCatalogue.categories.size(); ++c)
        if (ComponentCatalogue.categories[c].name == g_category_name) {
            category = static_cast<int>(c);
            break;
        }
    fill_categories(*g_category_list);
    g_component_list->clear_items();
    // Cleared with the list, so if the category has gone no row still points at an old entry; the
    // first category is then selected and the component list stays empty.
    ComponentListRows.clear();
    if (category < 0) {
        if (g_category_list->item_count() > 0) g_category_list->set_selection(0);
    } else {
        g_category_list->set_selection(category);
        fill_components(*g_component_list, category);
        // Overrides the first row that fill_components has just selected, when the remembered
        // component is still listed.
        select_last_named(*g_component_list, g_component_name);
    }
    // Setting the selection from code gives no notice, so one is sent to make the component dialog
    // redraw the picture, or hide it when the list is empty.
    if (g_component_dialog) g_component_dialog->send(plat::Event::command(kComponentList, plat::LBN_SELCHANGE));
}

bool run_component_library(plat::Window* parent) {
    LibDialog categories(parent, 0, kComponentCategoriesResource);
    return categories.Execute() == plat::IDOK;
}
