// The pick lists of the data dialogs and the seams that hand them to the value entry.
#include "dialogs/pick_lists.h"

#include "calc/calc_seams.h"
#include "dialogs/data_input_dialog.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/input_dialog.h"
#include "fluids/param_units.h"
#include "fluids/pipe_specs.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "model/ext_file_name.h"
#include "model/params.h"

#include "platform/msgbox.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/winui_dialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Fills the lists of pipe sizes, specifications, surfaces, orifices and help documents and hands
// back what was chosen. The dialogs share PickListDialog, which routes events to the handlers
// their constructors pass: SetupWindow fills the lists on opening, and CanClose takes the choice
// in the size and long lists. A size goes straight into current_record, found through
// SizePickRows, which ties list lines to rows of CurrentPipeSpec. The other choices are left in
// PickListState for the caller to read after Execute. install_pick_list_seams makes the size and
// long lists reachable through dialog_seams, so it has to run before they are asked for.
PickListStateRecord PickListState;

void reset_pick_list_state() { PickListState = PickListStateRecord{}; }

// The chosen line number is used as an index into this table, so the surface list must show the
// surfaces in table order. The rubber hose figure is 0.01 mm / 304.8 = 0.0000328 ft, rounded to
// 0.000033.
const std::vector<SurfaceRoughness>& pipe_surfaces() {
    // Absolute roughness in feet: the figures of Moody's chart ("Friction factors for pipe flow",
    // Trans. ASME 66, 1944) for the surfaces it names, the smooth and rough ends of its ranges for
    // wood stave, concrete and riveted steel; smooth rubber 0.01 mm.
    static const std::vector<SurfaceRoughness> kSurfaces = {
        {"Drawn Tubing", 0.000005},         {"Plastic Tubing", 0.000005},    {"Rubber Hose", 0.000033},
        {"Commercial Steel", 0.00015},      {"Asphalted Iron", 0.0004},      {"Galvanized Iron", 0.0005},
        {"Cast Iron", 0.00085},             {"Wood Stave (Smooth)", 0.0006}, {"Wood Stave (Rough)", 0.003},
        {"Concrete (Smooth)", 0.001},       {"Concrete (Rough)", 0.01},      {"Riveted Steel (Smooth)", 0.003},
        {"Riveted Steel (Rough)", 0.03},
    };
    return kSurfaces;
}

namespace {

// Index of Commercial Steel in pipe_surfaces, counted from 0 after the two tubings and the rubber
// hose; it has to follow when lines are inserted before it.
constexpr int kCommercialSteelLine = 3;

bool is_double_click(const plat::Event& e, int list) {
    return e.kind == plat::EventKind::Command && e.id == list && e.notify == plat::LBN_DBLCLK;
}

bool utility_running() { return dialog_seams().utility_running(); }

// The pipe spec row a line of the size list stands for; -1 when it stands for none.
int row_of_line(int line) {
    // Both steps are checked: the line against the size of SizePickRows, and the row against the
    // specification loaded now, which may have fewer rows than the one the list was filled from.
    if (line < 0 || line >= kSizePickCapacity) return -1;
    const int row = SizePickRows[line];
    if (row < 0 || static_cast<size_t>(row) >= CurrentPipeSpec.rows.size()) return -1;
    return row;
}

double display_outside_diameter(double inches) {
    const ParamUnitEntry& u = ParameterUnits[66];
    return convert_units(u.category, u.base_row, u.display_row, inches, 1);
}

// The inverse of display_outside_diameter: a diameter read back from a list line must pass through
// here before it is compared with a specification row, which is in base units.
double base_outside_diameter(double shown) {
    const ParamUnitEntry& u = ParameterUnits[66];
    return convert_units(u.category, u.display_row, u.base_row, shown, 1);
}

std::string text_of(BRANCH* rec, int id) {
    const char* t = get_param_text(rec, id);
    // A null text becomes "", since a std::string must not be built from a null pointer.
    return t ? t : "";
}

std::string line_text(int mode, const SizeRow& row) {
    switch (mode) {
    case kPickNominalSize: return row.nps;
    case kPickSchedule: return row.schedule;
    case kPickOutsideDiameter: {
        char text[40];
        std::snprintf(text, sizeof text, "%0.3f", display_outside_diameter(row.outside_diameter));
        return text;
    }
    // The valve class can be empty for a schedule that has none; SetupWindow drops such rows.
    default: return schedule_to_valve_class(row.schedule);
    }
}

}  // namespace

