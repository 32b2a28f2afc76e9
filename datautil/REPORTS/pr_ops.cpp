// Print Options: three plain check boxes that act as one choice. A click takes effect at once;
// OK and Cancel only close the dialog.
#include "REPORTS/pr_ops.h"

#include "dbasedom.h"

#include "platform/app.h"
#include "platform/rcscript.h"
#include "platform/winui_dialog.h"

namespace rc_scripts {
const char* print_options();
}

namespace pr_ops {
namespace {

// Registers the script at first need. A ResourceError turns into false, on which
// dlg_print_options_Create returns without showing anything; the last lookup confirms that the
// script really supplied the dialog.
bool ensure_resources() {
    if (plat::resources().dialog(kPrintOptionsDialog)) return true;
    try {
        plat::register_resource_script(rc_scripts::print_options(), "print_options.rc");
    } catch (const plat::ResourceError&) {
        return false;
    }
    return plat::resources().dialog(kPrintOptionsDialog) != nullptr;
}

// Sets all three boxes on every call, which is what makes them exclusive; a box the dialog lacks
// is skipped.
void check_only(plat::Window& dialog, int id) {
    for (int box : {kPrinter, kFileTextOnly, kFilesTextAndGraphics})
        if (auto* c = dynamic_cast<plat::Control*>(dialog.find_child(box)))
            c->set_check(box == id ? plat::BST_CHECKED : plat::BST_UNCHECKED);
}

// The box that stands for the destination in force, so that the dialog never shows another.
int box_in_force() {
    const auto& d = dbasedom::store();
    // print_to_file decides first: without it the printer is in force, whatever print_save_graphic
    // holds.
    if (d.print_to_file.empty()) return kPrinter;
    return d.print_save_graphic.empty() ? kFileTextOnly : kFilesTextAndGraphics;
}

void choose(int box) {
    auto& d = dbasedom::store();
    // Both facts are cleared before any is added, so the former choice vanishes and repeated
    // clicks never pile up duplicates. The printer leaves both empty, text only adds
    // print_to_file, text and graphics adds both; box_in_force reads this back.
    d.print_to_file.clear();
    d.print_save_graphic.clear();
    if (box == kFileTextOnly || box == kFilesTextAndGraphics) d.print_to_file.add({});
    if (box == kFilesTextAndGraphics) d.print_save_graphic.add({});
}

}  // namespace

bool dlg_print_options_eh(plat::Window& dialog, const plat::Event& e) {
    if (e.kind == plat::EventKind::Init) {
        check_only(dialog, box_in_force());
        return true;
    }
    if (e.kind != plat::EventKind::Command) return false;
    if (e.id != kPrinter && e.id != kFileTextOnly && e.id != kFilesTextAndGraphics) return false;
    // Clicking the box already checked checks it again, so a choice is always showing.
    check_only(dialog, e.id);
    choose(e.id);
    return true;
}

void dlg_print_options_update() {}

// The choice was stored by choose() at the click, so neither answer has anything to save, and
// Cancel does not bring back the earlier destination.
void dlg_print_options_handle_answer(int answer) {
    if (answer == plat::IDOK) dlg_print_options_update();
}

}  // namespace pr_ops

void dlg_print_options_Create(plat::Window* parent) {
    if (!plat::application_exists() || !pr_ops::ensure_resources()) return;
    int answer = plat::IDCANCEL;
    // Building or running the dialog may throw ResourceError; the request then ends quietly, with
    // the stored choice as it was.
    try {
        plat::Dialog dialog(pr_ops::kPrintOptionsDialog, parent, pr_ops::dlg_print_options_eh);
        answer = dialog.run_modal();
    } catch (const plat::ResourceError&) {
        return;
    }
    pr_ops::dlg_print_options_handle_answer(answer);
}
