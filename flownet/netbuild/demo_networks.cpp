// The shipped demo networks; the figures of each are in its description block.
#include "netbuild/demo_networks.h"

#include "netbuild/network_builder.h"

namespace {

// Schedule 40 inside diameters (ASME B36.10M), inches.
constexpr double k1in = 1.049, k2in = 2.067, k3in = 3.068, k4in = 4.026, k6in = 6.065, k8in = 7.981;
// psig to psia at sea level.
constexpr double kAtmosphere = 14.696;

const char* const kCreatedBy = "PVN4 demo networks";
const char* const kCreationDate = "12/14/2026";

// The demos keep one empty cell along the left edge, so that the first branch's inlet end shows
// whole when a network opens at the origin.
int32_t junction_at(int32_t kind, int col, int row) { return add_junction(kind, col + 1, row); }
int32_t branch_at(const BranchSpec& spec, int col, int row, Heading heading) {
    return add_branch(spec, col + 1, row, heading);
}

}  // namespace

// A pumped cooling-water loop: the tower basin pump feeds an 8 in header that splits at tee A
// into two paths (8 in along the top, 6 in down the side) which meet again at cross D; four
// heat-exchanger branches of 4 in leave tee B, tee C and cross D.
void build_cooling_demo() {
    begin_built_network();
    const FluidSpec water = water_fluid(85.0, 30.0);
    // Grid:   row 1:  Pump ─ A ─ Header ─ B ─ E-101
    //         row 2:         |            |
    //         row 3:         C ─ Header ─ D ─ E-104
    //         row 4:         |            |
    //                      E-102        E-103
    BranchSpec pump{"Cooling tower pump P-1", water, {}};
    pump.components = {pipe(k8in, 30.0), gate_valve(k8in), reducer(k8in, k6in),
                       catalogue_pump("SPLIT6X4", k6in, k4in), enlarger(k4in, k8in), gate_valve(k8in),
                       pipe(k8in, 60.0), elbow(k8in, 2)};
    pump.inlet_pressure = kAtmosphere + 8.0;   // basin level above the pump suction
    branch_at(pump, 0, 1, Heading::East);
    junction_at(4, 1, 1);                      // A: legs 1, 3, 4
    branch_at({"8 in header A-B", water, {pipe(k8in, 250.0), elbow(k8in, 1)}}, 2, 1, Heading::East);
    junction_at(4, 3, 1);                      // B
    branch_at({"Header A-C", water, {reducer(k8in, k6in), pipe(k6in, 180.0), elbow(k6in, 2)}}, 1, 2,
               Heading::South);
    junction_at(6, 1, 3);                      // C: legs 2, 3, 4
    branch_at({"Header B-D", water, {reducer(k8in, k6in), pipe(k6in, 180.0), elbow(k6in, 2)}}, 3, 2,
               Heading::South);
    branch_at({"6 in header C-D", water, {pipe(k6in, 250.0)}}, 2, 3, Heading::East);
    junction_at(7, 3, 3);                      // D: the cross
    const auto exchanger = [&](const char* name, double from, int col, int row, Heading h) {
        BranchSpec b{name, water, {}};
        b.components = {reducer(from, k4in), pipe(k4in, 120.0), elbow(k4in, 3), gate_valve(k4in),
                        pipe(k4in, 20.0), gate_valve(k4in)};
        // The exchanger's inlet nozzle: the exchanger, the return line and the tower's
        // distribution head take the rest. About 280 gpm each at the pump's 1,100 gpm.
        b.outlet_pressure = kAtmosphere + 50.0;
        branch_at(b, col, row, h);
    };
    exchanger("Exchanger E-101", k8in, 4, 1, Heading::East);
    exchanger("Exchanger E-102", k6in, 1, 4, Heading::South);
    exchanger("Exchanger E-103", k6in, 3, 4, Heading::South);
    exchanger("Exchanger E-104", k6in, 4, 3, Heading::East);
    join_adjacent_elements();
    set_network_description(
        {"Cooling-water loop", 
         "Water at 85 F pumped from the cooling-tower basin by a 6x4-13 split-case pump (PUMPS\\SPLIT6X4) "
         "into an 8 in header. The header splits at tee A into an 8 in path along the top and a 6 in path down "
         "the side, which meet again at cross D: a loop. Four heat exchangers of 4 in take water off tee B, "
         "tee C and cross D; each branch ends at its exchanger's inlet nozzle at 50 psig. Reducers change "
         "the size inside the branches, so that the ends meeting at every tee and at the cross are of one size.",
         kCreatedBy, kCreationDate});
}

