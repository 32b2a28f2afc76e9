// Networks built in code: elements on the editor's grid, branch lists made the way the branch
// dialogs leave them (the head's fluid state worked out, given values marked given, the change
// passed along the branch) and stored in their working files.
#include "netbuild/network_builder.h"

#include "calc/branch_change.h"
#include "calc/clearing.h"
#include "fluids/fluid_props.h"
#include "fluids/library.h"
#include "fluids/water_state.h"
#include "fluids/water_tables.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/branch_file.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/network_file.h"
#include "model/network_services.h"
#include "model/params.h"
#include "solver/branch_edits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The editor's grid: one element per cell of 50 by 45 world units.
constexpr int kCellWidth = 50;
constexpr int kCellHeight = 45;
// Branch ends meeting at a junction may differ this much in inside diameter.
constexpr double kJunctionDiameterTolerance = 0.02;

struct BuildRecord {
    BuiltShape shape = BuiltShape::Editor;
    int32_t next_branch = 1;
    int32_t next_junction = 9999;
    int32_t fluid_source = 0;   // the branch that carries the network's fluid state
    std::vector<BranchEnds> ends;
    // Where the search for the next free element key starts, and the element count when the
    // last key was given (its element counted).
    int32_t key_from = 1;
    int32_t elements_then = 0;
};
BuildRecord Build;

// The lowest key no element holds, as the editor gives it. Elements built one after another only
// take keys, so none below the last one given comes free meanwhile and the search goes on from
// there (from 1 every time, a network of thousands of elements took minutes to build); after an
// element has gone it starts from 1 again.
int32_t next_element_key() {
    if (Network.ElementCount <= Build.elements_then) Build.key_from = 1;
    int32_t key = Build.key_from;
    while (key <= 9998 && find_element(key, 1)) ++key;
    Build.key_from = key;
    Build.elements_then = Network.ElementCount;
    return key;
}

void give(BRANCH* rec, int id, double v) {
    set_param(rec, id, v);
    if (id >= 0 && id < kStatusCount) rec->status[id] = kStatusGiven;
}

// Leg ends in world units from the element's position, where the editor looks for them.
int32_t leg_end_point(const NetworkElement& e, int leg) {
    static const int dx[4] = {-9, 16, 41, 16};
    static const int dy[4] = {14, -8, 14, 37};
    return pack_point(static_cast<int16_t>(e.x + dx[leg]), static_cast<int16_t>(e.y + dy[leg]));
}

// The elements of the open network whose kind lies in [lo, hi], in list order.
std::vector<NetworkElement*> elements_of_kind(int32_t lo, int32_t hi) {
    std::vector<NetworkElement*> found;
    NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next)
        if (e->kind >= lo && e->kind <= hi) found.push_back(e);
    return found;
}

NetworkElement* place(int32_t kind, int32_t number, int col, int row) {
    NetworkElement* e = append_network_element(kind, number);
    e->key = next_element_key();
    e->x = static_cast<int16_t>(col * kCellWidth);
    e->y = static_cast<int16_t>(row * kCellHeight);
    for (int leg = 0; leg < 4; ++leg)
        if (e->links[leg] >= 0) e->end_points[leg] = leg_end_point(*e, leg);
    return e;
}

void fluid_head(const FluidSpec& f) {
    BRANCH* h = &current_branch_head;
    clear_branch_record(h);
    h->kind = 10;
    switch (f.kind) {
    case FluidSpec::Water:
        set_ext_file_name_part(h, 1, "WATER");
        h->fluid_type = 3;
        set_param_int(h, 114, 3);
        give(h, 50, f.temperature);
        give(h, 51, f.pressure);
        water_state(h);
        break;
    case FluidSpec::SaturatedSteam:
    case FluidSpec::Steam:
        // Steam is water in the vapour phase: the steam tables give its state, and as a
        // compressible fluid its state is fixed at the inlet.
        set_ext_file_name_part(h, 1, "WATER");
        h->fluid_type = 1;
        set_param_int(h, 114, 1);
        give(h, 51, f.pressure);
        if (f.kind == FluidSpec::SaturatedSteam) {
            set_param_int(h, 110, kWaterTwoPhase);
            give(h, 101, 100.0);
        } else {
            give(h, 50, f.temperature);
        }
        water_state(h);
        // The gas formulas want the molecular weight and the isentropic exponent, which the
        // steam tables do not give: 1.135 for dry saturated steam and 1.3 for superheated steam
        // (Zeuner's figures, as in the handbooks).
        give(h, 48, 18.015);
        give(h, 9, f.kind == FluidSpec::SaturatedSteam ? 1.135 : 1.3);
        break;
    case FluidSpec::Gas: {
        std::string name = f.fluid_file;
        set_ext_file_name_part(h, 1, name.c_str());
        load_branch_fluid(name, h);
        h->fluid_type = 1;
        set_param_int(h, 114, 1);
        give(h, 50, f.temperature);
        give(h, 51, f.pressure);
        // The first pass finds the gas's specific volume from the real-gas law; marked as a new
        // fluid state, the second carries the state into the inlet values, as the fluid dialog's
        // OK does.
        calculate_along_branch(h);
        h->fluid_changed = 1;
        break;
    }
    }
    calculate_along_branch(h);
}