// ---------------------------------------------------------------- the shared frame

PickListDialog::PickListDialog(int resource, plat::Window* parent)
    : dialog_(std::make_unique<plat::Dialog>(resource, parent)) {}

PickListDialog::~PickListDialog() = default;

// 1 stands for OK and 2 for every other way of ending, so callers test for 1 alone.
int PickListDialog::Execute() { return dialog_->run_modal() == plat::IDOK ? 1 : 2; }

// The handlers are moved into the dialog's own handler and live as long as it does. The close
// answer is inverted because true refuses the close; a dialog without can_close may be closed at
// any time. Events that match no double click go to the optional other handler.
void PickListDialog::handle_events(Handlers handlers) {
    dialog_->set_handler([h = std::move(handlers)](plat::Window&, const plat::Event& e) {
        if (e.kind == plat::EventKind::Init) {
            h.setup();
            return false;
        }
        if (e.kind == plat::EventKind::CanClose) return h.can_close ? !h.can_close() : false;
        for (const auto& [list, act] : h.double_clicks)
            if (is_double_click(e, list)) {
                act();
                return true;
            }
        return h.other ? h.other(e) : false;
    });
}

// ---------------------------------------------------------------- size lists

ShortStrInputDialog::ShortStrInputDialog(int mode, plat::Window* parent, int resource)
    : PickListDialog(resource, parent), mode_(mode) {
    // The title depends on which dialog is innermost when this one is built: the three valve size
    // dialogs say "Nominal Size", the others "NPS".
    const int32_t kind = innermost_kind();
    switch (mode_) {
    case kPickNominalSize:
        dialog_->set_text(kind == kReducedValveSizeDialog || kind == kValveSizeDialog || kind == kThroatValveSizeDialog
                              ? "Nominal Size"
                              : "NPS");
        break;
    case kPickSchedule: dialog_->set_text("Schedule/Class"); break;
    case kPickOutsideDiameter: dialog_->set_text("Outside Diameter"); break;
    default: dialog_->set_text("Valve Class"); break;
    }
    handle_events({[this] { SetupWindow(); }, [this] { return CanClose(); }, {{kPickList, [this] { EvListDblClk(); }}}, {}});
}

ShortStrInputDialog::~ShortStrInputDialog() = default;

