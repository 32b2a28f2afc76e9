// Component selection: fills the current-branch record with the chosen type, runs the data
// dialog the type needs on it, and puts the result into the current branch's list.
#include "dialogs/component_selection.h"

#include "calc/branch_change.h"
#include "calc/calc_seams.h"
#include "calc/derive.h"
#include "calc/geometry.h"
#include "calc/sizing.h"
#include "dialogs/catalogue_seams.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/input_dialog.h"
#include "fluids/library.h"
#include "fluids/pipe_specs.h"
#include "model/branch.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/seams.h"
#include "model/settings.h"
#include "solver/branch_predicates.h"
#include "solver/calc_entry.h"

#include "platform/winpath.h"
#include "platform/winui_dialog.h"

#include <cstdio>
#include <string>
#include <vector>

// Turns a row of the type table into a component of the current branch. apply_selection loads
// current_record from a neighbour, from the component being edited or from the paste record,
// enter_component runs the row's dialog on it, and only an accepted result reaches the list.
// current_record is borrowed as the scratch record, so its former content is saved first and put
// back after Use and after Cancel. The list is a ring closed by current_branch_head, and walks
// along it stop at that head. The hardware totals and the pump head are summed over the same ring.
ComponentSizingRecord ComponentSizing;
BRANCH ComponentPasteRecord;