BRANCH* append_component(const ComponentSpec& c) {
    BRANCH* head = &current_branch_head;
    BRANCH* r = new BRANCH;
    init_record(r, 1);
    clear_branch_record(r);
    r->kind = c.kind;
    r->sub_kind = c.sub_kind;
    if (!c.pump_file.empty()) load_library_component(kLibraryPump, r, c.pump_file);
    r->count = c.count;
    r->opening = 100.0;
    if (c.option_code != -127) r->option_code = c.option_code;
    if (c.inside_diameter > 0) give(r, 11, c.inside_diameter);
    if (c.outlet_diameter > 0) give(r, 36, c.outlet_diameter);
    for (const auto& [id, v] : c.given) give(r, id, v);
    BRANCH* last = head->previous && head->previous != head ? head->previous : head;
    last->next = r;
    r->previous = last;
    r->next = head;
    head->previous = r;
    return r;
}

// A branch as the data dialogs leave it: its fluid, its hardware and the values the user gave.
// What its own calculation worked out from them (flows, velocities, the end pressures not given,
// the state along its components) is not stored: the solution finds those. A compressible branch
// other than the fluid-state node keeps no end state either; the solution carries the state to it
// through the junctions.
void keep_entered_values(BRANCH* h, bool fluid_source) {
    std::vector<std::pair<int, double>> given;
    for (int id : {1, 26, 13, 14, 15, 34, 38, 39, 40, 17, 91, 92})
        if (h->status[id] == kStatusGiven) given.emplace_back(id, get_param(h, id));
    const auto forget = [](BRANCH* r, int id) {
        set_param(r, id, kNotSet);
        r->status[id] = kStatusNotSet;
    };
    const double code = get_param(h, 114);
    const bool liquid = is_set(code) && static_cast<int>(code) == 3;
    if (!liquid && !fluid_source) {
        reset_branch_results(h, 0);
        for (int id : {50, 51}) forget(h, id);
    } else {
        for (int id : {13, 14, 15, 34, 42, 38, 39, 40, 43, 17, 44, 78, 91, 92}) forget(h, id);
        // A liquid's end pressures are the user's; a compressible source's inlet state comes
        // from its fluid state.
        if (liquid)
            for (int id : {1, 26}) forget(h, id);
        for (BRANCH* r = h->next; r && r != h && r->kind != 10; r = r->next)
            for (int id : {1, 26, 13, 14, 15, 34, 42, 38, 39, 40, 43, 17, 44, 78, 91, 92}) forget(r, id);
    }
    for (const auto& [id, v] : given) give(h, id, v);
}

double outlet_of(const ComponentSpec& c) { return c.outlet_diameter > 0 ? c.outlet_diameter : c.inside_diameter; }

bool diameters_agree(double a, double b) {
    if (a <= 0 || b <= 0) return true;
    return std::fabs(a - b) <= kJunctionDiameterTolerance * std::fmin(a, b);
}

// The diameter of element n's end that faces the junction j; -127 when n is no built branch.
double end_diameter_at(int32_t branch, int32_t junction) {
    const NetworkElement* e = find_element_by_number(branch);
    if (!e || e->kind > 2) return kNotSet;
    for (const BranchEnds& b : Build.ends) {
        if (b.number != branch) continue;
        // Legs 1 and 2 are the inlet of a branch that is not reversed.
        const bool at_first_legs = e->links[0] == junction || e->links[1] == junction;
        return (at_first_legs != (e->reversed != 0)) ? b.inlet_diameter : b.outlet_diameter;
    }
    return kNotSet;
}

}  // namespace