// Offers each distinct text among the specification rows that pass one text filter and the
// permitted range of inside diameters. The first line is selected at once, and a later line that
// matches the record takes the selection over.
void ShortStrInputDialog::SetupWindow() {
    scale_to_network_window(*dialog_);
    plat::Control& list = dialog_->control(kPickList);
    list.clear_items();
    // Lines left from an earlier filling would still point at rows; -1 makes row_of_line refuse
    // them.
    for (int& r : SizePickRows) r = -1;
    BRANCH* rec = &current_record;
    const std::vector<SizeRow>& rows = CurrentPipeSpec.rows;
    // These values are written when the list opens, not when a size is taken. The valve class list
    // leaves the record's specification data as it is.
    if (mode_ != kPickValveClass) {
        set_ext_file_name_part(rec, 3, CurrentPipeSpec.file_name.c_str());
        rec->status[105] = kStatusGiven;
        set_param(rec, 85, CurrentPipeSpec.roughness);
        set_param_text(rec, 108, CurrentPipeSpec.surface_condition.c_str());
    }
    // Nominal sizes and outside diameters are filtered by the schedule, schedules and valve
    // classes by the nominal size.
    const bool by_schedule = mode_ == kPickNominalSize || mode_ == kPickOutsideDiameter;
    // Slot 1 holds the schedule filter and slot 0 the nominal size filter. Both are cleared first,
    // so that CanClose sees only the filter of this opening.
    const int filter = by_schedule ? 1 : 0;
    PickListState.filter_text[0] = PickListState.filter_text[1] = "";
    PickListState.filter_applies[0] = PickListState.filter_applies[1] = false;
    PickListState.filter_text[filter] = text_of(rec, by_schedule ? 89 : 88);
    // An empty text in the record means no filter: with no schedule given, the sizes of all
    // schedules are offered; with "40", only rows whose schedule is "40".
    PickListState.filter_applies[filter] = !PickListState.filter_text[filter].empty();
    // A specification marked "NONE" in the filter column overrides the record's text. A record
    // still holding "40" would otherwise match no row and leave the list empty.
    if (!rows.empty() && (by_schedule ? rows[0].schedule : rows[0].nps) == "NONE") {
        PickListState.filter_text[filter] = "NONE";
        PickListState.filter_applies[filter] = true;
    }
    const bool applies = PickListState.filter_applies[filter];
    const std::string& wanted = PickListState.filter_text[filter];
    const double lowest = PermittedDiameterRange.smallest, highest = PermittedDiameterRange.largest;
    const std::string record_class = schedule_to_valve_class(text_of(rec, 89));
    const double record_od = get_param(rec, 66);

    // The limit counts lines offered, not rows read, and keeps the line number within
    // SizePickRows.
    for (size_t i = 0; i < rows.size() && list.item_count() < kSizePickCapacity; ++i) {
        const SizeRow& row = rows[i];
        if (applies && (by_schedule ? row.schedule : row.nps) != wanted) continue;
        const double id = row.inside_diameter();
        // A bound of zero or less sets no limit on its side: with smallest 2.0 and largest 0.0, an
        // inside diameter of 1.9 is dropped and 30.0 stays.
        if (lowest > 0.0 && id < lowest) continue;
        if (highest > 0.0 && id > highest) continue;
        const std::string text = line_text(mode_, row);
        // A schedule with no valve class would offer a blank line that clears the schedule.
        if (mode_ == kPickValveClass && text.empty()) continue;
        // The first line needs no duplicate or match test: nothing is listed yet, and it is
        // selected anyway so that the dialog opens with a choice.
        if (list.item_count() == 0) {
            list.add_item(text);
            SizePickRows[0] = static_cast<int>(i);
            list.set_selection(0);
            continue;
        }
        bool listed = false;
        for (int line = 0; line < list.item_count() && !listed; ++line) {
            // Diameters are compared as numbers in base units, within half of the last decimal
            // shown in inches. With millimetres on display, 4.5 in is listed as 114.300 and reads
            // back as 4.5, so a second row of 4.5 is recognised as listed.
            if (mode_ == kPickOutsideDiameter)
                listed = std::fabs(base_outside_diameter(std::strtod(list.item_text(line).c_str(), nullptr)) -
                                   row.outside_diameter) < 0.0005;
            else
                listed = list.item_text(line) == text;
        }
        // A line keeps the first row that produced its text, so the other values CanClose takes
        // from the row, such as the outside diameter of a nominal size, are those of that first
        // row.
        if (listed) continue;
        const int line = list.add_item(text);
        SizePickRows[line] = static_cast<int>(i);
        bool matches = false;
        switch (mode_) {
        case kPickNominalSize: matches = row.nps == text_of(rec, 88); break;
        case kPickSchedule: matches = row.schedule == text_of(rec, 89); break;
        // The diameter in the record is matched with the row's own figure, not with the rounded
        // text in the list, so the tolerance can be tighter than in the duplicate test.
        case kPickOutsideDiameter: matches = std::fabs(record_od - row.outside_diameter) < 0.0001; break;
        default: matches = text == record_class; break;
        }
        if (matches) list.set_selection(line);
    }
    if (list.item_count() == 0) {
        // Nothing to offer: the record keeps its kind, and Use cannot take a size that is not there.
        dialog_->enable_item(plat::IDOK, false);
        plat::message_box(dialog_.get(), "No size of the pipe specification fits the values given.", "Warning",
                          plat::MB_OK | plat::MB_ICONEXCLAMATION);
    }
}

