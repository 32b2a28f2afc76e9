// The fluid dialog.
#include "dialogs/fluid_dialog.h"

#include "dialogs/catalogue_seams.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/input_dialog.h"
#include "dialogs/list_dialog_events.h"
#include "fluids/catalogue_markers.h"
#include "fluids/fluid_list.h"
#include "fluids/fluid_props.h"
#include "model/branch.h"
#include "model/ext_file_name.h"
#include "model/seams.h"

#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "platform/winui_dialog.h"

namespace {

// Lets the user pick a fluid in two nested modal steps built from the same class. The categories
// dialog (mode 0) does not close on acceptance at once: its CanClose opens the fluids dialog (mode
// 1) and lets itself close only when that one ends with OK. The fluids step reads the chosen
// category straight from the outer dialog's list through a file-level pointer, so the outer dialog
// must stay alive around it. On acceptance the fluids step loads the chosen file into
// current_record.
constexpr int kCategoryList = 102;
constexpr int kFluidList = 101;

// The categories step's list, which the fluids step reads, and whether a fluids step is open.
plat::Control* g_category_list = nullptr;
// These point to controls owned by the dialogs; the constructor of the matching mode sets them and
// the destructor clears them.
plat::Control* g_fluid_list = nullptr;
bool g_fluids_open = false;

// Gives "" when there is no list or no selection, so callers need no test of their own. Longer
// texts are cut to max_chars.
std::string selected(const plat::Control* list, size_t max_chars) {
    if (!list || list->selection() < 0) return "";
    std::string text = list->item_text(list->selection());
    if (text.size() > max_chars) text.resize(max_chars);
    return text;
}

// The last category named by the text, or -1.
int category_named(const std::string& name) {
    int found = -1;
    for (size_t c = 0; c < FluidList.categories.size(); ++c)
        if (FluidList.categories[c].name == name) found = static_cast<int>(c);
    return found;
}

void select_text(plat::Control& list, const std::string& text) {
    // The first entry is the fallback when the text is no longer in the list.
    if (list.item_count() > 0) list.set_selection(0);
    const int i = list.find_item_exact(text);
    if (i >= 0) list.set_selection(i);
}

void fill_categories(plat::Control& list) {
    list.clear_items();
    for (const auto& c : FluidList.categories) list.add_item(c.name);
    if (list.item_count() > 0) list.set_selection(0);
}

}  // namespace

FluidDialog::FluidDialog(plat::Window* parent, int mode, int resource)
    : mode_(mode), dialog_(std::make_unique<plat::Dialog>(resource, parent)) {
    // Each mode registers its own list. Mode 1 also takes its title from the category chosen in
    // the outer dialog, keeping the resource's title when that name is unknown.
    if (mode_ == 0) {
        g_category_list = &dialog_->control(kCategoryList);
        dialog_->set_text("Fluid Categories");
    } else {
        dialog_seams().tour_event(40);
        const std::string category = selected(g_category_list, 40);
        if (category_named(category) >= 0) dialog_->set_text(category);
        g_fluid_list = &dialog_->control(kFluidList);
    }
}

FluidDialog::~FluidDialog() {
    // Runs before dialog_ is destroyed, so the shared pointer does not outlive its control.
    if (mode_ == 0) g_category_list = nullptr;
    else g_fluid_list = nullptr;
}

int FluidDialog::Execute() {
    ListDialogEvents events;
    events.setup = [this] { SetupWindow(); };
    events.can_close = [this] { return CanClose(); };
    events.first_list = kCategoryList;
    events.second_list = kFluidList;
    events.button = [this](int id) {
        if (id == 7016) {
            CmCreate();
            return true;
        }
        // The edit button works only in the fluids step, where a file can be chosen. Returning
        // false reports the command as not handled here.
        if (id == 7017 && mode_ == 1) {
            CmEdit();
            return true;
        }
        return false;
    };
    // The handler keeps its own copy of events, but the functions in it hold this, so the
    // FluidDialog must outlive the modal run.
    dialog_->set_handler([events](plat::Window& w, const plat::Event& e) { return handle_list_dialog_event(w, e, events); });
    return dialog_->run_modal();
}