FluidSpec water_fluid(double temperature, double pressure) { return {FluidSpec::Water, "", temperature, pressure}; }
FluidSpec saturated_steam_fluid(double pressure) { return {FluidSpec::SaturatedSteam, "", kNotSet, pressure}; }
FluidSpec gas_fluid(const std::string& fluid_file, double temperature, double pressure) {
    return {FluidSpec::Gas, fluid_file, temperature, pressure};
}

ComponentSpec pipe(double inside_diameter, double length, double roughness) {
    ComponentSpec c;
    c.kind = 100;
    c.sub_kind = 100;
    c.inside_diameter = inside_diameter;
    c.given = {{80, length}, {85, roughness}};
    return c;
}

ComponentSpec elbow(double inside_diameter, int count) {
    ComponentSpec c;
    c.kind = 800;
    c.sub_kind = 1;
    c.inside_diameter = inside_diameter;
    c.count = static_cast<int16_t>(count);
    return c;
}

ComponentSpec gate_valve(double inside_diameter) {
    ComponentSpec c;
    c.kind = 200;
    c.sub_kind = 10;
    c.inside_diameter = inside_diameter;
    return c;
}

ComponentSpec reducer(double inlet_diameter, double outlet_diameter) {
    ComponentSpec c;
    c.kind = 500;
    c.sub_kind = 0;
    c.inside_diameter = inlet_diameter;
    c.outlet_diameter = outlet_diameter;
    c.option_code = 1;
    return c;
}

ComponentSpec enlarger(double inlet_diameter, double outlet_diameter) {
    ComponentSpec c = reducer(inlet_diameter, outlet_diameter);
    c.kind = 600;
    return c;
}

ComponentSpec size_change(double inlet_diameter, double outlet_diameter) {
    return inlet_diameter > outlet_diameter ? reducer(inlet_diameter, outlet_diameter)
                                            : enlarger(inlet_diameter, outlet_diameter);
}

ComponentSpec catalogue_pump(const std::string& pump_file, double inlet_diameter, double outlet_diameter) {
    ComponentSpec c;
    c.kind = 9996;
    c.sub_kind = 0;
    c.pump_file = pump_file;
    c.inside_diameter = inlet_diameter;
    c.outlet_diameter = outlet_diameter;
    c.given = {{125, 100.0}};   // running
    return c;
}

void begin_built_network(BuiltShape shape) {
    reset_network();
    reset_branch_cache();
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    current_branch_head.kind = 10;
    reset_branch_description();
    Network.CurrentElement = 0;
    Network.LastBranch = 0;
    Build = BuildRecord{};
    Build.shape = shape;
}

int32_t add_junction(int32_t kind, int col, int row) {
    if (kind < 3 || kind > 7) return 0;
    const int32_t number = Build.next_junction--;
    place(kind, number, col, row);
    Network.CurrentElement = number;
    make_tee_item_list(0, kind);
    return number;
}

int32_t add_branch(const BranchSpec& spec, int col, int row, Heading heading) {
    const int32_t number = Build.next_branch++;
    const bool vertical = heading == Heading::South || heading == Heading::North;
    NetworkElement* e = place(vertical ? 2 : 1, number, col, row);
    e->reversed = heading == Heading::West || heading == Heading::North ? 1 : 0;
    // The editor lets one branch end define the network's fluid state: the first branch's inlet.
    const bool editor = Build.shape == BuiltShape::Editor;
    const bool source = !editor || Build.fluid_source == 0;
    if (source && editor) Build.fluid_source = number;
    e->fluid_state_defined = source ? 1 : 0;
    if (editor) e->fluid_state_end = source ? 1 : 0;
    e->has_hardware = spec.components.empty() ? 0 : 1;
    store_branch_list(number, spec, source);

    BranchEnds ends;
    ends.number = number;
    if (!spec.components.empty()) {
        ends.inlet_diameter = spec.components.front().inside_diameter;
        ends.outlet_diameter = outlet_of(spec.components.back());
    }
    Build.ends.push_back(ends);
    return number;
}

