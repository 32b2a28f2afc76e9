// The material dialog.
#include "dialogs/material_dialog.h"

#include "dialogs/catalogue_seams.h"
#include "dialogs/input_dialog.h"
#include "dialogs/list_dialog_events.h"
#include "fluids/catalogue_markers.h"
#include "fluids/materials.h"
#include "model/branch.h"
#include "model/params.h"
#include "model/seams.h"

#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "platform/winui_dialog.h"

namespace {

// Runs the two material steps from one class, with the mode 1 dialog opened by the close check of
// the mode 0 dialog, so accepting a material closes both. The steps share g_title_list: mode 0
// sets it in its constructor and clears it in its destructor, and mode 1 reads the chosen title
// through it, so mode 0 has to outlive mode 1. An accepted material goes into current_record,
// which is then stored and loaded again through the catalogue seams. Creating or editing a file
// refills the open lists when the catalogue marker reports a change.
constexpr int kTitleList = 102;
constexpr int kMaterialList = 101;

plat::Control* g_title_list = nullptr;

// No list, no selection and an empty line all give "", so callers need no null check before asking
// for a title or material.
std::string selected(const plat::Control* list, size_t max_chars) {
    if (!list || list->selection() < 0) return "";
    std::string text = list->item_text(list->selection());
    if (text.size() > max_chars) text.resize(max_chars);
    return text;
}

// The last group whose title is the text; group 0 when none is.
int group_titled(const std::string& title) {
    // Callers cannot tell a real group 0 from an unknown title, which is why chosen_file also
    // compares the title read from each file.
    int found = 0;
    for (size_t g = 0; g < MaterialLists.groups.size(); ++g)
        if (MaterialLists.groups[g].title == title) found = static_cast<int>(g);
    return found;
}

void select_text(plat::Control& list, const std::string& text) {
    // The first line is selected beforehand so that a text no longer in the list still leaves a
    // selection.
    if (list.item_count() > 0) list.set_selection(0);
    const int i = list.find_item_exact(text);
    if (i >= 0) list.set_selection(i);
}

void fill_titles(plat::Control& list) {
    list.clear_items();
    for (const auto& g : MaterialLists.groups) list.add_item(g.title);
    if (list.item_count() > 0) list.set_selection(0);
}

}  // namespace

MatDialog::MatDialog(int mode, plat::Window* parent, int resource)
    : mode_(mode), dialog_(std::make_unique<plat::Dialog>(resource, parent)) {
    if (mode_ == 0) {
        g_title_list = &dialog_->control(kTitleList);
        dialog_->set_text("Material Specifications");
    } else {
        // The title is read once, at construction, so the selection in the mode 0 list must
        // already be made.
        dialog_->set_text(selected(g_title_list, 40));
    }
}

MatDialog::~MatDialog() {
    if (mode_ == 0) g_title_list = nullptr;
}

int MatDialog::Execute() {
    ListDialogEvents events;
    events.setup = [this] { SetupWindow(); };
    events.can_close = [this] { return CanClose(); };
    events.first_list = kTitleList;
    events.second_list = kMaterialList;
    events.button = [this](int id) {
        if (id == 7028) {
            CmCreate();
            return true;
        }
        // Editing needs one definite file, and only mode 1 has both a title and a material to find
        // it by.
        if (id == 7020 && mode_ == 1) {
            CmEdit();
            return true;
        }
        return false;
    };
    // The handler keeps its own copy of the table, but the callbacks in it hold this object's
    // address, so the object must live until run_modal returns.
    dialog_->set_handler([events](plat::Window& w, const plat::Event& e) { return handle_list_dialog_event(w, e, events); });
    return dialog_->run_modal();
}