namespace {

// The row number is part of the logic: fill_from_neighbour tests rows 31 and 32, library_path and
// enter_component test 45 to 49, and the result keeps its row in symbol_variant. Moving a row
// means changing those places too. The third number picks the case in enter_component, so row 28
// gives kind 300, sub kind 310 and case 4. Selectors 13 and 14 are not in the table;
// apply_selection puts them in for 0 and 4 when an existing component is edited.
constexpr ComponentTypeRow kRows[kComponentTypeRows] = {
    {100, 100, 0},                                                     // 0 pipe
    {700, 0, 7},      {700, 1, 8},      {700, 2, 1},                   // 1-3 bends
    {800, 0, 1},      {800, 1, 1},      {800, 2, 1},      {800, 3, 1}, // 4-7 elbows
    {200, 21, 2},     {200, 22, 2},     {200, 23, 2},                  // 8-10 valves
    {200, 10, 15},    {200, 30, 15},                                   // 11, 12
    {200, 40, 3},     {200, 51, 3},     {200, 52, 3},     {200, 53, 3},// 13-16
    {200, 61, 2},     {200, 62, 2},     {200, 63, 2},     {200, 71, 2}, {200, 73, 2},   // 17-21
    {200, 81, 3},     {200, 82, 3},     {200, 91, 3},     {200, 92, 3}, {200, 100, 3},
    {200, 110, 3},                                                     // 22-27
    {300, 310, 4},    {300, 320, 4},                                   // 28, 29 orifices
    {400, -127, 4},                                                    // 30 nozzle
    {500, 0, 5},      {600, 0, 5},                                     // 31 reducer, 32 enlarger
    {900, 1, 20},     {900, 2, 20},                                    // 33, 34 tees
    {1200, 1220, 11}, {1200, 1210, 12},                                // 35, 36 pumps
    {1100, 0, 1},     {1100, 1, 1},     {1100, 2, 1},                  // 37-39 exits
    {9999, -127, 9},                                                   // 40 custom
    {100, 1, 6},      {100, 2, 6},      {100, 3, 6},      {100, 4, 6}, // 41-44 conduits
    {9998, -127, 10}, {9997, -127, 16}, {9996, -127, 17}, {9995, -127, 18},
    {9994, -127, 19},                                                  // 45-49 library
    {300, 322, 4},    {300, 324, 4},    {300, 323, 4},                 // 50-52 orifices
    {1300, 320, 21},  {1300, 1, 22},    {1300, 1310, 23},              // 53-55 control valves
};

// Ends a walk round the ring: null, the head, the scratch record and a record of kind 10, the mark
// of a head, are no components.
bool is_component(const BRANCH* rec) {
    return rec && rec != &current_branch_head && rec != &current_record && rec->kind != 10;
}

int count_components() {
    int n = 0;
    // A head without kind 10 counts as an empty branch, and its links are not followed.
    if (current_branch_head.kind != 10) return 0;
    for (BRANCH* rec = current_branch_head.next; is_component(rec); rec = rec->next) ++n;
    return n;
}

// The current component by its remembered position; the last one (or the head) for 0.
BRANCH* component_at_position(int position, int count) {
    // Positions count from 1. The head returned for an empty branch fails is_component, which is
    // how apply_selection learns that there is no current component.
    if (count == 0) return &current_branch_head;
    BRANCH* rec = current_branch_head.next;
    if (position <= 0) {
        while (is_component(rec->next)) rec = rec->next;
        return rec;
    }
    // A position past the end stops at the last component: 5 in a branch of three gives the third.
    for (int i = 1; i < position && is_component(rec->next); ++i) rec = rec->next;
    return rec;
}

bool is_reducer(int kind) { return kind == 500 || kind == 600; }
// Covers table rows 46 to 49. Row 45 has kind 9998 and stays outside, so such a neighbour passes
// on its own size texts instead of having them looked up from the diameter.
bool is_library(int kind) { return kind >= 9994 && kind <= 9997; }

void set_text(BRANCH* rec, int id, const std::string& text) { set_param_text(rec, id, text.c_str()); }
// Turns a null text into an empty one, so callers need only test empty().
std::string text(BRANCH* rec, int id) {
    const char* t = get_param_text(rec, id);
    return t ? t : "";
}
// Writes the value first and its status after it, so the status passed in is the one that stands.
// Ids from kStatusCount up have no status slot and get the value alone.
void give_param(BRANCH* rec, int id, double v, uint8_t status) {
    set_param(rec, id, v);
    if (id < kStatusCount) rec->status[id] = status;
}

std::string fixed(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// The display texts of a reducer's or enlarger's two sizes, from its name when it has one.
void reducer_size_texts(BRANCH* rec, std::string& smallest, std::string& largest) {
    // A name ending in ", 2 X 4" and an inch mark gives "2" (after the comma, up to the next
    // space) and "4" (after the X, up to the inch mark).
    const std::string name = text(rec, 106);
    if (!name.empty()) {
        if (auto at = name.find(", "); at != std::string::npos) {
            const auto from = at + 2;
            // When the closing character is missing, npos - from is larger than the rest of the
            // name and substr runs to its end.
            smallest = name.substr(from, name.find(' ', from) - from);
        }
        if (auto at = name.find("X "); at != std::string::npos) {
            const auto from = at + 2;
            largest = name.substr(from, name.find('"', from) - from);
        }
        // "NONE" in the name means that the size has no nominal text, so the diameter itself is
        // shown: 3.5 becomes "3.500".
        if (smallest == "NONE") smallest = fixed("%.3f", get_param(rec, 11));
        if (largest == "NONE") largest = fixed("%.3f", get_param(rec, 36));
        return;
    }
    // A record without a name has no chosen sizes yet: the nominal size or else the diameter fills
    // the first text, and the second stays empty.
    smallest = text(rec, 88);
    if (smallest.empty() && is_set(get_param(rec, 11))) smallest = fixed("%0.3f", get_param(rec, 11));
    largest.clear();
}

// Limits live in two globals and both must be opened together. The search direction is left as it
// is.
void open_sizing_limits() {
    ComponentSizing.min_diameter = kNotSet;
    ComponentSizing.max_diameter = kNotSet;
    // The limits the size entries and lists honour.
    PermittedDiameterRange = PermittedDiameterRangeRecord{};
}

// Fills the scratch record of an added component from its neighbour; returns the neighbour's
// outlet elevation (0 without one).
double fill_from_neighbour(BRANCH* scratch, BRANCH* current, int count, int mode, int row) {
    // Opened before the neighbour is looked at, because a reducer or enlarger sets one of the
    // limits again further down.
    open_sizing_limits();
    const bool smart = ProgramSettings.smart_sizing == 1;
    BRANCH* from = nullptr;
    if (count == 0) {
        // An empty branch has no neighbour in the list, so BranchSizeSource stands in, provided
        // its diameter 36 is known.
        if (smart && BranchSizeSource.kind != 10 && is_set(get_param(&BranchSizeSource, 36))) from = &BranchSizeSource;
    } else if (smart && is_component(current) && is_set(get_param(current, 11))) {
        from = current;
    }
    // Smart sizing is off or no size is known: the new record starts blank, with only the default
    // pipe specification's data and no diameter.
    if (!from) {
        clear_branch_record(scratch);
        scratch->next = scratch->previous = nullptr;
        // The default pipe spec gives its surface and roughness; the current one stays.
        const PipeSpecRecord kept = CurrentPipeSpec;
        // This call replaces the global CurrentPipeSpec, so surface and roughness are copied out
        // before the kept record is put back.
        make_pipe_spec_current(ProgramSettings.default_spec_file);
        const std::string surface = CurrentPipeSpec.surface_condition;
        const double roughness = CurrentPipeSpec.roughness;
        CurrentPipeSpec = kept;
        set_ext_file_name_part(scratch, 3, ProgramSettings.default_spec_file.c_str());
        set_text(scratch, 108, surface);
        // The default pipe file's roughness, named by its surface: not one the user gave (a given
        // roughness is a "Custom Roughness", and would turn the surface into that as soon as a
        // size was chosen).
        give_param(scratch, 85, roughness, is_set(roughness) ? kStatusComputed : kStatusNotSet);
        return 0.0;
    }

    std::string nps = text(from, 88), schedule = text(from, 89);
    const std::string spec = get_ext_file_name_part(from, 3);
    const std::string surface = text(from, 108);
    const double roughness = get_param(from, 85);
    const double relative = get_param(from, 84);
    const double g67 = get_param(from, 67);
    const double elevation = is_set(get_param(from, 37)) ? get_param(from, 37) : 0.0;
    // Mode 3 inserts at the front of the list, so a new reducer or enlarger comes before its
    // neighbour. It takes the neighbour's diameter 11 and stores it as its own diameter 36, the
    // end where the two meet.
    const bool reducer_first = mode == 3 && (row == 31 || row == 32);
    double diameter = (from->kind == 300 || from->kind == 400 || reducer_first) ? get_param(from, 11)
                                                                                  : get_param(from, 36);
    double outside = get_param(from, 66);
    uint8_t outside_status = from->status[66];
    const uint8_t diameter_status =
        (is_reducer(from->kind) || is_library(from->kind)) ? from->status[36] : from->status[11];
    if (is_reducer(from->kind)) {
        std::string smallest, largest;
        reducer_size_texts(from, smallest, largest);
        nps = smallest;
        // With value 72 set, the outside diameter is not passed on. Value and status are cleared
        // together so that they agree.
        if (is_set(get_param(from, 72))) {
            outside = kNotSet;
            outside_status = kStatusNotSet;
        }
    }
    // A library component is matched by its diameter: the nominal size, outside diameter and
    // schedule come from the neighbour's pipe specification. The wall is a required argument that
    // is not used afterwards.
    if (is_library(from->kind)) {
        double wall = kNotSet;
        diameter_to_nps(spec.c_str(), diameter, nps, outside, schedule, wall);
    }
    // The limit keeps the free end on the right side of the known one. With a neighbour of 4.0 in,
    // a reducer in front of it gets a minimum of 4.0 and an enlarger a maximum of 4.0.
    if (reducer_first) {
        if (row == 31) ComponentSizing.min_diameter = diameter;
        else ComponentSizing.max_diameter = diameter;
    } else if (from->kind == 500) {
        // A component added after a reducer may not be larger than the end it joins; after an
        // enlarger it may not be smaller.
        ComponentSizing.max_diameter = diameter;
    } else if (from->kind == 600) {
        ComponentSizing.min_diameter = diameter;
    }

    clear_branch_record(scratch);
    // The scratch record is not a link of the ring, so it carries no neighbours.
    scratch->next = scratch->previous = nullptr;
    set_ext_file_name_part(scratch, 3, spec.c_str());
    set_text(scratch, 108, surface);
    give_param(scratch, 85, roughness, from->status[85]);
    // Only the shared end is known here. The nominal size and diameter 11 stay blank for the
    // dialog to fill.
    if (reducer_first) {
        give_param(scratch, 36, diameter, diameter_status);
        return elevation;
    }
    set_text(scratch, 88, nps);
    set_text(scratch, 89, schedule);
    // Relative roughness with the diameter turned from inches into feet: 0.00015 ft at 4.0 in is
    // 0.00015 / 0.3333 = 0.00045. If either value is missing, the neighbour's own ratio is used.
    const double rr = (is_set(roughness) && is_set(diameter)) ? roughness / (diameter * (1.0 / 12.0)) : relative;
    give_param(scratch, 84, rr, is_set(rr) ? kStatusComputed : kStatusNotSet);
    give_param(scratch, 11, diameter, diameter_status);
    give_param(scratch, 66, outside, outside_status);
    set_param(scratch, 67, g67);
    return elevation;
}

// One dialog to run: the kind and the resource number passed to run_input_dialog, and the
// parameter ids of its rows in the order shown. Left at its defaults it stands for no dialog,
// which run_choice counts as accepted.
struct DialogChoice {
    int kind = 0;   // 0: no dialog
    int resource = 0;
    std::vector<int> ids;
};

const std::vector<int> kPipeIds = {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69};
const std::vector<int> kSizeIds = {105, 88, 66, 89, 11};

// True with the Hazen-Williams or Manning option on. The pipe dialogs then use a different
// resource for the same ids.
bool liquid_method() {
    return (ProgramSettings.ProgramOptions & (kOptionHazenWilliams | kOptionManning)) != 0;
}

// Sub kinds 310 and 320 share the default pair; the other three have a resource of their own for
// adding and for editing.
int orifice_resource(int sub_kind, bool edit) {
    switch (sub_kind) {
    case 322: return edit ? 72 : 69;
    case 323: return edit ? 71 : 68;
    case 324: return edit ? 73 : 70;
    default: return edit ? 67 : 66;
    }
}

// Row must be 45 to 49, as row - 45 indexes the five folders without a check. Row 47 with the name
// P1 gives PUMPS\P1.PMP below the install folder.
std::string library_path(int row, const std::string& name) {
    static const char* const kFolders[] = {"LIBRARY\\%s.LIB", "FLIBRARY\\%s.LFD", "PUMPS\\%s.PMP",
                                           "PLIBRARY\\%s.LPD", "SLIBRARY\\%s.LSD"};
    char buf[512];
    std::snprintf(buf, sizeof buf, kFolders[row - 45], name.c_str());
    return plat::install_folder() + buf;
}

// The file's base name alone: a name from a record or a list never walks out of its folder.
std::string bare_name(const std::string& name) {
    // "..\PUMPS\P1" and "C:P1" both become "P1". A name that ends in a separator becomes empty,
    // which enter_component refuses.
    const auto at = name.find_last_of("\\/:");
    return at == std::string::npos ? name : name.substr(at + 1);
}

void find_nominal_for(BRANCH* rec) {
    const std::string schedule = text(rec, 89);
    // The lookup needs both the outside diameter and the schedule; with one missing the record
    // stays as it is.
    if (is_set(get_param(rec, 66)) && !schedule.empty()) find_nominal_size(rec, get_param(rec, 66), schedule.c_str());
}

// Runs the data dialog (1 Use); a kind of 0 needs none.
int run_choice(plat::Window* parent, const DialogChoice& c) {
    if (c.kind == 0) return 1;
    return run_input_dialog(parent, c.resource, c.kind, c.ids);
}

// A valve dialog shows the sizes of the standard pipe specification; the one before comes back after.
int run_with_standard_spec(plat::Window* parent, const DialogChoice& c) {
    // The name is copied because the next call replaces the record it sits in. The result is not
    // looked at before the former specification is reloaded, so Cancel brings it back too.
    const std::string previous = CurrentPipeSpec.file_name;
    make_pipe_spec_current(kDefaultPipeSpec);
    const int result = run_choice(parent, c);
    make_pipe_spec_current(previous);
    return result;
}

// The entry of the selector's data; 1 applied, 0 cancelled or not loaded.
int enter_component(plat::Window* parent, BRANCH* rec, int selector, int row, int mode, int count,
                    int position) {
    auto& tour = dialog_seams().tour_event;
    const bool smart = ProgramSettings.smart_sizing == 1;
    // With smart sizing a size taken from the neighbour needs no question. Modes 1 and 2 change an
    // existing component and still ask, and so does the first component of an empty branch.
    const bool sized_silently = smart && is_set(get_param(rec, 11)) && mode != 1 && mode != 2 && count > 0;
    DialogChoice c;
    switch (selector) {
    case 0:
    case 13: {
        // Looked up before the dialog opens, so that its rows start with the nominal size.
        find_nominal_for(rec);
        c.kind = 9004;
        c.ids = kPipeIds;
        if (selector == 13) {
            c.resource = liquid_method() ? 120 : 51;
            c.ids.push_back(86);
            c.ids.push_back(87);
        } else {
            c.resource = liquid_method() ? 121 : 17;
        }
        if (run_choice(parent, c) != 1) return 0;
        tour(13);
        return 1;
    }
    case 1: {
        // The table lists pipe ends only as kind 1100. In first place such a record becomes kind
        // 1000, or 1010 with value 74 at 0 for sub kind 1. Mode 0 adds after the current
        // component, so it is first only in an empty branch; other modes go by the position.
        const bool first = mode == 0 ? count == 0 : position <= 1;
        if (rec->kind == 1100 && first) {
            rec->kind = 1000;
            if (rec->sub_kind == 1) {
                rec->kind = 1010;
                give_param(rec, 74, 0.0, kStatusGiven);
            }
        }
        if ((rec->kind == 1000 || rec->kind == 1010) && rec->sub_kind == 2) {
            // This dialog also asks for value 74, which no neighbour supplies, so it runs even
            // when the size is already known.
            c = {9031, 61, {105, 88, 66, 89, 11, 74}};
        } else if (!sized_silently) {
            c = {9005, 23, kSizeIds};
        }
        // If neither branch chose a dialog, c still has kind 0 and the component is accepted at
        // once.
        return run_choice(parent, c) == 1;
    }
    case 2: return run_with_standard_spec(parent, {9006, 31, {88, 89, 11, 104, 103, 72, 117}}) == 1;
    case 3:
        // Wider than sized_silently: mode 1 and the first component of a branch also skip the
        // dialog here once a size is known.
        if (smart && is_set(get_param(rec, 11)) && mode != 2) return 1;
        return run_with_standard_spec(parent, {9007, 32, {88, 89, 11, 117}}) == 1;
    case 15:
        return run_with_standard_spec(parent, {9021, 58, {88, 89, 11, 104, 103, 72, 90, 73, 117}}) == 1;
    case 4:
    case 14: {
        const bool edit = selector == 14;
        if (!edit) {
            // A new orifice must not start with a value left in the record. Sub kinds 322 and 323
            // use 150, 324 uses 151, and editing keeps what is there.
            if (rec->sub_kind == 322 || rec->sub_kind == 323) set_param(rec, 150, kNotSet);
            if (rec->sub_kind == 324) set_param(rec, 151, kNotSet);
        }
        c = {9008, orifice_resource(rec->sub_kind, edit), {139, 140, 104, 103, 72}};
        if (rec->sub_kind == 322 || rec->sub_kind == 323) c.ids.push_back(150);
        if (rec->sub_kind == 324) c.ids.push_back(151);
        if (edit) {
            c.ids.push_back(86);
            c.ids.push_back(77);
        }
        if (run_choice(parent, c) != 1) return 0;
        if (edit) {
            tour(58);
        } else {
            tour(57);
            // A new orifice without a diameter 36 takes diameter 11 with its status, so both ends
            // carry the same size.
            if (!is_set(get_param(rec, 36))) give_param(rec, 36, get_param(rec, 11), rec->status[11]);
        }
        return 1;
    }
    case 5: {
        std::string smallest, largest;
        reducer_size_texts(rec, smallest, largest);
        // Handed over through a global, so the texts must be set before the dialog starts.
        ReducerSizeTexts.inlet = smallest;
        ReducerSizeTexts.outlet = largest;
        // The rows say Minimum and Maximum Diameter: an enlarger's smaller end is its inlet, a
        // reducer's its outlet, so a reducer's rows show its outlet first.
        const std::vector<int> ids = rec->kind == 500 ? std::vector<int>{140, 139, 72, 232, 90, 73}
                                                      : std::vector<int>{139, 140, 72, 232, 90, 73};
        const int result = run_choice(parent, {9009, 136, ids});
        // The limits from fill_from_neighbour were meant for this dialog only. They are opened
        // before the result is tested, so after Cancel as well.
        open_sizing_limits();
        return result == 1;
    }
    case 6: return run_choice(parent, {9010, 53, {142, 143, 80, 46, 108, 85, 84}}) == 1;
    case 7: return run_choice(parent, {9011, 29, {105, 88, 66, 89, 11, 75, 74}}) == 1;
    case 8: return run_choice(parent, {9012, 30, {105, 88, 66, 89, 11, 75}}) == 1;
    case 9: return run_choice(parent, {9013, 37, {105, 88, 66, 89, 11, 81, 95, 80, 83, 106, 117}}) == 1;
    case 11:
    case 12:
        // An unset value 125 starts at 100 and counts as given; a value already in the record is
        // kept.
        if (!is_set(get_param(rec, 125))) give_param(rec, 125, 100.0, kStatusGiven);
        if (selector == 11) return run_choice(parent, {9015, 45, {106, 141, 125, 131, 121}}) == 1;
        return run_choice(parent, {9016, 46, {106, 141, 123, 124, 125, 121}}) == 1;
    case 20:
        if (sized_silently) return 1;
        return run_choice(parent, {9005, 23, kSizeIds}) == 1;
    case 21: return run_choice(parent, {9017, 125, {106, 88, 89, 11, 161, 162, 117}}) == 1;
    case 22:
    case 23:
        return run_choice(parent, {9018, selector == 22 ? 126 : 127, {106, 88, 89, 11, 163, 162, 117}}) == 1;
    case 10:
    case 16:
    case 17:
    case 18:
    case 19: {
        if (row < kLibraryConstant || row > kLibraryConstant + 4) return 0;
        // Editing names the entry stored in the record itself; adding or changing the type takes
        // the one last picked in the catalogue.
        std::string name = mode == 2 || mode == 5 ? get_ext_file_name_part(rec, 2)
                                                  : ComponentCatalogue.last_library_component;
        name = bare_name(name);
        if (name.empty()) return 0;
        if (mode == 5) {
            // Mode 5 edits the library file rather than the record, so the entry is loaded again
            // afterwards to bring the changes in. No data dialog follows.
            catalogue_seams().run_data_utility("edit", library_path(row, name));
            load_library_component(row, rec, name);
            return is_set(rec->kind) ? 1 : 0;
        }
        load_library_component(row, rec, name);
        // A kind that is not set after loading means that no entry was read, and the selection
        // ends as cancelled.
        if (!is_set(rec->kind)) return 0;
        // An entry that brings its own size is not asked for one: rows 45 and 48 then use a
        // shorter dialog.
        const bool given_size = rec->status[11] == kStatusGiven;
        switch (row) {
        case 45: c = given_size ? DialogChoice{9108, 114, {117}} : DialogChoice{9022, 7018, kSizeIds}; break;
        case 46: c = {9108, 114, {117}}; break;
        case 47:
            if (!is_set(get_param(rec, 125))) give_param(rec, 125, 100.0, kStatusGiven);
            c = {9108, 115, {125}};
            break;
        case 48:
            c = given_size ? DialogChoice{9033, 77, {152, 117}}
                           : DialogChoice{9033, 76, {105, 88, 66, 89, 11, 152, 117}};
            break;
        default:
            // A size already known, from the neighbour or the entry, leaves only 117 to ask. Mode
            // 2 goes to the size dialog regardless, so that the size can be changed.
            if (mode != 2 && is_set(get_param(rec, 11))) {
                c = {9108, 114, {117}};
            } else {
                // The entry's size range bounds the sizes offered.
                ComponentSizing.min_diameter = rec->control_block[6];
                ComponentSizing.max_diameter = rec->control_block[7];
                c = {9022, 79, {105, 88, 66, 89, 11, 117}};
                if (run_choice(parent, c) != 1) return 0;
                // The size was chosen just now, so the values that depend on diameter 11 are
                // derived before returning. This branch therefore runs its dialog itself and not
                // through the shared call below.
                derive_dependent_parameters(rec, 11, 0);
                return 1;
            }
        }
        return run_choice(parent, c) == 1;
    }
    default: return 0;
    }
}

}  // namespace

const ComponentTypeRow& component_type_row(int row) {
    // Returned for a row outside the table; its selector -1 matches no case in enter_component.
    static const ComponentTypeRow none{-127, -127, -1};
    return row >= 0 && row < kComponentTypeRows ? kRows[row] : none;
}

namespace {
ComponentSelectionSeams default_seams() {
    ComponentSelectionSeams s;
    // Until another function is installed, each line of the hardware list is empty.
    s.component_keyword = [](const BRANCH*) { return std::string(); };
    s.recalculate_record = [](BRANCH* rec) { recalculate_branch(rec, 0); };
    s.calculate_branch = [](plat::Window* parent) { calculate_branch(0, parent, 1, 0, 0); };
    return s;
}

// The records start cleared on first use; the seams keep what the program installed.
void reset_records() {
    ComponentSizing = ComponentSizingRecord{};
    clear_branch_record(&ComponentPasteRecord);
    ComponentPasteRecord.next = ComponentPasteRecord.previous = nullptr;
    clear_branch_record(&BranchSizeSource);
    BranchSizeSource.next = BranchSizeSource.previous = nullptr;
}

bool g_ready = false;
// Clears the global records once. Later calls do nothing, so a component stored for Paste in the
// meantime survives.
void make_ready() {
    if (g_ready) return;
    g_ready = true;
    reset_records();
}
}  // namespace

ComponentSelectionSeams& component_selection_seams() {
    // Built on the first call, so it can be used during start-up whatever order the globals are
    // created in.
    static ComponentSelectionSeams seams = default_seams();
    return seams;
}

void reset_component_selection() {
    // Marks the records as ready, since they are cleared right here; otherwise the next make_ready
    // would wipe what was stored after the reset.
    g_ready = true;
    component_selection_seams() = default_seams();
    reset_records();
}

namespace {

// ComponentEditMode decides the work: 0 adds after the current component, 3 adds at the front, 4
// pastes, 1 changes the type and keeps the size, 2 edits the data and 5 edits the library entry
// behind it.
int apply_selection(plat::Window* parent, int row) {
    make_ready();
    if (row < 0 || row >= kComponentTypeRows) return 0;
    const int mode = DialogState.ComponentEditMode;
    BRANCH* scratch = &current_record;
    BRANCH saved;
    // The dialogs work directly on current_record, so its content is saved before the first
    // change.
    copy_branch_record(&saved, scratch);
    auto restore_head = [&] { copy_branch_record(scratch, &saved); };

    const int position = catalogue_seams().current_component_position();
    dialog_seams().select_component(position);
    const int count = count_components();
    BRANCH* current = component_at_position(position, count);
    const bool has_current = is_component(current);

    // Modes that work on the current component need one.
    if ((mode == 1 || mode == 2 || mode == 5) && !has_current) return 0;

    double elevation = 0.0;
    bool applied = false;
    switch (mode) {
    case 1:
        copy_branch_record(scratch, current);
        reset_hardware_keep_size(scratch);
        break;
    case 2:
    case 5: copy_branch_record(scratch, current); break;
    case 4:
        // A paste record that is empty or holds a head puts nothing into the list. A good one
        // needs no dialog and counts as applied.
        if (!is_set(ComponentPasteRecord.kind) || ComponentPasteRecord.kind == 10) return 0;
        copy_branch_record(scratch, &ComponentPasteRecord);
        applied = true;
        break;
    case 0:
    case 3: elevation = fill_from_neighbour(scratch, current, count, mode, row); break;
    default: return 0;
    }
    if (mode == 1 || mode == 2 || mode == 5) {
        // An edited component starts at the outlet elevation of the one before it. For the first
        // component that is the head, which is_component rejects, so the elevation stays 0.
        BRANCH* before = current->previous;
        if (is_component(before) && is_set(get_param(before, 37))) elevation = get_param(before, 37);
    } else if (mode == 4 && has_current && is_set(get_param(current, 37))) {
        elevation = get_param(current, 37);
    }

    const ComponentTypeRow& type = kRows[row];
    int selector = type.selector;
    // Only new or changed types take kind and sub kind from the table. Editing keeps the record's
    // own, for example the 1000 that a first pipe end was given.
    if (mode == 0 || mode == 1 || mode == 3) {
        scratch->kind = static_cast<int16_t>(type.kind);
        scratch->sub_kind = static_cast<int16_t>(type.sub_kind);
    } else if (selector == 0) {
        selector = 13;
    } else if (selector == 4) {
        selector = 14;
    }
    if (mode != 4) applied = enter_component(parent, scratch, selector, row, mode, count, position) == 1;
    if (!applied) {
        // The list has not been touched up to here, so putting the scratch record back is enough
        // to cancel.
        restore_head();
        return 0;
    }

    BRANCH result;
    // Must come before restore_head, which overwrites the scratch record with the saved content.
    copy_branch_record(&result, scratch);
    restore_head();
    dialog_seams().tour_event(55);
    dialog_seams().select_component(position);
    describe_component(&result, 0);
    result.symbol_variant = static_cast<int16_t>(row);

    // Pipes, and components with a given change in value 46, end higher or lower than they start:
    // elevation 10 with a change of 5 gives 10 in value 12 and 15 in value 37. Others stay level
    // and their change becomes 0. An unset change on a pipe counts as 0 but stays unset.
    if (result.kind == 100 || result.status[46] == kStatusGiven) {
        const double change = is_set(get_param(&result, 46)) ? get_param(&result, 46) : 0.0;
        set_param(&result, 12, elevation);
        set_param(&result, 37, elevation + change);
    } else {
        set_param(&result, 12, elevation);
        set_param(&result, 37, elevation);
        set_param(&result, 46, 0.0);
    }

    BRANCH* target = current;
    int new_position = position;
    if (mode == 0 || mode == 3 || mode == 4) {
        // The new record stays on the heap as a link of the ring; result is only a local copy.
        BRANCH* rec = new BRANCH;
        init_blank_record(rec, 1);
        clear_branch_record(rec);
        copy_branch_record(rec, &result);
        // The list is a ring through the head: the first component's back link and the last
        // one's forward link are the head.
        BRANCH* after = (mode == 3 || !has_current) ? &current_branch_head : current;
        // A head that was never linked has a null next and is treated as a ring of one. The new
        // record then gets the head on both sides.
        BRANCH* following = after->next ? after->next : &current_branch_head;
        // Without this mark count_components would go on reporting an empty branch.
        current_branch_head.kind = 10;
        rec->previous = after;
        rec->next = following;
        after->next = rec;
        following->previous = rec;
        // Counts from the front to find the new place: inserted after the second component, it
        // becomes 3.
        new_position = 1;
        for (BRANCH* r = current_branch_head.next; r != rec; r = r->next) ++new_position;
        component_selection_seams().recalculate_record(rec);
        target = rec;
    } else {
        // The copy also overwrites the links, so they are kept and put back. The record stays at
        // its address, and its neighbours need no change.
        BRANCH* next = current->next;
        BRANCH* previous = current->previous;
        copy_branch_record(current, &result);
        current->next = next;
        current->previous = previous;
    }
    dialog_seams().select_component(new_position);

    {
        BusyScope busy(1);
        derive_dependent_parameters(target, 11, 0);
        CatalogueSeams& c = catalogue_seams();
        // The change is stored before it is applied, and the branch is loaded again only after the
        // direction and limits are back at their defaults.
        c.store_branch();
        apply_branch_change(&current_branch_head, 113);
        ComponentSizing.direction = 1;
        open_sizing_limits();
        c.load_branch();
        if (mode == 2 || mode == 5) {
            // Only edits solve the whole branch here. The second load then picks up the solved
            // values.
            component_selection_seams().calculate_branch(parent);
            c.load_branch();
        }
    }
    return 1;
}

}  // namespace

int apply_component_selection(plat::Window* parent, int row) {
    // Each component's dialogs start with the sizes open and leave them open, whether they end
    // with Use or Cancel: a limit set for one component (a reducer's other end, a sizing range)
    // never bounds the sizes of the next one, in this network or the next.
    open_sizing_limits();
    const int result = apply_selection(parent, row);
    open_sizing_limits();
    return result;
}

void update_hardware_totals() {
    make_ready();
    plat::Control* list = DialogControls.hardware_list;
    // Without an open hardware list nothing is refreshed, the elevations included.
    if (!list) return;
    list->clear_items();
    double elevation = is_set(get_param(&current_branch_head, 12)) ? get_param(&current_branch_head, 12) : 0.0;
    for (BRANCH* rec = current_branch_head.next; is_component(rec) && is_set(rec->kind); rec = rec->next) {
        // Each component starts where the last one ended. From 10 with changes of 5, unset and -2,
        // the outlets are 15, 15 and 13; the head then gets 13 as its end and 3 as its total
        // change.
        set_param(rec, 12, elevation);
        const double change = get_param(rec, 46);
        if (is_set(change)) elevation += change;
        set_param(rec, 37, elevation);
        list->add_item(component_selection_seams().component_keyword(rec));
    }
    const double start = get_param(&current_branch_head, 12);
    set_param(&current_branch_head, 37, elevation);
    // An unset start counts as 0, as in the loop, but is itself left unset.
    set_param(&current_branch_head, 46, elevation - (is_set(start) ? start : 0.0));
}

double branch_pump_head() {
    const double dp = get_param(&current_branch_head, 91);
    // Needs value 91 on the head and at least one component; a null link counts as none.
    if (!is_set(dp) || !is_component(current_branch_head.next)) return kNotSet;
    double sum = 0.0;
    for (BRANCH* rec = current_branch_head.next; is_component(rec); rec = rec->next) {
        // Library pumps have kind 9996; those of sub kind 1220 are left out of the sum.
        const bool pump = rec->kind == 1200 || (rec->kind == 9996 && rec->sub_kind != 1220);
        const double head = get_param(rec, 92);
        if (pump && is_set(head)) sum += head;
    }
    // Pump heads that add to the flow are negative, so the sign is turned: -50 and -30 give 80 ft.
    if (sum < 0.0) return -sum;
    const double density = get_param(&current_branch_head, 3);
    // Without a negative sum the pressure difference is turned into a head: 10 psi at 62.4 lb/ft3
    // is 10 * 144 / 62.4 = 23.1 ft. An unset or zero density cannot be divided by and gives
    // kNotSet.
    if (dp > 0.0 && is_set(density) && density > 0.0) return dp * 144.0 / density;
    return kNotSet;
}

void install_component_selection_seams() {
    // The selection's own services are there from the start, not only once a selection ran.
    make_ready();
    // The catalogue expects a bool, so only a result of 1 counts as applied.
    catalogue_seams().apply_component_selection = [](plat::Window& parent, int row) {
        return apply_component_selection(&parent, row) == 1;
    };
}