void store_branch_list(int32_t number, const BranchSpec& spec, bool source,
                       const std::vector<std::pair<int, double>>& given) {
    const bool editor = Build.shape == BuiltShape::Editor;
    Network.CurrentElement = number;
    Network.LastBranch = number;
    release_branch_records(&current_branch_head);
    reset_branch_description();
    set_fixed_text(BranchDescription.branch_name, sizeof BranchDescription.branch_name, spec.name.c_str());
    fluid_head(spec.fluid);
    for (const ComponentSpec& c : spec.components) append_component(c);
    BRANCH* h = &current_branch_head;
    if (spec.inlet_pressure > 0) give(h, 1, spec.inlet_pressure);
    if (spec.outlet_pressure > 0) give(h, 26, spec.outlet_pressure);
    if (spec.mass_flow > 0) give(h, 13, spec.mass_flow);
    if (spec.volumetric_flow > 0) give(h, 14, spec.volumetric_flow);
    for (const auto& [id, v] : given) give(h, id, v);
    propagate_branch_change(h, 1110);
    // The whole-branch change derives a compressible head's end state again and so drops the end
    // pressures entered before it: they are entered once more, each passed along as the data
    // dialog passes a typed value.
    if (h->fluid_type != 3) {
        if (spec.inlet_pressure > 0) {
            give(h, 1, spec.inlet_pressure);
            propagate_branch_change(h, 1);
        }
        if (spec.outlet_pressure > 0) {
            give(h, 26, spec.outlet_pressure);
            propagate_branch_change(h, 26);
        }
        // A steam head's pressure rule clears its water state; the steam tables give it again.
        if (spec.fluid.kind == FluidSpec::SaturatedSteam || spec.fluid.kind == FluidSpec::Steam) {
            water_state(h);
            calculate_along_branch(h);
        }
    }
    if (editor) keep_entered_values(h, source);
    store_branch(number, 0);
}

int join_adjacent_elements() {
    const std::vector<NetworkElement*> all = elements_of_kind(1, 7);
    int joins = 0;
    for (NetworkElement* a : all)
        for (NetworkElement* b : all) {
            // Leg 3 of a meets leg 1 of its right-hand neighbour, leg 4 leg 2 of the one below.
            if (b->y == a->y && b->x == a->x + kCellWidth && a->links[2] == 0 && b->links[0] == 0) {
                a->links[2] = b->number;
                b->links[0] = a->number;
                ++joins;
            }
            if (b->x == a->x && b->y == a->y + kCellHeight && a->links[3] == 0 && b->links[1] == 0) {
                a->links[3] = b->number;
                b->links[1] = a->number;
                ++joins;
            }
        }
    return joins;
}

void define_network_fluid_state(int32_t branch, int end) {
    std::vector<int32_t> others;
    for (NetworkElement* e : elements_of_kind(1, 7)) {
        const bool source = e->number == branch && e->kind <= 2;
        e->fluid_state_defined = source ? 1 : 0;
        e->fluid_state_end = source ? end : 0;
        if (e->kind <= 2 && !source) others.push_back(e->number);
    }
    // A compressible state is carried from the source through the junctions: the end state the
    // other branches derived from their own fluid pressure is not theirs to keep, only what the
    // user gave at their ends.
    for (int32_t n : others) {
        Network.CurrentElement = 0;
        load_branch(n, 0);
        BRANCH* h = &current_branch_head;
        if (h->fluid_type == 3) continue;
        std::vector<std::pair<int, double>> given;
        for (int id : {1, 26, 13, 14})
            if (h->status[id] == kStatusGiven) given.emplace_back(id, get_param(h, id));
        reset_branch_results(h, 0);
        for (int id : {50, 51}) {
            set_param(h, id, kNotSet);
            h->status[id] = kStatusNotSet;
        }
        for (const auto& [id, v] : given) give(h, id, v);
        store_branch(n, 0);
    }
}

bool give_junction_leg_flow(int32_t junction, int leg, double gpm) {
    const NetworkElement* e = find_element_by_number(junction);
    if (!e || e->kind < 3 || e->kind > 7 || leg < 1 || leg > 4 || e->links[leg - 1] != 0) return false;
    Network.CurrentElement = 0;
    load_branch(junction, 0);
    BRANCH* item = branch_item(leg);
    if (!item) return false;
    give(item, 14, gpm);
    store_branch(junction, 0);
    return true;
}