void FluidDialog::fill_fluids(int category) {
    plat::Control& list = dialog_->control(kFluidList);
    list.clear_items();
    // Rebuilt together with the rows: if files 2 and 5 belong to the category, it ends as 2, 5.
    FluidList.list_order.clear();
    for (size_t f = 0; f < FluidList.files.size(); ++f) {
        if (FluidList.files[f].category != category) continue;
        std::string fluid_class, name;
        read_fluid_names(FluidList.files[f].name, fluid_class, name);
        list.add_item(name);
        FluidList.list_order.push_back(static_cast<int>(f));
    }
    if (list.item_count() > 0) list.set_selection(0);
}

void FluidDialog::SetupWindow() {
    scale_to_network_window(*dialog_);
    if (mode_ == 0) fill_categories(dialog_->control(kCategoryList));
    else fill_fluids(category_named(selected(g_category_list, 40)));
}

// The file of the chosen category whose fluid name is the chosen one (the last match), or "".
std::string FluidDialog::chosen_file() const {
    const int category = category_named(selected(g_category_list, 40));
    const std::string fluid = selected(g_fluid_list, 100);
    std::string file;
    for (const auto& f : FluidList.files) {
        if (f.category != category) continue;
        std::string fluid_class, name;
        read_fluid_names(f.name, fluid_class, name);
        if (name == fluid) file = f.name;
    }
    return file;
}

bool FluidDialog::CanClose() {
    if (mode_ == 0) {
        // While the fluids step is open, a second call must not open another one on top.
        if (g_fluids_open) return true;
        g_fluids_open = true;
        int result = plat::IDCANCEL;
        {
            // The inner scope destroys the fluids dialog before the flag is cleared and the focus
            // returns to the categories.
            FluidDialog fluids(dialog_.get(), 1, kFluidsResource);
            result = fluids.Execute();
        }
        g_fluids_open = false;
        if (result == plat::IDOK) return true;
        dialog_->set_focus();
        return false;
    }
    const std::string file = chosen_file();
    // With no matching file the dialog still closes, and the branch keeps the fluid it had.
    if (!file.empty()) {
        set_ext_file_name_part(&current_record, 1, file.c_str());
        std::string name = get_ext_file_name_part(&current_record, 1);
        load_branch_fluid(name, &current_record);
        // Set after the load, so the fluid ends up marked as given whatever the load writes to the
        // status.
        current_record.status[115] = kStatusGiven;
    }
    return true;
}

void FluidDialog::reload_lists() {
    BusyScope busy(1000);
    // The selected text is read before the lists are cleared and is then looked up again by name,
    // because indexes may shift when the catalogue changes.
    const std::string category = selected(g_category_list, 40);
    if (g_category_list) {
        fill_categories(*g_category_list);
        select_text(*g_category_list, category);
    }
    if (mode_ == 1) {
        const std::string fluid = selected(g_fluid_list, 100);
        const int c = category_named(category);
        // A category that has vanished falls back to the first one, the same entry select_text
        // falls back to.
        fill_fluids(c < 0 ? 0 : c);
        select_text(dialog_->control(kFluidList), fluid);
    }
}

void FluidDialog::CmCreate() {
    catalogue_seams().run_data_utility("create", "F");
    BusyScope busy(1);
    // The lists are refilled only when the marker check returns 1; otherwise the present selection
    // stays untouched.
    if (check_catalogue_marker('F') == 1) reload_lists();
}

void FluidDialog::CmEdit() {
    const std::string file = chosen_file();
    if (file.empty()) return;
    const std::string path = plat::install_folder() + "FLUIDS\\" + file;
    // Such files are turned away before the data utility is started.
    if (path.find(".FAM") != std::string::npos || path.find(".fam") != std::string::npos) {
        plat::message_box(dialog_.get(), "This is a special fluid that cannot be edited using PV Utilities.", "Error",
                          plat::MB_OK | plat::MB_ICONSTOP);
        return;
    }
    catalogue_seams().run_data_utility("edit", path);
    if (check_catalogue_marker('F') == 1) reload_lists();
}

bool run_fluid_dialog(plat::Window* parent) {
    FluidDialog categories(parent, 0, kFluidCategoriesResource);
    // The result is that of the outer step, which closes with OK only after the fluids step has
    // done so.
    return categories.Execute() == plat::IDOK;
}