// A steam header with branches: 150 psig saturated steam from the boiler along a 6 in header
// with three users of 3 in and 2 in taken off at tees, the header's end feeding a fourth.
void build_steam_demo() {
    begin_built_network();
    const double header = 150.0 + kAtmosphere;
    const FluidSpec steam = saturated_steam_fluid(header);
    // Grid:   row 1:  Boiler ─ A ─ Header ─ B ─ Header ─ C ─ Header end
    //         row 2:           |            |            |
    //                       Process 1    Process 2    Tracing
    BranchSpec boiler{"Boiler outlet", steam, {gate_valve(k6in), pipe(k6in, 50.0), elbow(k6in, 2)}};
    boiler.inlet_pressure = header;
    const int32_t source = branch_at(boiler, 0, 1, Heading::East);
    junction_at(4, 1, 1);
    branch_at({"Header A-B", steam, {pipe(k6in, 150.0)}}, 2, 1, Heading::East);
    junction_at(4, 3, 1);
    branch_at({"Header B-C", steam, {pipe(k6in, 150.0), elbow(k6in, 1)}}, 4, 1, Heading::East);
    junction_at(4, 5, 1);
    const auto user = [&](const char* name, double size, double length, double to_psig, int col, int row,
                          Heading h) {
        BranchSpec b{name, steam, {}};
        b.components = {reducer(k6in, size), pipe(size, length), elbow(size, 2), gate_valve(size)};
        b.outlet_pressure = to_psig + kAtmosphere;
        branch_at(b, col, row, h);
    };
    // Between 2,000 and 7,000 lb/hr each; steam velocities below about 150 ft/s.
    user("Process heater 1", k3in, 80.0, 144.0, 1, 2, Heading::South);
    user("Process heater 2", k3in, 120.0, 142.0, 3, 2, Heading::South);
    user("Tank tracing", k2in, 200.0, 140.0, 5, 2, Heading::South);
    user("Header end to dryer", k3in, 100.0, 141.0, 6, 1, Heading::East);
    join_adjacent_elements();
    define_network_fluid_state(source, 1);
    set_network_description(
        {"Steam header",
         "Saturated steam at 150 psig leaves the boiler into a 6 in header. Three tees take off a process heater "
         "of 3 in, a second one of 3 in and a tank tracing line of 2 in; the header's end feeds a dryer through "
         "3 in. Each user's branch begins with a reducer at its tee and ends at the user's control valve inlet "
         "at the pressure it needs.",
         kCreatedBy, kCreationDate});
}

// A compressed-air ring main: 100 psig air from the receiver into a 3 in ring with drops of 1 in.
void build_air_demo() {
    // Built in the older shape, every branch its own fluid-state node: from the editor's shape
    // the gas solution does not yet carry the air's state round the ring.
    begin_built_network(BuiltShape::EveryBranchSource);
    LoopSpec s;
    s.branches = 12;
    s.fluid = gas_fluid("AIR.FLD", 100.0, 100.0 + kAtmosphere);
    s.ring_diameter = k3in;
    s.spur_diameter = k1in;
    s.ring_length = 120.0;
    s.spur_length = 40.0;
    s.supply_pressure = 100.0 + kAtmosphere;
    s.delivery_pressure = 95.0 + kAtmosphere;   // about 200 scfm a drop
    const LoopedNetwork ring = build_looped_network(s);
    define_network_fluid_state(ring.supply, 1);
    set_network_description(
        {"Compressed-air ring main",
         "Air at 100 psig and 100 F from the compressor's receiver feeds a 3 in ring main around the shop floor. "
         "Five drops of 1 in, each with its reducer at the ring's tee, an elbow and a shut-off valve, deliver "
         "to the tools' regulators at 95 psig. The ring lets every drop be fed from both sides.",
         kCreatedBy, kCreationDate});
}