int32_t add_text_item(const std::string& text, int x, int y, int size) {
    const int32_t number = lowest_free_number(15001, 20000);
    NetworkElement* e = append_network_element(15, number);
    e->key = number;
    e->x = static_cast<int16_t>(x);
    e->y = static_cast<int16_t>(y);
    e->texts[0] = duplicate_text(text.c_str());
    e->attachment_code = size < 10 ? 10 : size;   // the item's text size
    e->reversed = 0;
    e->values[0] = e->values[1] = -127.0;
    return number;
}

void set_network_description(const NetworkDescriptionTexts& t) {
    if (Network.ElementCount <= 0) return;
    char*& block = Network.first.texts[1];
    if (!block) block = static_cast<char*>(std::calloc(kDescriptionBlockSize, 1));
    std::memset(block, 0, kDescriptionBlockSize);
    // The six texts of the block at their fixed offsets; the revision texts stay empty.
    set_fixed_text(block, 80, t.name.c_str());
    set_fixed_text(block + 80, 800, t.description.c_str());
    set_fixed_text(block + 880, 40, t.created_by.c_str());
    set_fixed_text(block + 920, 20, t.creation_date.c_str());
}

const std::vector<BranchEnds>& built_branch_ends() { return Build.ends; }

std::vector<std::string> built_network_faults() {
    std::vector<std::string> faults;
    char text[160];
    for (NetworkElement* e : elements_of_kind(1, 7)) {
        const bool junction = e->kind >= 3;
        for (int leg = 0; leg < 4; ++leg)
            if (e->links[leg] == 0 && junction) {
                std::snprintf(text, sizeof text, "Element %d: leg %d is open", e->number, leg + 1);
                faults.push_back(text);
            }
        if (!junction) continue;
        double smallest = kNotSet, largest = kNotSet;
        for (int leg = 0; leg < 4; ++leg) {
            if (e->links[leg] <= 0) continue;
            const double d = end_diameter_at(e->links[leg], e->number);
            if (d <= 0) continue;
            if (smallest <= 0 || d < smallest) smallest = d;
            if (largest <= 0 || d > largest) largest = d;
        }
        if (!diameters_agree(smallest, largest)) {
            std::snprintf(text, sizeof text, "Element %d: branch ends of %.3f in and %.3f in meet", e->number,
                          smallest, largest);
            faults.push_back(text);
        }
    }
    return faults;
}

double junction_flow_imbalance() {
    const std::vector<NetworkElement*> junctions = elements_of_kind(3, 7);
    double worst = 0.0;
    for (const NetworkElement* j : junctions) {
        double sum = 0.0, largest = 0.0;
        for (int leg = 0; leg < 4; ++leg) {
            const NetworkElement* b = j->links[leg] > 0 ? find_element_by_number(j->links[leg]) : nullptr;
            if (!b || b->kind > 2) continue;
            Network.CurrentElement = 0;
            load_branch(b->number, 0);
            const double w = get_param(&current_branch_head, 13);
            if (!is_set(w) || !std::isfinite(w)) return kNotSet;
            // Flow runs from legs 1 and 2 to legs 3 and 4 of a branch that is not reversed.
            const bool outlet_here = (b->links[2] == j->number || b->links[3] == j->number) != (b->reversed != 0);
            sum += outlet_here ? w : -w;
            largest = std::fmax(largest, std::fabs(w));
        }
        if (largest <= 0.0) return kNotSet;
        worst = std::fmax(worst, std::fabs(sum) / largest);
    }
    return worst;
}

int32_t kind_of_legs(unsigned legs) {
    switch (legs) {
    case 0x7: return 3;
    case 0xD: return 4;
    case 0xB: return 5;
    case 0xE: return 6;
    case 0xF: return 7;
    default: return 0;
    }
}

namespace {

struct Cell {
    int col, row;
};

// Legs 1 to 4 point west, north, east and south.
constexpr int kLegCol[4] = {-1, 0, 1, 0};
constexpr int kLegRow[4] = {0, -1, 0, 1};
// A spur leaving through leg l runs this way; a supply coming in runs the other way.
constexpr Heading kOutward[4] = {Heading::West, Heading::North, Heading::East, Heading::South};
constexpr Heading kInward[4] = {Heading::East, Heading::South, Heading::West, Heading::North};

}  // namespace

