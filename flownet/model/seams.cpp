// Plain defaults of the data model's seams.
#include "model/seams.h"

#include "model/branch.h"
#include "model/params.h"

namespace {

// One value serves as a stack because each begin_busy hands back the level it replaced; the
// matching end_busy calls must therefore come in reverse order.
int g_busy_level = 0;

void install_defaults(ModelSeams& s) {
    g_busy_level = 0;
    s.begin_busy = [](int level) {
        int previous = g_busy_level;
        g_busy_level = level;
        return previous;
    };
    s.end_busy = [](int previous) { g_busy_level = previous; };
    s.fluid_display_name = [](const std::string& fluid) -> std::string {
        if (fluid == "WATER") return "Water";
        if (fluid == "CUSTOMGAS") return "Ideal Gas";
        return fluid;
    };
    s.read_spec_title = [](const std::string&) { return std::string(); };
    s.find_pipe_spec = [](const std::string& name) { return name; };
    s.gas_family_member = [] { return GasFamilyMember{}; };
    s.clear_parameter = default_clear_parameter;
    s.clear_derived_values = default_clear_derived_values;
}

// Indexes status without a range check, so id must be below kStatusCount. A given status is
// dropped too, unlike in default_clear_parameter.
void clear_with_status(BRANCH* rec, int id) {
    set_param(rec, id, kNotSet);
    rec->status[id] = kStatusNotSet;
}

}  // namespace

ModelSeams* model_seams_detail::installed = nullptr;

ModelSeams& model_seams_detail::first_use() {
    // Built on first use, so that the defaults exist whatever the order of static initialisation.
    static ModelSeams seams = [] {
        ModelSeams s;
        install_defaults(s);
        return s;
    }();
    installed = &seams;
    return seams;
}

// Refills the same object, so references already held, such as the one in a BusyScope, stay valid.
void reset_model_seams() { install_defaults(model_seams()); }

namespace {
void (*g_stale_description_maker)(BRANCH*) = nullptr;
}  // namespace

void set_stale_description_maker(void (*make)(BRANCH* rec)) { g_stale_description_maker = make; }

void make_stale_description_of(BRANCH* rec) {
    if (rec && rec->description_stale && g_stale_description_maker) g_stale_description_maker(rec);
}

void make_stale_descriptions(BRANCH* head) {
    void (*const make)(BRANCH*) = g_stale_description_maker;
    if (!head || !make) return;
    int guard = 0;
    // The walk ends at a null link, at the head or at a record of kind 10; the guard stops a
    // damaged chain that never comes back to the head.
    for (BRANCH* r = head->next; r && r != head && r->kind != 10 && ++guard <= 1000000; r = r->next)
        if (r->description_stale) make(r);
}

int default_busy_level() { return g_busy_level; }

void default_clear_parameter(BRANCH* rec, int id, int keep_given_head) {
    if (!rec || id < 0) return;
    const bool has_status = id < kStatusCount;
    if (rec->kind == 10 && keep_given_head == 1 && has_status && rec->status[id] == kStatusGiven) return;
    // The valve keeps the pressure it is set to hold: parameter 26 for sub-kind 1, parameter 1 for
    // sub-kind 1310.
    if (rec->kind == 1300 && rec->sub_kind == 1 && id == 26) return;
    if (rec->kind == 1300 && rec->sub_kind == 1310 && id == 1) return;
    if (id == 88 || id == 89 || id == 106 || id == 107) set_param_text(rec, id, "");
    else if (id == 110) set_param_int(rec, id, -127);
    else set_param(rec, id, kNotSet);
    // A cleared value no longer counts as given, while other statuses stay as they were.
    if (has_status && rec->status[id] == kStatusGiven) rec->status[id] = kStatusComputed;
}

// Mode 1 skips the second list and mode 2 the first; another mode clears both. Id 34 stands in
// both lists, so it goes in each mode.
void default_clear_derived_values(BRANCH* rec, int mode) {
    if (!rec) return;
    rec->limited_flow = 0;
    rec->reverse_flow = 0;
    rec->fluid_changed = 0;
    rec->entry_flag = 0;
    if (mode != 2)
        for (int id : {0, 1, 3, 4, 5, 6, 7, 8, 13, 14, 15, 34, 42}) clear_with_status(rec, id);
    if (mode != 1)
        for (int id : {17, 25, 26, 28, 29, 30, 31, 32, 33, 34, 38, 39, 40, 43}) clear_with_status(rec, id);
    for (int id : {44, 78, 91, 92, 118, 119}) clear_with_status(rec, id);
    // These two lose only their status; their values are left in place.
    rec->status[139] = rec->status[140] = kStatusNotSet;
    const int kind = rec->kind;
    if (kind == 100 || kind == 300 || kind == 400 || kind == 10) {
        for (int id : {47, 77, 81, 83, 86, 87, 95}) clear_with_status(rec, id);
        if (kind != 10) clear_with_status(rec, 93);
    }
}