// Writes the chosen size into the record, with the fields touched depending on the mode. The
// checks come first, so a refused close leaves the record and its modified mark alone.
bool ShortStrInputDialog::CanClose() {
    if (utility_running()) return false;
    const plat::Control& list = dialog_->control(kPickList);
    const int r = row_of_line(list.selection());
    if (r < 0) return false;
    const SizeRow& row = CurrentPipeSpec.rows[static_cast<size_t>(r)];
    BRANCH* rec = &current_record;
    rec->modified = 1;
    // The filter is taken as SetupWindow left it, not read from the record again, so "NONE"
    // reaches the size look-up when the specification has no schedules.
    const std::string& schedule_filter = PickListState.filter_text[1];
    const bool schedule_filtered = PickListState.filter_applies[1];
    switch (mode_) {
    case kPickNominalSize:
        DataEntry.value_text = row.nps;
        set_param_text(rec, 88, row.nps.c_str());
        rec->status[88] = kStatusGiven;
        set_param(rec, 66, row.outside_diameter);
        // Value 11 belonged to the earlier size. Without a schedule filter the look-up below is
        // skipped, and the value then stays marked as not set instead of keeping the old figure.
        set_param(rec, 11, -127.0);
        rec->status[11] = kStatusNotSet;
        if (schedule_filtered) find_nominal_size(rec, row.outside_diameter, schedule_filter.c_str());
        break;
    case kPickSchedule:
        DataEntry.value_text = row.schedule;
        set_param_text(rec, 89, row.schedule.c_str());
        rec->status[89] = kStatusGiven;
        // The look-up needs an outside diameter; until one is set, only the schedule is stored.
        if (is_set(get_param(rec, 66))) find_nominal_size(rec, get_param(rec, 66), row.schedule.c_str());
        break;
    case kPickOutsideDiameter: {
        char text[40];
        std::snprintf(text, sizeof text, "%0.3f", row.outside_diameter);
        DataEntry.value_text = text;
        // The record gets the row's full figure; the rounding to three decimals affects the text
        // alone.
        set_param(rec, 66, row.outside_diameter);
        rec->status[66] = kStatusGiven;
        set_param_text(rec, 88, row.nps.c_str());
        set_param(rec, 11, -127.0);
        rec->status[11] = kStatusNotSet;
        if (schedule_filtered) find_nominal_size(rec, row.outside_diameter, schedule_filter.c_str());
        break;
    }
    default: {
        const double od = get_param(rec, 66);
        // Without an outside diameter no schedule can be looked up: the one in the record stays
        // and the dialog still closes.
        if (!is_set(od)) break;
        std::string chosen = list.item_text(list.selection()).substr(0, 19);
        std::string schedule = valve_class_to_schedule(chosen);
        // The extra-strong wall is no valve class of the small iron sizes: they take schedule 160.
        if (od < 6.6 && schedule == "XXS") schedule = "160";
        set_param_text(rec, 89, schedule.c_str());
        // The schedule is read back from the record, so the look-up works with the text exactly as
        // the record holds it.
        find_nominal_size(rec, od, get_param_text(rec, 89));
        break;
    }
    }
    return true;
}

// Stands for OK instead of ending the dialog directly, leaving the record to be written in
// CanClose alone.
void ShortStrInputDialog::EvListDblClk() {
    if (utility_running()) return;
    dialog_->send(plat::Event::command(plat::IDOK, plat::BN_CLICKED));
}

// ---------------------------------------------------------------- long lists

LongStrInputDialog::LongStrInputDialog(int mode, plat::Window* parent, int resource)
    : PickListDialog(resource, parent), mode_(mode) {
    dialog_->set_text(mode_ == kPickSpecification ? "Pipe Specifications"
                      : mode_ == kPickSurface    ? "Surfaces"
                                                 : "Orifices");
    // Only the specification list has buttons of its own. False leaves any other press, OK and
    // Cancel included, to the dialog's usual handling.
    const auto buttons = [this](const plat::Event& e) {
        if (e.kind != plat::EventKind::Command || e.notify != plat::BN_CLICKED || mode_ != kPickSpecification)
            return false;
        if (e.id == kCreateSpecButton) {
            CmCreateSpec();
            return true;
        }
        if (e.id == kEditSpecButton) {
            CmEditSpec();
            return true;
        }
        return false;
    };
    handle_events({[this] { SetupWindow(); }, [this] { return CanClose(); }, {{kPickList, [this] { EvListDblClk(); }}},
                   buttons});
}