void MatDialog::fill_materials(int group) {
    plat::Control& list = dialog_->control(kMaterialList);
    list.clear_items();
    for (const auto& f : MaterialLists.files) {
        if (f.group != group) continue;
        std::string title, material;
        // A file whose names cannot be read gets no line, so line numbers do not match positions
        // in MaterialLists.files; chosen_file therefore searches by text.
        if (read_material_names(f.name, title, material)) list.add_item(material);
    }
    if (list.item_count() > 0) list.set_selection(0);
}

void MatDialog::SetupWindow() {
    scale_to_network_window(*dialog_);
    if (mode_ == 0) fill_titles(dialog_->control(kTitleList));
    else fill_materials(group_titled(selected(g_title_list, 40)));
}

// The first file of the chosen title whose title and material name are the chosen ones, or "".
std::string MatDialog::chosen_file() const {
    const std::string title = selected(g_title_list, 40);
    const std::string material = selected(&dialog_->control(kMaterialList), 100);
    const int group = group_titled(title);
    for (const auto& f : MaterialLists.files) {
        if (f.group != group) continue;
        std::string t, m;
        if (read_material_names(f.name, t, m) && t == title && m == material) return f.name;
    }
    return "";
}

bool MatDialog::CanClose() {
    CatalogueSeams& s = catalogue_seams();
    if (mode_ == 0) {
        int result = plat::IDCANCEL;
        {
            // The inner scope destroys the materials dialog before the focus returns to this one
            // and the network is repainted.
            MatDialog materials(1, dialog_.get(), kMaterialsResource);
            result = materials.Execute();
        }
        if (result == plat::IDOK) return true;
        dialog_->set_focus();
        s.repaint_network();
        // Cancelling the materials refuses the close, so the specifications stay open for another
        // title.
        return false;
    }
    const std::string file = chosen_file();
    if (file.empty()) return false;
    // The record keeps the file name in its material text; a longer name would come back cut
    // and name another file, or none.
    if (file.size() > static_cast<size_t>(kMaterialNameFieldMax)) {
        plat::message_box(dialog_.get(),
                          "The file name \"" + file + "\" is longer than the 29 characters a material name may have. "
                          "Please give the file a shorter name in PV Utilities.",
                          "Error", plat::MB_OK | plat::MB_ICONSTOP);
        return false;
    }
    // A damaged file is said and not taken: the ratings would use the material read before it.
    if (!read_material_header(file)) return false;
    set_param_text(&current_record, 107, file.c_str());
    // The file name and both status marks are set before the branch is stored, so the stored
    // record already carries them when it is loaded again.
    current_record.status[107] = kStatusGiven;
    current_record.status[21] = kStatusGiven;
    s.store_branch();
    s.repaint_network();
    s.load_branch();
    return true;
}

void MatDialog::reload_lists() {
    BusyScope busy(1);
    // Both selections are remembered as text before their lists are cleared, because a new file
    // can shift the line numbers. In mode 1 this also refreshes the title list of the dialog
    // underneath.
    const std::string title = selected(g_title_list, 40);
    if (g_title_list) {
        fill_titles(*g_title_list);
        select_text(*g_title_list, title);
    }
    if (mode_ == 1) {
        const std::string material = selected(&dialog_->control(kMaterialList), 100);
        fill_materials(group_titled(title));
        select_text(dialog_->control(kMaterialList), material);
    }
}

void MatDialog::CmCreate() {
    catalogue_seams().run_data_utility("create", "M");
    // Any answer other than 1 leaves the lists and their selections untouched.
    if (check_catalogue_marker('M') == 1) reload_lists();
}

void MatDialog::CmEdit() {
    const std::string file = chosen_file();
    if (file.empty()) return;
    catalogue_seams().run_data_utility("edit", plat::install_folder() + "MATLS\\" + file);
    if (check_catalogue_marker('M') == 1) reload_lists();
}

bool run_material_dialog(plat::Window* parent) {
    MatDialog specifications(0, parent, kMaterialSpecsResource);
    return specifications.Execute() == plat::IDOK;
}