namespace {

// A spur of a ring or grid: the first one is the supply from its given pressure through a valve
// on the main's size, every later one a delivery of the spur size, reduced at its junction, to
// its given pressure.
BranchSpec spur_branch(const FluidSpec& fluid, const std::string& name_prefix, bool supply, int delivery,
                       double main_diameter, double spur_diameter, double length, double supply_pressure,
                       double delivery_pressure) {
    BranchSpec b;
    b.fluid = fluid;
    if (supply) {
        b.name = name_prefix + "Supply";
        b.components = {pipe(main_diameter, length), gate_valve(main_diameter)};
        b.inlet_pressure = supply_pressure;
    } else {
        char text[40];
        std::snprintf(text, sizeof text, "Delivery %d", delivery);
        b.name = name_prefix + text;
        b.components = {size_change(main_diameter, spur_diameter), pipe(spur_diameter, length), elbow(spur_diameter),
                        gate_valve(spur_diameter)};
        b.outlet_pressure = delivery_pressure;
    }
    return b;
}

}  // namespace

namespace {

// The ring's rectangle in cells and the slots cut up into it from its bottom edge.
struct RingShape {
    int width = 0, height = 0;
    int crosses = 0;               // junctions that are crosses, one spur more than a tee
    std::vector<int> slot_depth;   // from the right-hand slot on
};

RingShape ring_shape(const LoopSpec& s) {
    RingShape shape;
    const int n = s.branches < 8 ? 8 : s.branches;
    // n = 2 k + crosses with k junctions, an even number so that the ring closes on the grid.
    shape.crosses = n % 4;
    const int k = (n - shape.crosses) / 2;
    int height = (k + 2) / 2;
    if (height % 2 == 0) --height;
    if (height < 3) height = 3;
    // A cell's position is a 16-bit world coordinate: the rectangle, with its spurs beyond its
    // edges, stays within the columns and rows that fit (odd counts, so that the corners are
    // junctions). A ring too long for that rectangle's edge takes the rest in slots cut up
    // into it from the bottom edge, each two vertical runs four columns apart joined across the
    // slot's top: a slot of depth d adds 2 d places.
    const int most_cols = 32767 / kCellWidth - s.first_col - 2, most_rows = 32767 / kCellHeight - s.first_row - 2;
    const int widest = most_cols % 2 ? most_cols : most_cols - 1, tallest = most_rows % 2 ? most_rows : most_rows - 1;
    height = std::min(height, tallest);
    const int width = std::min(k + 2 - height, widest);
    // Every turn of the ring is a junction: a slot's runs start at even places (the first at
    // width - 3) and its depths are even (the rest to share out is, as k is even and the
    // rectangle's sides odd).
    int rest = k + 2 - width - height, right = width - 3;
    const int deepest = height - 5;
    while (rest > 0 && right - 4 >= 2 && deepest > 0) {
        shape.slot_depth.push_back(std::min(rest, deepest));
        rest -= shape.slot_depth.back();
        right -= 8;
    }
    shape.width = width;
    shape.height = height;
    return shape;
}

// The ring's cells clockwise from the top-left corner; junctions on the even places.
std::vector<Cell> ring_cells(const RingShape& shape) {
    const int width = shape.width, height = shape.height;
    std::vector<Cell> ring;
    for (int c = 0; c < width; ++c) ring.push_back({c, 0});
    for (int r = 1; r < height; ++r) ring.push_back({width - 1, r});
    size_t slot = 0;
    int c = width - 2;
    while (c >= 0) {
        // A slot's runs stand at columns c and c - 4.
        if (slot < shape.slot_depth.size() && c == width - 3 - 8 * static_cast<int>(slot)) {
            const int top = height - 1 - shape.slot_depth[slot];
            ring.push_back({c, height - 1});
            for (int r = height - 2; r >= top; --r) ring.push_back({c, r});
            for (int x = c - 1; x > c - 4; --x) ring.push_back({x, top});
            for (int r = top; r <= height - 2; ++r) ring.push_back({c - 4, r});
            c -= 4;
            ++slot;
        }
        ring.push_back({c, height - 1});
        --c;
    }
    for (int r = height - 2; r >= 1; --r) ring.push_back({0, r});
    return ring;
}

int leg_toward(Cell from, Cell to) {
    for (int leg = 0; leg < 4; ++leg)
        if (from.col + kLegCol[leg] == to.col && from.row + kLegRow[leg] == to.row) return leg;
    return -1;
}

// Cells taken by the ring and its spurs, and cells a spur's free end faces: a spur needs its
// own cell free and the one beyond it, or the joining would take its free end for a joint.
class TakenCells {
public:
    TakenCells(int width, int height)
        : width_(width), height_(height),
          taken_(static_cast<size_t>(width + 2), std::vector<char>(static_cast<size_t>(height + 2), 0)) {}