LongStrInputDialog::~LongStrInputDialog() = default;

void LongStrInputDialog::list_specifications() {
    plat::Control& list = dialog_->control(kPickList);
    list.clear_items();
    // spec_titles runs parallel to PipeSpecList.names and is only ever enlarged here, so it can
    // hold more entries than there are names.
    if (PickListState.spec_titles.size() < PipeSpecList.names.size())
        PickListState.spec_titles.resize(PipeSpecList.names.size());
    for (size_t i = 0; i < PipeSpecList.names.size(); ++i) {
        std::string title;
        // An unreadable file gets no line and its title slot is not touched. With three names and
        // the second unreadable, two lines appear, carrying the indexes 0 and 2.
        if (!read_spec_title(title, PipeSpecList.names[i])) continue;
        // Each line keeps its file's index: titles need not differ, and the list sorts itself.
        const int line = list.add_item(title);
        list.set_item_data(line, static_cast<long>(i));
        PickListState.spec_titles[i] = title;
    }
}

void LongStrInputDialog::SetupWindow() {
    scale_to_network_window(*dialog_);
    plat::Control& list = dialog_->control(kPickList);
    switch (mode_) {
    case kPickSpecification:
        list_specifications();
        if (list.item_count() > 0) list.set_selection(0);
        break;
    case kPickSurface:
        list.clear_items();
        for (const SurfaceRoughness& s : pipe_surfaces()) list.add_item(s.name);
        list.set_selection(kCommercialSteelLine);
        break;
    default: {
        list.clear_items();
        // The records form a ring that starts after current_branch_head; the walk ends at the
        // head, at a null link or at a record of kind 10. Only kind 300 is listed and counted, so
        // kinds 300, 5, 300 give "1: " and "2: ". The buffer cuts a line at 159 characters.
        int number = 0;
        for (BRANCH* rec = current_branch_head.next; rec && rec != &current_branch_head && rec->kind != 10;
             rec = rec->next) {
            if (rec->kind != 300) continue;
            char text[160];
            std::snprintf(text, sizeof text, "%d: %s", ++number, text_of(rec, 106).c_str());
            list.add_item(text);
        }
        if (list.item_count() > 0) list.set_selection(0);
        break;
    }
    }
}

std::string LongStrInputDialog::selected_text(size_t max_chars) const {
    const plat::Control& list = dialog_->control(kPickList);
    if (list.selection() < 0) return "";
    std::string text = list.item_text(list.selection());
    if (text.size() > max_chars) text.resize(max_chars);
    return text;
}

// Leaves the choice in PickListState and does not touch the record; the long list seam turns it
// into a result after the dialog has ended.
bool LongStrInputDialog::CanClose() {
    if (utility_running()) return false;
    const plat::Control& list = dialog_->control(kPickList);
    const int line = list.selection();
    // An empty list has nothing to take: the dialog stays until it is cancelled.
    if (line < 0) return false;
    if (mode_ == kPickSpecification) {
        // A specification is identified by the file index stored with its line, since its place in
        // the list says nothing about its place in PipeSpecList.names. The other lists use the
        // line number itself.
        const long index = list.item_data(line);
        if (index < 0 || static_cast<size_t>(index) >= PipeSpecList.names.size()) return false;
        PickListState.chosen_index = static_cast<int>(index);
    } else {
        PickListState.chosen_index = line;
    }
    PickListState.chosen_text = selected_text(259);
    return true;
}

void LongStrInputDialog::EvListDblClk() {
    if (utility_running()) return;
    dialog_->send(plat::Event::command(plat::IDOK, plat::BN_CLICKED));
}

// ---------------------------------------------------------------- documents

