// Graph Options: the grid switch and the x range of every curve graph for the rest of the run,
// chosen in dialog 10230. Its two pairs of plain check boxes act as radio pairs; a click takes
// effect at once, Cancel puts back what the dialog opened with, OK leaves the "changed" mark the
// editors read to redraw.
#include "dr_graph.h"

#include "graphs.h"
#include "platform/app.h"
#include "platform/rcscript.h"
#include "platform/winui_dialog.h"

namespace rc_scripts {
const char* graph_options();
}

namespace dr_graph {
namespace {

void check(plat::Window& dialog, int id, bool on) {
    // An id that is absent from the dialog, or is not a control, is skipped silently.
    if (auto* c = dynamic_cast<plat::Control*>(dialog.find_child(id))) c->set_check(on ? plat::BST_CHECKED : plat::BST_UNCHECKED);
}

// The script is registered only when the dialog is not yet known, so later openings reuse it. The
// last lookup covers a script that loads without containing this dialog.
bool ensure_resources() {
    if (plat::resources().dialog(kGraphOptionsDialog)) return true;
    try {
        plat::register_resource_script(rc_scripts::graph_options(), "graph_options.rc");
    } catch (const plat::ResourceError&) {
        return false;
    }
    return plat::resources().dialog(kGraphOptionsDialog) != nullptr;
}

bool dlg_graphoptions_eh(plat::Window& w, const plat::Event& e) {
    if (e.kind == plat::EventKind::Init) {
        // All four boxes are cleared first; the two calls below then tick one of each pair and
        // record the opening values that Cancel and the change test need.
        for (int id : {kGridOn, kGridOff, kApplicableRange, kRangeOfData}) check(w, id, false);
        set_gridstate(w);
        set_graphextent(w);
        return true;
    }
    if (e.kind != plat::EventKind::Command) return false;
    switch (e.id) {
    case kGridOn:
        check(w, kGridOn, true);
        check(w, kGridOff, false);
        toggle_grid(1);
        return true;
    case kGridOff:
        check(w, kGridOff, true);
        check(w, kGridOn, false);
        toggle_grid(0);
        return true;
    case kApplicableRange:
        check(w, kApplicableRange, true);
        check(w, kRangeOfData, false);
        toggle_extent(0);
        return true;
    case kRangeOfData:
        check(w, kRangeOfData, true);
        check(w, kApplicableRange, false);
        toggle_extent(1);
        return true;
    default:
        return false;
    }
}

}  // namespace

void toggle_extent(int extent) {
    // Clearing before adding keeps a single entry, which is why the readers can simply take the
    // first one.
    store().graphextent.clear();
    store().graphextent.add(extent);
}

int get_gridstate() {
    auto s = store().gridstate.first([](int) { return true; });
    // With nothing stored the grid counts as on, in line with draw_grid, which skips the grid only
    // when a 0 is stored.
    return s ? *s : 1;
}

int get_extent() {
    auto e = store().graphextent.first([](int) { return true; });
    return e ? *e : 0;
}

void set_gridstate(plat::Window& dialog) {
    if (store().gridstate.first([](int s) { return s == 0; })) {
        check(dialog, kGridOff, true);
        check(dialog, kGridOn, false);
        graphs::replace_graphindex("gridinit", 0);
    } else {
        // Also reached when nothing is stored yet, so the default becomes an explicit entry that
        // matches "gridinit".
        toggle_grid(1);
        graphs::replace_graphindex("gridinit", 1);
        check(dialog, kGridOff, false);
        check(dialog, kGridOn, true);
    }
}

void set_graphextent(plat::Window& dialog) {
    if (store().graphextent.first([](int e) { return e == 1; })) {
        check(dialog, kRangeOfData, true);
        check(dialog, kApplicableRange, false);
        graphs::replace_graphindex("extent", 1);
    } else {
        toggle_extent(0);
        graphs::replace_graphindex("extent", 0);
        check(dialog, kApplicableRange, true);
        check(dialog, kRangeOfData, false);
    }
}

// Compares the end state with the opening one, not the clicks: opened with the grid on, switched
// off and on again, "changed" is 0. It is also 0 when either opening value is absent.
void set_change_flag() {
    int g0 = 0, e0 = 0;
    const bool changed = graphs::graphindex("gridinit", g0) && graphs::graphindex("extent", e0) &&
                         (get_gridstate() != g0 || get_extent() != e0);
    graphs::replace_graphindex("changed", changed ? 1 : 0);
}

// Needed because clicks have already altered the stores. Each setting is put back on its own, and
// one without a recorded opening value stays as it is.
void reset_options() {
    int g0 = 0, e0 = 0;
    if (graphs::graphindex("gridinit", g0)) toggle_grid(g0);
    if (graphs::graphindex("extent", e0)) toggle_extent(e0);
}

void dlg_graphoptions_update() { set_change_flag(); }

// Any other answer neither restores the options nor touches the "changed" mark.
void dlg_graphoptions_handle_answer(int answer) {
    if (answer == plat::IDOK)
        dlg_graphoptions_update();
    else if (answer == plat::IDCANCEL)
        reset_options();
}

}  // namespace dr_graph

void toggle_grid(int state) {
    // The same single-entry rule as in toggle_extent.
    dr_graph::store().gridstate.clear();
    dr_graph::store().gridstate.add(state);
}

void dlg_graphoptions_Create(plat::Window* parent) {
    if (!plat::application_exists() || !dr_graph::ensure_resources()) return;
    int answer = plat::IDCANCEL;
    try {
        plat::Dialog dialog(dr_graph::kGraphOptionsDialog, parent, dr_graph::dlg_graphoptions_eh);
        answer = dialog.run_modal();
    } catch (const plat::ResourceError&) {
        // Leaves before the answer is handled, so a dialog that could not be built changes no
        // option through the Cancel path.
        return;
    }
    dr_graph::dlg_graphoptions_handle_answer(answer);
}