    bool free(int col, int row) const {
        return col < -1 || row < -1 || col > width_ || row > height_ ||
               !taken_[static_cast<size_t>(col + 1)][static_cast<size_t>(row + 1)];
    }
    void take(int col, int row) {
        if (col >= -1 && row >= -1 && col <= width_ && row <= height_)
            taken_[static_cast<size_t>(col + 1)][static_cast<size_t>(row + 1)] = 1;
    }

private:
    int width_, height_;
    std::vector<std::vector<char>> taken_;
};

struct JunctionPlan {
    Cell cell;
    unsigned legs = 0;
    std::vector<int> spur_legs;
};

// Spurs point out of the ring: up from the top row, down from the bottom, sideways from the
// sides; a corner cross has both its outward legs. A junction on a slot's run or top takes the
// first free way out.
void plan_spurs(JunctionPlan& p, const RingShape& shape, const TakenCells& taken, int& corner) {
    const bool top = p.cell.row == 0, bottom = p.cell.row == shape.height - 1;
    const bool left = p.cell.col == 0, right = p.cell.col == shape.width - 1;
    const bool is_corner = (top || bottom) && (left || right);
    const int vertical_out = top ? 1 : bottom ? 3 : -1;
    const int side_out = left ? 0 : right ? 2 : -1;
    if (is_corner) {
        p.spur_legs.push_back(vertical_out);
        if (corner >= 1 && corner <= shape.crosses) p.spur_legs.push_back(side_out);
        ++corner;
    } else if (vertical_out >= 0 || side_out >= 0) {
        p.spur_legs.push_back(vertical_out >= 0 ? vertical_out : side_out);
    } else {
        for (int leg : {0, 2, 1, 3}) {
            const Cell to{p.cell.col + kLegCol[leg], p.cell.row + kLegRow[leg]};
            if ((p.legs & (1u << leg)) || !taken.free(to.col, to.row) ||
                !taken.free(to.col + kLegCol[leg], to.row + kLegRow[leg]))
                continue;
            p.spur_legs.push_back(leg);
            break;
        }
    }
}

// The junctions on the ring's even places, with their legs along the ring and out to spurs.
std::vector<JunctionPlan> plan_junctions(const std::vector<Cell>& ring, const RingShape& shape) {
    const int places = static_cast<int>(ring.size());
    TakenCells taken(shape.width, shape.height);
    for (const Cell& c : ring) taken.take(c.col, c.row);
    std::vector<JunctionPlan> plans;
    int corner = 0;
    for (int i = 0; i < places; i += 2) {
        JunctionPlan p;
        p.cell = ring[static_cast<size_t>(i)];
        const Cell prev = ring[static_cast<size_t>((i + places - 1) % places)];
        const Cell next = ring[static_cast<size_t>((i + 1) % places)];
        p.legs = (1u << leg_toward(p.cell, prev)) | (1u << leg_toward(p.cell, next));
        plan_spurs(p, shape, taken, corner);
        for (int leg : p.spur_legs) {
            p.legs |= 1u << leg;
            const Cell to{p.cell.col + kLegCol[leg], p.cell.row + kLegRow[leg]};
            taken.take(to.col, to.row);
            taken.take(to.col + kLegCol[leg], to.row + kLegRow[leg]);
        }
        plans.push_back(p);
    }
    return plans;
}

void add_ring_branches(const LoopSpec& s, const std::vector<Cell>& ring, LoopedNetwork& out) {
    const int places = static_cast<int>(ring.size());
    for (int i = 1; i < places; i += 2) {
        BranchSpec b;
        char text[80];
        std::snprintf(text, sizeof text, "Ring main %d", (i + 1) / 2);
        b.name = s.name_prefix + text;
        b.fluid = s.fluid;
        b.components = {pipe(s.ring_diameter, s.ring_length)};
        const Cell c = ring[static_cast<size_t>(i)];
        const Cell prev = ring[static_cast<size_t>(i - 1)];
        const int leg = leg_toward(prev, c);
        out.ring_branches.push_back(add_branch(b, s.first_col + c.col, s.first_row + c.row, kOutward[leg]));
    }
}

// The first spur is the supply, the others deliveries.
void add_spurs(const LoopSpec& s, const std::vector<JunctionPlan>& plans, LoopedNetwork& out) {
    int delivery = 0;
    for (const JunctionPlan& p : plans)
        for (int leg : p.spur_legs) {
            const Cell c{p.cell.col + kLegCol[leg], p.cell.row + kLegRow[leg]};
            const bool supply = out.spurs.empty();
            const BranchSpec b = spur_branch(s.fluid, s.name_prefix, supply, supply ? 0 : ++delivery, s.ring_diameter,
                                             s.spur_diameter, s.spur_length, s.supply_pressure, s.delivery_pressure);
            const int32_t number =
                add_branch(b, s.first_col + c.col, s.first_row + c.row, supply ? kInward[leg] : kOutward[leg]);
            out.spurs.push_back(number);
            if (supply) out.supply = number;
        }
}

}  // namespace