FAQStrInputDialog::FAQStrInputDialog(plat::Window* parent, int resource) : PickListDialog(resource, parent) {
    // There is no close check here: a document is chosen only by double clicking in one of the two
    // lists.
    handle_events({[this] { SetupWindow(); },
                   {},
                   {{kFaqList, [this] { EvFaqListDblClk(); }}, {kNotesList, [this] { EvNoteListDblClk(); }}},
                   {}});
}

FAQStrInputDialog::~FAQStrInputDialog() = default;

void FAQStrInputDialog::SetupWindow() {
    scale_to_network_window(*dialog_);
    const std::string folder = plat::install_folder();
    for (const auto& [list_id, sub] : {std::pair{kFaqList, "FAQ"}, std::pair{kNotesList, "TN"}}) {
        plat::Control& list = dialog_->control(list_id);
        list.clear_items();
        for (const plat::FoundFile& f : plat::find_files(folder + sub + "\\*.PDF")) {
            if (f.is_folder) continue;
            // Only the last extension is taken off, so "pump.v2.PDF" is shown as "pump.v2"; choose
            // puts ".PDF" back to form the path.
            const size_t point = f.name.rfind('.');
            list.add_item(point == std::string::npos ? f.name : f.name.substr(0, point));
        }
    }
}

// Ends the dialog itself after recording the full path and line; the index must be set by then,
// because choose_help_document tests it. A click with nothing selected does nothing.
void FAQStrInputDialog::choose(int list_id, const char* folder) {
    const plat::Control& list = dialog_->control(list_id);
    const int line = list.selection();
    if (line < 0) return;
    PickListState.chosen_text = plat::install_folder() + folder + "\\" + list.item_text(line) + ".PDF";
    PickListState.chosen_index = line;
    dialog_->end(plat::IDOK);
}

void FAQStrInputDialog::EvFaqListDblClk() { choose(kFaqList, "FAQ"); }

void FAQStrInputDialog::EvNoteListDblClk() { choose(kNotesList, "TN"); }

std::optional<std::string> choose_help_document(plat::Window* parent) {
    // Clearing the index first shows whether a document was really chosen: if OK is pressed
    // without a double click, Execute gives 1 but the index is still -1, and no document is
    // returned.
    PickListState.chosen_index = -1;
    FAQStrInputDialog dialog(parent);
    if (dialog.Execute() != 1 || PickListState.chosen_index < 0) return std::nullopt;
    return PickListState.chosen_text;
}

// ---------------------------------------------------------------- seams

void install_pick_list_seams() {
    DialogSeams& s = dialog_seams();
    // A plain yes or no is enough, because CanClose has already put the chosen size into the
    // record.
    s.short_pick_list = [](plat::Window& parent, int mode) {
        ShortStrInputDialog dialog(mode, &parent);
        return dialog.Execute() == 1;
    };
    // What comes back depends on the mode: the file name of a specification, not its title; the
    // name of a surface, whose roughness is written to the record here; or the full line text of
    // an orifice.
    s.long_pick_list = [](plat::Window& parent, int mode, int resource) -> std::optional<std::string> {
        LongStrInputDialog dialog(mode, &parent, resource);
        if (dialog.Execute() != 1) return std::nullopt;
        const int index = PickListState.chosen_index;
        switch (mode) {
        case kPickSpecification:
            if (index < 0 || static_cast<size_t>(index) >= PipeSpecList.names.size()) return std::nullopt;
            return PipeSpecList.names[static_cast<size_t>(index)];
        case kPickSurface:
            if (index < 0 || static_cast<size_t>(index) >= pipe_surfaces().size()) return std::nullopt;
            set_param(&current_record, 85, pipe_surfaces()[static_cast<size_t>(index)].roughness);
            return std::string(pipe_surfaces()[static_cast<size_t>(index)].name);
        default: return PickListState.chosen_text;
        }
    };
    // The wall thickness dialog's size list shows what the size look-up finds.
    SizePickListSeams& z = size_pick_list_seams();
    // The look-up can also run while no size list is on screen; the null check then makes both
    // calls do nothing.
    z.clear = [] {
        if (DialogControls.size_list) DialogControls.size_list->clear_items();
    };
    z.add = [](const std::string& text) {
        if (DialogControls.size_list) DialogControls.size_list->add_item(text);
    };
}