LoopedNetwork build_looped_network(const LoopSpec& s) {
    LoopedNetwork out;
    const RingShape shape = ring_shape(s);
    const std::vector<Cell> ring = ring_cells(shape);
    const std::vector<JunctionPlan> plans = plan_junctions(ring, shape);
    for (const JunctionPlan& p : plans)
        out.junctions.push_back(add_junction(kind_of_legs(p.legs), s.first_col + p.cell.col, s.first_row + p.cell.row));
    add_ring_branches(s, ring, out);
    add_spurs(s, plans, out);
    join_adjacent_elements();
    return out;
}

GridNetwork build_grid_network(const GridSpec& s) {
    GridNetwork out;
    const int cols = s.cols < 2 ? 2 : s.cols, rows = s.rows < 2 ? 2 : s.rows;
    // Junctions on the even cells, mains between them; corner spurs point up from the top row
    // and down from the bottom row.
    const auto spur_leg = [&](int c, int r) {
        if ((c == 0 || c == cols - 1) && r == 0) return 1;
        if ((c == 0 || c == cols - 1) && r == rows - 1) return 3;
        return -1;
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            unsigned legs = 0;
            if (c > 0) legs |= 1u << 0;
            if (r > 0) legs |= 1u << 1;
            if (c < cols - 1) legs |= 1u << 2;
            if (r < rows - 1) legs |= 1u << 3;
            if (spur_leg(c, r) >= 0) legs |= 1u << spur_leg(c, r);
            out.junctions.push_back(add_junction(kind_of_legs(legs), s.first_col + 2 * c, s.first_row + 2 * r));
        }
    int main_count = 0;
    const auto main = [&](int col, int row, Heading h) {
        BranchSpec b;
        char text[40];
        std::snprintf(text, sizeof text, "Main %d", ++main_count);
        b.name = s.name_prefix + text;
        b.fluid = s.fluid;
        b.components = {pipe(s.main_diameter, s.main_length)};
        out.mains.push_back(add_branch(b, col, row, h));
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c) main(s.first_col + 2 * c + 1, s.first_row + 2 * r, Heading::East);
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c < cols; ++c) main(s.first_col + 2 * c, s.first_row + 2 * r + 1, Heading::South);
    const int corners[4][2] = {{0, 0}, {cols - 1, 0}, {cols - 1, rows - 1}, {0, rows - 1}};
    int delivery = 0;
    for (const auto& corner : corners) {
        const int leg = spur_leg(corner[0], corner[1]);
        const int col = s.first_col + 2 * corner[0] + kLegCol[leg], row = s.first_row + 2 * corner[1] + kLegRow[leg];
        const bool supply = out.spurs.empty();
        const BranchSpec b = spur_branch(s.fluid, s.name_prefix, supply, supply ? 0 : ++delivery, s.main_diameter,
                                         s.spur_diameter, s.spur_length, s.supply_pressure, s.delivery_pressure);
        const int32_t n = add_branch(b, col, row, supply ? kInward[leg] : kOutward[leg]);
        out.spurs.push_back(n);
        if (supply) out.supply = n;
    }
    join_adjacent_elements();
    return out;
}
